// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Getting recorded pages onto paper.
//
// The chosen pages are drawn once into a PDF in memory (A4, 600 dpi, fonts embedded) and
// that one document is handed to the printer system as one job through libcups. The job is
// either taken whole or not at all, so the caller learns exactly which pages reached the
// spooler: all of them once submitPdf() returns, none when it throws. Nothing is written to
// disk on the way, so nothing is left behind when printing fails.
//
// Qt's own CUPS engine is not used for printing because it never tells whether the printer
// system accepted the job; the worksheet number must only count pages that really went out.
//
// The print dialog may leave two choices on the printer that CUPS would otherwise apply on
// its side, "page-ranges" and "page-set"; they are resolved here into the list of pages to
// draw and taken out of the job's options, so the count and the paper always agree.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

class QPrinter;

namespace zanomi {

class RecordedPage;

enum class PageSet { All, Odd, Even };

// Which pages the user asked for, as left by the print dialog.
struct PageChoice
{
    bool allPages = true;
    int fromPage = 0;           // 1-based; only when !allPages
    int toPage = 0;
    QString cupsPageRanges;     // "1-3,5" typed into the dialog's "Pages" field; empty = all
    PageSet pageSet = PageSet::All;
    bool lastPageFirst = false;

    bool operator==(const PageChoice &) const = default;
};

// The 1-based page numbers to print, in print order. A range is limited to 1..pageCount;
// an unreadable page-ranges text selects nothing.
[[nodiscard]] std::vector<int> choosePages(const PageChoice &choice, int pageCount);

// Reads the page choice the print dialog left on the printer.
[[nodiscard]] PageChoice pageChoiceFrom(QPrinter &printer);

// Where and how a job goes: a CUPS queue (with an optional "/instance") and the options
// the dialog chose, without those that select pages.
struct SpoolRequest
{
    QString destination;
    QString title;
    std::vector<std::pair<QByteArray, QByteArray>> options;
};

[[nodiscard]] SpoolRequest spoolRequestFrom(QPrinter &printer, const QString &title);

// The pages as one PDF document in memory, drawn by a PdfPageWriter. Throws UserError when
// the PDF cannot be made.
[[nodiscard]] QByteArray renderPdf(const std::vector<const RecordedPage *> &pages,
                                   const QString &title);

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
// document, all within kPrinterJobAnswerTime (printersystem/printersystem.h). Throws UserError,
// worded for the user and with the printer system's own reason, when the job was not taken;
// no partial job is left in the queue then.
SubmittedJob submitPdf(const SpoolRequest &request, const QByteArray &pdf);

// What the teacher is told when a job was taken but waits in the queue of a stopped printer.
QString jobWaitsMessage(const QString &destination, const QString &why);

// Before the print dialog opens: asks the printer system, within its time limit, what the
// dialog is about to ask it without any (printersystem/printerpage.h). Throws UserError when it does
// not answer in time, and, for a destination (empty when the dialog last printed to a file),
// in the words submitPdf() would use, when it cannot be reached, or when the destination has
// gone and no other queue is left to choose. Without this the dialog would quietly turn to
// "print to file".
void checkPrinterSystem(const QString &destination);

// Before the print dialog's choice of a printer is taken, which asks the printer system again
// without a time limit: throws UserError only when it does not answer in time.
void checkPrinterSystemAnswers(const QString &destination);

// For tests that break the printer system in the middle of a job: called once the job
// exists in the queue, and after each piece of the document has gone out. Process-wide; an
// empty function removes it. Returns the hook it replaces.
enum class SpoolStage { JobCreated, DocumentPieceSent };
using SpoolStageHook = std::function<void(SpoolStage stage)>;
SpoolStageHook setSpoolStageHook(SpoolStageHook hook);

// Writes a PDF to a file, replacing it only once the whole document is on the disk; a name
// that stands for anything but a file (a folder, a device, a pipe) is refused and left as it
// is. Throws UserError, with the system's reason in Japanese, when the file cannot be written.
void savePdf(const QString &fileName, const QByteArray &pdf);

} // namespace zanomi
