// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Worksheets without the window: the settings as plain values, checked by the window's own
// rules, and any number of worksheets written as pages of one PDF.
//
// The settings window and the command line share the steps that turn settings into a
// worksheet: the range repair with the question text it composes, and the generator's input
// read from the range texts. A batch then records each worksheet exactly as the preview
// button does (same header, same generator, same figures) and hands its pages to a
// PdfPageWriter as soon as they are recorded, so memory does not grow with the count.

#include <cstdint>
#include <functional>
#include <optional>

#include <QRect>
#include <QString>

#include "generator/generator.h"
#include "rules/batchsettings.h"
#include "rules/settingsrules.h"
#include "rules/usererror.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheetdocument.h"

namespace zanomi {

class PdfPageWriter;
class PrinterPage;

// The settings as given (rules/batchsettings.h), and how the pages are put together.
struct BatchRequest : BatchSettings
{
    bool answersLast = false;
    bool unique = false; // every puzzle with one answer only (with a hint: fixed by it)
};

// Settings checked and settled: what a batch is made from.
struct WorksheetBatch
{
    // Every worksheet's plan: the placement as the rules allow it, the range repaired, the
    // question lines as typed or composed.
    WorksheetPlan plan;
    std::int32_t firstNumber = 1;
    int count = 1;
    bool answersLast = false;
    std::optional<std::uint64_t> seed;
    // The PDF's creation date, seconds since the epoch; none: the time of writing.
    std::optional<std::int64_t> creationTime;
    GeneratorInput generatorInput{};

    std::int32_t lastNumber() const { return std::int32_t(firstNumber + (count - 1)); }
};

// Applies the window's rules to the request and checks everything a run needs: the settings
// by settleBatchSettings() (rules/batchsettings.h), and last what the generator would refuse.
// Throws the window's own error (ConversionError, UserError or GenerationError, same message)
// for the first setting it refuses.
[[nodiscard]] WorksheetBatch settleBatch(const BatchRequest &request);

// The page a batch is written on (PageFrame, worksheet/worksheetdocument.h) is A4: where the
// header stands and where drawing is clipped, in tenths of a millimetre.

// The frame of a printer page measured by its device metrics (codes in
// printersystem/pagegeometry.h) and its printable area on A4, by the window's rule
// (printerPageFrame): the 5 mm margin when it reports no page.
[[nodiscard]] PageFrame pageFrameFrom(const std::function<int(int code)> &printerMetric,
                                      const QRect &printableArea);

// The printable area of the program's printer on A4, as the window has it; the 5 mm margin,
// as in the window, when there is no printer.
[[nodiscard]] PageFrame pageFrameFor(const PrinterPage &printer);

// Called after every page written, with the pages written so far and the run's page count.
// Returning false abandons the run with BatchInterrupted.
using BatchProgress = std::function<bool(int pagesWritten, int pageCount)>;

// The run was stopped from outside (Ctrl+C) before it was complete.
class BatchInterrupted : public UserError
{
public:
    BatchInterrupted();
    explicit BatchInterrupted(const QString &message);
};

// Writes the batch's pages in print order: each question sheet followed by its answer sheet,
// or, with answersLast, every question sheet and then every answer sheet in the same order.
// Worksheet i shows the number firstNumber + i. Puzzles and hints come from one random
// source seeded once, so a seed repeats the whole run; the answer sheets written last are
// recorded again from the same seed instead of being kept.
void writeBatch(const WorksheetBatch &batch, const PageFrame &frame, PdfPageWriter &writer,
                const BatchProgress &progress = {});

// The document title of a batch's PDF: "Zanomi 問題No.5" or "Zanomi 問題No.5～14".
[[nodiscard]] QString batchTitle(const WorksheetBatch &batch);

// Writes the batch to a new PDF file. The file appears only once the whole document has been
// written and flushed to the disk: on any failure, interruption included, nothing is left
// behind. A file (or anything else) already under that name is never replaced; the run is
// refused before any page is made, as it is for a name the folder cannot take (too long) or
// one the system cannot say is free. Throws UserError (or BatchInterrupted) worded for the
// teacher.
void saveBatch(const QString &fileName, const WorksheetBatch &batch, const PageFrame &frame,
               const BatchProgress &progress = {});

// Writes the batch as one PDF document to an open output, standard output for
// `zanomi-pdf -`. The document is made in full in an unnamed temporary file first and only
// then copied out, so a refused, failed or interrupted run sends nothing at all. While the
// document waits for a reader that has stopped reading, `progress` is asked again (with every
// page written) at least every tenth of a second, and returning false ends the run there.
// Throws UserError (or BatchInterrupted) worded for the teacher.
void sendBatch(int outputFd, const WorksheetBatch &batch, const PageFrame &frame,
               const BatchProgress &progress = {});

} // namespace zanomi
