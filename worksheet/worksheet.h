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
// A worksheet is made once, drawing everything it draws at random (the puzzles, then each
// question figure's hint), and is then a value: laying it out is a function of the worksheet
// and a page's frame alone.

#include <cstdint>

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
    // No worksheet yet: no puzzles made, the plan's defaults, number 0.
    Worksheet() = default;

    // Makes the worksheet of the plan that shows the number: the six puzzles first, then the
    // hint of each question figure, slot 0 first, all from the random source; with each
    // puzzle, whether it still has another answer with its hint shown. A range text that is no
    // whole number (ConversionError) or settings that make no sound puzzles (GenerationError)
    // make no worksheet.
    [[nodiscard]] static Worksheet make(WorksheetPlan plan, std::int32_t number, RandomSource &random);

    // Records the worksheet into the document, laid out and placed for the frame
    // (recordWorksheet): the header with the number on both pages, the question figures, then
    // the answer figures. Laid out for another frame it draws the same puzzles, hints, number
    // and texts, exactly as if that frame had been the one from the start; nothing is drawn at
    // random here.
    void layOut(PageDocument &document, const PageFrame &frame) const;

    // Draws the figure of puzzle `slot` (0 .. 5) in the form, at the place (WorksheetFigures).
    void drawFigure(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place) const;

    [[nodiscard]] const WorksheetPlan &plan() const { return m_plan; }
    [[nodiscard]] std::int32_t number() const { return m_number; }
    [[nodiscard]] const ProblemSet &puzzles() const { return m_puzzles; }
    [[nodiscard]] int vertexCount() const { return m_vertexCount; }
    [[nodiscard]] const WorksheetFigures &figures() const { return m_figures; }
    // Puzzles of the worksheet with more than one answer, the hints shown considered.
    [[nodiscard]] int puzzlesWithOtherAnswers() const { return m_figures.puzzlesWithOtherAnswers(); }

private:
    WorksheetPlan m_plan;
    std::int32_t m_number = 0;
    ProblemSet m_puzzles{};
    int m_vertexCount = vertexCountOf(kInitialSettings.choices.polygonKind);
    WorksheetFigures m_figures;
};

// Records what the window shows when the plan's puzzles cannot be made: page 1 with its
// header only, laid out for the frame as a worksheet's first page starts, the document ended.
void recordUnmadeWorksheet(PageDocument &document, const PageFrame &frame, const WorksheetPlan &plan,
                           std::int32_t number);

} // namespace zanomi
