// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's one error report.
//
// Errors are exceptions carrying a UTF-8 message. Whatever escapes an event handler is
// caught at the toolkit boundary (ReportingApplication::notify, widgets/reportingapplication.h,
// or runReported() around a handler) and shown to the teacher in a message box: error icon, caption "Zanomi", the
// message as reportText() (rules/usererror.h) puts it, and an OK button.
// The event is abandoned there and the program goes on.
//
// Tests replace the message box with setErrorReporter() to read the report without a modal
// box stopping them.

#include <exception>
#include <functional>
#include <stdexcept>

#include <QString>

#include "rules/usererror.h"

namespace zanomi {

using ErrorReporter = std::function<void(const QString &message)>;

// Installs a reporter and returns the one it replaces; an empty reporter restores the box.
ErrorReporter setErrorReporter(ErrorReporter reporter);

// Shows the message through the current reporter.
void reportError(const QString &message);

// Shows news that is no error (something was done, with a remark) the same way, under an
// information icon.
void reportInformation(const QString &message);

// Reports the exception currently being handled (call inside a catch block).
void reportCurrentException();

// Runs a handler; anything it throws is reported and the handler is abandoned.
// Returns false when an error was reported.
template<typename Handler>
bool runReported(Handler &&handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

} // namespace zanomi
