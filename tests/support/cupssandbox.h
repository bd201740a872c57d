// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Access to the test suite's private CUPS scheduler (tests/support/cups-sandbox.sh) from a
// test that runs under the cups_printer or cups_noprinter fixture (zanomi_cups_sandbox() in
// CMake). Such a test finds the scheduler through CUPS_SERVER and the stored jobs through
// ZANOMI_CUPS_JOBS.
//
// The queue's backend stores each job in the jobs folder as job-<id>.pdf (or .ps/.prn) with
// job-<id>.title; the document appears last, so a listed job is complete.

#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

#include <QString>
#include <QStringList>

namespace zanomi {

struct PrintedJob
{
    int id = 0;
    QString title;    // the job name CUPS received (the printed document's name)
    QString dataPath; // the document exactly as the queue received it
};

// Empty when this process talks to a sandbox scheduler; otherwise why not. Tests check it
// first, so a test run outside its fixture fails instead of printing on a real printer.
QString cupsSandboxProblem();

// The sandbox's jobs folder (ZANOMI_CUPS_JOBS); empty outside a sandbox.
QString printedJobsFolder();

// Every completely stored job, lowest id first.
std::vector<PrintedJob> printedJobs(const QString &folder = printedJobsFolder());

// The highest stored job id; 0 when none is stored yet.
int lastPrintedJobId(const QString &folder = printedJobsFolder());

// Waits until a job with an id above afterId is stored, at most timeout, and returns the
// first such job; nullopt on timeout. Printing hands the job to the scheduler and returns at
// once; the backend stores it a little later.
std::optional<PrintedJob> waitForPrintedJob(int afterId,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(20),
                                            const QString &folder = printedJobsFolder());

// A job as the scheduler keeps it: every job it was handed, printed or not, finished or not.
struct SchedulerJob
{
    enum class State { Pending, Held, Processing, Stopped, Canceled, Aborted, Completed };
    int id = 0;
    State state = State::Pending;

    bool operator==(const SchedulerJob &) const = default;
};

// No job at all, as schedulerJobsAfter() gives it when nothing was sent.
inline const std::optional<std::vector<SchedulerJob>> kNoJobs = std::vector<SchedulerJob>();

// The jobs the scheduler this process talks to was handed after the job afterId, lowest id
// first; nullopt when it does not answer. A job the program handed over is there as soon as
// the program has handed it over, so what is not there was never sent and never prints: a test
// that something did not print asks here instead of waiting for it.
std::optional<std::vector<SchedulerJob>> schedulerJobsAfter(int afterId);

inline void PrintTo(const SchedulerJob &job, std::ostream *os)
{
    *os << "job " << job.id << " in state " << int(job.state);
}

// Points this process's CUPS client at the scheduler listening on a socket, or with an empty
// path back at the one CUPS_SERVER names.
void setCupsServer(const QString &socketPath);

// Runs a subcommand of cups-sandbox.sh (add, remove, disable, pause, enable) on this test's sandbox,
// e.g. {"disable", "FinePrint"}; true when it succeeded. Its output goes to the test's log.
bool runCupsSandbox(const QStringList &arguments);

} // namespace zanomi
