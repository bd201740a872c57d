// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A program run to its end as a teacher or a script runs it, with what it said and how it
// ended.

#include <functional>
#include <ostream>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zanomi {

// How long a program run by a test may take to start, and again to end, unless told otherwise:
// generous, for the sanitizer build starts slowly.
inline constexpr int kProgramTimeoutMs = 120000;

struct CommandRun
{
    bool finished = false; // false when it did not start, or ran past its time
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1; // -1 unless it ended by itself
    QString out;
    QString err;
    QByteArray outBytes; // standard output as written
};

// "exit 1, stderr: ...", for a failure's report.
std::ostream &operator<<(std::ostream &os, const CommandRun &run);

struct RunOptions
{
    QString workingDirectory;
    std::function<void()> inChild;                // runs in the child before exec
    std::function<void(QProcess &)> whileRunning; // runs once the process has started
    QStringList environment;                      // NAME=value set, -NAME removed
    int timeoutMs = kProgramTimeoutMs;            // to start, and again to end
};

// Runs the program to its end, or kills it once its time is up.
CommandRun runProgram(const QString &program, const QStringList &arguments, const RunOptions &options = {});

} // namespace zanomi
