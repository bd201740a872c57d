// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// zanomi-pdf's run: worksheets straight to a PDF file, or with "-" to standard output for a
// pipe, without the settings window.
//
// Refused settings are reported in the window's words on standard error; no file is written
// then. Exit status: 0 written, 1 settings refused or the file could not be written, 2 the
// command line itself is wrong (unknown option, missing file name), 128 + signal when
// interrupted.

#include <QString>

#include "pdf/commandenvironment.h"

namespace zanomi {

inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// What the command was started with: its arguments, and whether standard output was open.
struct CommandStart
{
    CommandArguments arguments;
    bool outputClosed = false;
};

// Runs the command as its arguments ask, once the application object and the font
// configuration are there, and returns its exit status.
[[nodiscard]] int runPdfCommand(const CommandStart &start);

// Refuses to run at all (the machine lacks what a run needs): the message on standard error
// as the window's error report words it. Returns the exit status.
[[nodiscard]] int refuseToRun(const QString &message);

} // namespace zanomi
