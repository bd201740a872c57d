// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandrun.h"

#include <QProcessEnvironment>

namespace zanomi {

// Starts a program in an adjusted environment, lets an optional callback act on it while it runs,
// then gathers its end state and output into one CommandRun, which can be printed for a failure
// report.
std::ostream &operator<<(std::ostream &os, const CommandRun &run)
{
    return os << "exit " << run.exitCode << (run.exitStatus == QProcess::CrashExit ? " (crashed)" : "")
              << (run.finished ? "" : " (did not finish)") << ", stderr: " << run.err.toStdString();
}

CommandRun runProgram(const QString &program, const QStringList &arguments, const RunOptions &options)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    if (options.inChild)
        process.setChildProcessModifier(options.inChild);
    if (!options.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &setting : options.environment) {
            // "-HOME" drops HOME from the inherited environment. "A=b=c" sets A to "b=c", because
            // the value is everything after the first equals sign.
            if (setting.startsWith(u'-'))
                environment.remove(setting.mid(1));
            else
                environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        }
        process.setProcessEnvironment(environment);
    }
    process.start();
    CommandRun run;
    if (!process.waitForStarted(options.timeoutMs))
        return run;
    if (options.whileRunning)
        options.whileRunning(process);
    run.finished = process.waitForFinished(options.timeoutMs);
    if (!run.finished) {
        // The second wait lets the killed process really end, so that its status and last output
        // can be read below.
        process.kill();
        process.waitForFinished();
    }
    run.exitStatus = process.exitStatus();
    // A crashed or killed program has no meaningful exit code, so it gets -1 as well.
    run.exitCode = run.finished && run.exitStatus == QProcess::NormalExit ? process.exitCode() : -1;
    run.outBytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace zanomi
