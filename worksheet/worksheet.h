// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One worksheet as a value: the teacher's plan (choices and texts), its six puzzles with the
// hint each question figure showed, and the number it was made with. It is laid out for a
// printer's page into the question and the answer sheet, and laid out again, drawing exactly
// the same, whenever the page changes (another printer picked in the print dialog). The
// settings window and zanomi-pdf both make their worksheets here, so the same plan and the
// same random source give the same pages on the screen, on paper and in a file.
//
// A batch lets the worksheet take every step itself. The window takes each step from a
// handler of its own (making the puzzles, drawing one figure), which hands it back here.

#include <optional>
#include <utility>

#include <QString>

#include "generator/generator.h"
#include "generator/problemset.h"
#include "render/pageplacement.h"
#include "rules/settingsrules.h"
#include "rules/worksheetsettings.h"
#include "worksheet/worksheetdocument.h"
#include "worksheet/worksheetfigures.h"

namespace zanomi {

class PageDocument;
class PageSurface;
class RandomSource;

// What a worksheet is made from, as it stands when the worksheet is made. The defaults are
// the settings every start begins from.
struct WorksheetPlan
{
    WorksheetChoices choices = kInitialSettings.choices;
    // The range as the fields hold it; read as whole numbers when the puzzles are made.
    RangeTexts range{toQString(kInitialSettings.minText), toQString(kInitialSettings.maxText)};
    QString line1 = toQString(kInitialSettings.line1);
    QString line2 = toQString(kInitialSettings.line2);
    // Every puzzle with one answer only; with a hint, one that the hint shown fixes.
    bool unique = false;
};

// The generator's input for the plan: every choice the generator and the answer counter look
// at, the range texts converted (ConversionError for the first that is no whole number,
// minimum first).
[[nodiscard]] GeneratorInput generatorInputOf(const WorksheetPlan &plan);

// The frame a printer's page gives the worksheet, the one rule for both programs: the header
// from the corner and the width of the printable area measured from the printer's device
// metrics, in tenths of a millimetre, drawing clipped to the printable area of its paper.
// Without a printer nothing is measured (a width of 0): the sheet is then laid out as most
// printers print it, with a 5 mm margin all round (marginFrame).
[[nodiscard]] PageFrame printerPageFrame(int printLeft, int printTop, int printWidth, const PaperFrame &paper);

// A 5 mm margin all round the A4 sheet, for a machine without a printer.
[[nodiscard]] PageFrame marginFrame();

class Worksheet
{
public:
    Worksheet() = default;
    explicit Worksheet(WorksheetPlan plan) : m_plan(std::move(plan)) {}

    // The plan the puzzles and figures are made from. A new plan is a new worksheet: nothing
    // of it is recorded yet.
    [[nodiscard]] const WorksheetPlan &plan() const { return m_plan; }
    void setPlan(WorksheetPlan plan)
    {
        m_plan = std::move(plan);
        m_recordedNumber.reset();
    }

    // Makes the six puzzles of the plan; no question figure has shown a hint yet. The vertex
    // count follows the polygon first; a range text that is no whole number (ConversionError)
    // or settings that make no sound puzzles (GenerationError) then leave the puzzles as they
    // were.
    void makePuzzles(RandomSource &random);

    // Draws the figure of puzzle `slot` (0 .. 5) in the form, at the place, from the puzzles
    // made last, with the plan's polygon, operation and hint. Returns the vertex shown as the
    // hint, or kNoHint (WorksheetFigures::draw).
    int drawFigure(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place, RandomSource &random);

    // Records the worksheet into the document, laid out and placed for the frame
    // (recordWorksheet): the header with the number on both pages, the puzzles made once, the
    // question figures, then the answer figures.
    void record(PageDocument &document, const PageFrame &frame, WorksheetNumber &number, RandomSource &random);
    // The same, with the caller taking each step, which it hands back to makePuzzles() and
    // drawFigure() (the window's handlers).
    void record(PageDocument &document, const PageFrame &frame, WorksheetNumber &number, const WorksheetSteps &steps);

    // Records the worksheet recorded last once more, laid out for another frame (the printer
    // picked in the print dialog): the same puzzles, hints, number and texts, drawn exactly as
    // if that printer's page had been the frame from the start. Takes nothing from any random
    // source, and changes no running number. False, and the document untouched, when nothing
    // was recorded yet.
    bool recordAgain(PageDocument &document, const PageFrame &frame);

    [[nodiscard]] const ProblemSet &puzzles() const { return m_puzzles; }
    [[nodiscard]] int vertexCount() const { return m_vertexCount; }
    // Puzzles of the worksheet with more than one answer, the hints shown considered.
    [[nodiscard]] int puzzlesWithOtherAnswers() const;

private:
    // Making the puzzles and drawing each figure in its slot, from the random source given.
    WorksheetSteps stepsFrom(RandomSource &random);

    WorksheetPlan m_plan;
    ProblemSet m_puzzles{};
    int m_vertexCount = vertexCountOf(kInitialSettings.choices.polygonKind);
    // The hint each question figure showed, for its answer figure and for a layout again.
    WorksheetFigures m_figures;
    // The number the plan's worksheet was recorded with, for recordAgain(); none while
    // nothing of this plan is recorded.
    std::optional<WorksheetNumber> m_recordedNumber;
};

} // namespace zanomi
