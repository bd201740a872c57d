// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cupssandbox.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cups/cups.h>

#include "testhelpers.h"

namespace zanomi {

namespace {

// Finds the test's private print scheduler through two environment variables and looks at its jobs
// from two sides: the files stored in the jobs folder, and the list the scheduler itself returns
// through the CUPS library. Both sides select by job id, so a test notes the last id, prints, and
// then asks for jobs above it. The folder helpers all build on printedJobs(). The sandbox script
// is told its folder through CUPS_SERVER: /tmp/s/sock gives /tmp/s.
QString sandboxFolder()
{
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    return server.isEmpty() ? QString() : QFileInfo(server).absolutePath();
}

QString readTitle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Goes from the variable to the socket to the jobs folder and reports the first thing that is
// wrong. No other function here calls it, so the test itself has to.
QString cupsSandboxProblem()
{
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    if (server.isEmpty())
        return QStringLiteral("CUPS_SERVER is not set: run this test through ctest, whose "
                              "cups_printer/cups_noprinter fixture starts the private scheduler");
    // A host name here would mean a real scheduler, and real printers.
    if (!server.startsWith(QLatin1Char('/')))
        return QStringLiteral("CUPS_SERVER=%1 is no sandbox socket").arg(server);
    if (!QFileInfo::exists(server))
        return QStringLiteral("the sandbox scheduler is not running (no socket %1)").arg(server);
    const QString jobs = printedJobsFolder();
    if (jobs.isEmpty() || !QFileInfo(jobs).isDir())
        return QStringLiteral("ZANOMI_CUPS_JOBS does not name the sandbox's jobs folder");
    return {};
}

QString printedJobsFolder()
{
    return qEnvironmentVariable("ZANOMI_CUPS_JOBS");
}

std::vector<PrintedJob> printedJobs(const QString &folder)
{
    // Title files do not match, so a job is listed only through its document. The captured number
    // then leads to the title beside it.
    static const QRegularExpression kDataName(QStringLiteral("^job-(\\d+)\\.(pdf|ps|prn)$"));
    std::vector<PrintedJob> jobs;
    if (folder.isEmpty())
        return jobs;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = kDataName.match(name);
        if (!match.hasMatch())
            continue;
        const int id = match.captured(1).toInt();
        jobs.push_back({id, readTitle(dir.filePath(QStringLiteral("job-%1.title").arg(id))),
                        dir.filePath(name)});
    }
    // The folder lists by name, which puts job-10 before job-9. lastPrintedJobId() and
    // waitForPrintedJob() need the numeric order.
    std::sort(jobs.begin(), jobs.end(),
              [](const PrintedJob &a, const PrintedJob &b) { return a.id < b.id; });
    return jobs;
}

int lastPrintedJobId(const QString &folder)
{
    const std::vector<PrintedJob> jobs = printedJobs(folder);
    return jobs.empty() ? 0 : jobs.back().id;
}

std::optional<PrintedJob> waitForPrintedJob(int afterId, std::chrono::milliseconds timeout,
                                            const QString &folder)
{
    std::optional<PrintedJob> found;
    // Each try reads the folder afresh. On timeout nothing has been assigned, so the result stays
    // nullopt.
    waitUntil(
        [&] {
            for (const PrintedJob &job : printedJobs(folder)) {
                if (job.id > afterId) {
                    found = job;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

std::optional<std::vector<SchedulerJob>> schedulerJobsAfter(int afterId)
{
    cups_job_t *jobs = nullptr;
    // The 0 asks for the jobs of all users, not just this one, and the last argument includes
    // finished jobs.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    // A negative count is a failed request. It must stay distinct from an empty list, which means
    // that nothing was sent.
    if (count < 0)
        return std::nullopt;
    std::vector<SchedulerJob> found;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id <= afterId)
            continue;
        SchedulerJob job;
        job.id = jobs[i].id;
        switch (jobs[i].state) {
        case IPP_JSTATE_PENDING: job.state = SchedulerJob::State::Pending; break;
        case IPP_JSTATE_HELD: job.state = SchedulerJob::State::Held; break;
        case IPP_JSTATE_PROCESSING: job.state = SchedulerJob::State::Processing; break;
        case IPP_JSTATE_STOPPED: job.state = SchedulerJob::State::Stopped; break;
        case IPP_JSTATE_CANCELED: job.state = SchedulerJob::State::Canceled; break;
        case IPP_JSTATE_ABORTED: job.state = SchedulerJob::State::Aborted; break;
        case IPP_JSTATE_COMPLETED: job.state = SchedulerJob::State::Completed; break;
        }
        found.push_back(job);
    }
    // CUPS allocated the array, so it is freed here, after the ids and states have been copied
    // out.
    cupsFreeJobs(count, jobs);
    std::sort(found.begin(), found.end(), [](const SchedulerJob &a, const SchedulerJob &b) { return a.id < b.id; });
    return found;
}

// This changes the CUPS client only. runCupsSandbox() still takes its folder from CUPS_SERVER.
void setCupsServer(const QString &socketPath)
{
    if (socketPath.isEmpty()) {
        cupsSetServer(nullptr);
        return;
    }
    cupsSetServer(QFile::encodeName(socketPath).constData());
}

bool runCupsSandbox(const QStringList &arguments)
{
    const QString folder = sandboxFolder();
    if (arguments.isEmpty() || folder.isEmpty())
        return false;
    // The folder goes in after the subcommand: {"disable", "FinePrint"} becomes script, disable,
    // folder, FinePrint.
    QStringList scriptArguments{QStringLiteral(ZANOMI_CUPS_SANDBOX_SCRIPT), arguments.first(), folder};
    scriptArguments += arguments.mid(1);
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"), scriptArguments);
    // This also gives false when bash could not be started, not only when the minute is up.
    if (!script.waitForFinished(60'000)) {
        script.kill();
        script.waitForFinished();
        return false;
    }
    return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

} // namespace zanomi
