// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A print job handed to the printer system.
//
// The pages go as one PDF document, one job, which the printer system either takes whole or
// not at all, so the caller learns exactly which pages reached the spooler: all of them once
// submitPdf() returns, none when it throws. Nothing is written to disk on the way, so nothing
// is left behind when printing fails.
//
// Qt's own CUPS engine is not used for printing because it never tells whether the printer
// system accepted the job; the worksheet number must only count pages that really went out.

#include <functional>

#include <QByteArray>
#include <QString>

#include "printersystem/printerchoice.h"

namespace zanomi {

// Where and how a job goes: a CUPS queue (with an optional "/instance") and the options
// chosen for it, without those that select pages.
struct SpoolRequest
{
    QString destination;
    QString title;
    PrinterOptions options;
};

// A job the printer system has taken whole.
struct SubmittedJob
{
    int id = 0;
    // Not empty when the printer is stopped, so that the job waits in its queue until it is
    // resumed (someone paused it, or the printer system stopped it after a failure): the
    // printer system's words for why.
    QString waitsBecause;
};

// Hands a PDF to the printer system as one job and returns it once CUPS has taken the whole
// document, all within kPrinterJobAnswerTime (printersystem/printersystemconnection.h).
// Throws PrinterSystemError, worded for the user and with the printer system's own reason,
// when the job was not taken; no partial job is left in the queue then.
SubmittedJob submitPdf(const SpoolRequest &request, const QByteArray &pdf);

// What the teacher is told when a job was taken but waits in the queue of a stopped printer.
QString jobWaitsMessage(const QString &destination, const QString &why);

// For tests that break the printer system in the middle of a job: called once the job
// exists in the queue, and after each piece of the document has gone out. Process-wide; an
// empty function removes it. Returns the hook it replaces.
enum class SpoolStage { JobCreated, DocumentPieceSent };
using SpoolStageHook = std::function<void(SpoolStage stage)>;
SpoolStageHook setSpoolStageHook(SpoolStageHook hook);

} // namespace zanomi
