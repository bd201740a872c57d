// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One worksheet from the teacher's choices: its six puzzles made, its twelve figures drawn and
// both pages recorded. The settings window and zanomi-pdf both go this one way, so the same
// choices and the same random source give the same pages on the screen, on paper and in a
// file.
//
// A batch lets the builder take every step itself. The window takes each step from a handler
// of its own (making the puzzles, drawing one figure), which reads its controls at that moment
// and hands the step on to the builder.

#include <QString>

#include "generator/generator.h"
#include "generator/problemset.h"
#include "render/pageplacement.h"
#include "render/worksheetdocument.h"
#include "render/worksheetfigures.h"
#include "rules/settingsrules.h"
#include "rules/worksheetsettings.h"

namespace zanomi {

class PageDocument;
class PageSurface;
class RandomSource;

// What a worksheet is made from, as it stands when the worksheet is built. The defaults are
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

// The frame a printer's page gives the worksheet: the header from the corner and the width of
// its printable area as measured from the printer's device metrics, in tenths of a millimetre
// (a width of 0: nothing measured, headerAnchorsFor), drawing clipped to the printable area of
// its paper.
[[nodiscard]] PageFrame printerPageFrame(int printLeft, int printTop, int printWidth, const PaperFrame &paper);

class WorksheetBuilder
{
public:
    // Makes the six puzzles of the plan; no question figure has shown a hint yet. The vertex
    // count follows the polygon first; a range text that is no whole number (ConversionError)
    // or settings that make no sound puzzles (GenerationError) then leave the puzzles as they
    // were.
    void makePuzzles(const WorksheetPlan &plan, RandomSource &random);

    // Draws the figure of puzzle `slot` (0 .. 5) in the form, at the place, from the puzzles
    // made last, with the plan's polygon, operation and hint. Returns the vertex shown as the
    // hint, or kNoHint (WorksheetFigures::draw).
    int drawFigure(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place,
                   const WorksheetPlan &plan, RandomSource &random);

    // The two steps above, each figure in its slot's place (slotPlace); they hold on to the
    // plan and the random source, which must outlive them.
    [[nodiscard]] WorksheetSteps stepsFor(const WorksheetPlan &plan, RandomSource &random);

    // Records the plan's worksheet into the document, laid out and placed for the frame
    // (recordWorksheet): the header with the number on both pages, the puzzles made once, the
    // question figures, then the answer figures.
    void record(PageDocument &document, const PageFrame &frame, const WorksheetPlan &plan,
                WorksheetNumber &number, RandomSource &random);
    // The same, with the caller taking each step, which it hands on to makePuzzles() and
    // drawFigure() (the window's handlers).
    void record(PageDocument &document, const PageFrame &frame, const WorksheetPlan &plan,
                WorksheetNumber &number, const WorksheetSteps &steps);

    [[nodiscard]] const ProblemSet &puzzles() const { return m_puzzles; }
    [[nodiscard]] int vertexCount() const { return m_vertexCount; }
    // Puzzles of the worksheet with more than one answer, the hints shown considered.
    [[nodiscard]] int puzzlesWithOtherAnswers() const;

private:
    ProblemSet m_puzzles{};
    int m_vertexCount = vertexCountOf(kInitialSettings.choices.polygonKind);
    // The hint each question figure showed, for its answer figure.
    WorksheetFigures m_figures;
};

} // namespace zanomi
