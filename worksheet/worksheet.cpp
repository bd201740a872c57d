// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "worksheet/worksheet.h"

#include <utility>

#include "generator/randomsource.h"
#include "render/pagedocument.h"
#include "render/pagesurface.h"

namespace zanomi {

// Turns a plan into a worksheet and records it as pages. Worksheet::make() generates the puzzles
// and then chooses the figures for them, both from one random source. Drawing and laying out only
// read that stored result, so a worksheet can be recorded again without new puzzles. The small
// helpers translate the plan into what the generator, the figures and the header each take.
GeneratorInput generatorInputOf(const WorksheetPlan &plan)
{
    const WorksheetChoices &choices = plan.choices;
    GeneratorInput input = generatorInputFor(choices.polygonKind, plan.range.minText, plan.range.maxText,
                                             choices.numberKind, choices.placement);
    input.operation = choices.operation;
    input.singleAnswer = plan.unique;
    input.hint = choices.hint;
    return input;
}

namespace {

// The choices every figure of the plan's worksheet is drawn with.
FigureChoices figureChoicesOf(const WorksheetPlan &plan)
{
    FigureChoices choices;
    choices.polygonKind = plan.choices.polygonKind;
    choices.operation = plan.choices.operation;
    choices.hint = plan.choices.hint;
    // The same flag asks the generator for a single answer, so puzzles and figures are made under
    // one rule.
    choices.hintFixesAnswer = plan.unique;
    return choices;
}

// The header both pages carry; the number is set as the worksheet is recorded.
HeaderContent headerContentOf(const WorksheetPlan &plan)
{
    HeaderContent content;
    content.line1 = plan.line1;
    content.line2 = plan.line2;
    content.showDateLine = plan.choices.dateLine == DateLine::Shown;
    return content;
}

} // namespace

PageFrame marginFrame()
{
    constexpr int kNoPrinterMargin = 50; // 5 mm
    PageFrame frame;
    // Left, top and width: 50 off each side leaves the sheet's width less 100, matching the
    // printable area below.
    frame.anchors = {kNoPrinterMargin, kNoPrinterMargin, kSheetWidth - 2 * kNoPrinterMargin};
    frame.printableArea = QRect(kNoPrinterMargin, kNoPrinterMargin, kSheetWidth - 2 * kNoPrinterMargin,
                                kSheetHeight - 2 * kNoPrinterMargin);
    return frame;
}

PageFrame printerPageFrame(int printLeft, int printTop, int printWidth, const PaperFrame &paper)
{
    // Without a positive width there is nothing to anchor to, so the paper passed in is ignored as
    // well.
    if (printWidth <= 0)
        return marginFrame();
    PageFrame frame;
    frame.anchors = {printLeft, printTop, printWidth};
    frame.printableArea = paper.printableArea;
    frame.paper = paper.paper;
    return frame;
}

Worksheet Worksheet::make(WorksheetPlan plan, std::int32_t number, RandomSource &random)
{
    Worksheet worksheet;
    worksheet.m_vertexCount = vertexCountOf(plan.choices.polygonKind);
    generateProblemSet(worksheet.m_puzzles, generatorInputOf(plan), random);
    // Reads the puzzles just generated and goes on with the same random source, so the order of
    // these two steps decides the result.
    worksheet.m_figures = WorksheetFigures::choose(figureChoicesOf(plan), worksheet.m_puzzles, random);
    // Moved only now, because the steps above still read the plan.
    worksheet.m_plan = std::move(plan);
    worksheet.m_number = number;
    return worksheet;
}

void Worksheet::drawFigure(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place) const
{
    // The choices are rebuilt from the stored plan, the one that make() chose the figures from.
    m_figures.draw(surface, slot, form, place, figureChoicesOf(m_plan), m_puzzles, m_vertexCount);
}

void Worksheet::layOut(PageDocument &document, const PageFrame &frame) const
{
    WorksheetSteps steps;
    // The puzzles were made in make(), so this step has nothing left to do.
    steps.generate = [] {};
    steps.drawFigure = [this](PageSurface &surface, int slot, FigureForm form) {
        drawFigure(surface, slot, form, slotPlace(slot));
    };
    // The running number is the window's: what the document makes of it is of no use here.
    WorksheetNumber number(m_number);
    recordWorksheet(document, frame, headerContentOf(m_plan), number, steps);
}

namespace {

// The puzzles that could not be made, thrown again once page 1's header is recorded.
struct Unmade
{
};

} // namespace

void recordUnmadeWorksheet(PageDocument &document, const PageFrame &frame, const WorksheetPlan &plan,
                           std::int32_t number)
{
    WorksheetSteps steps;
    steps.generate = [] { throw Unmade{}; };
    steps.drawFigure = [](PageSurface &, int, FigureForm) {};
    WorksheetNumber shown(number);
    // Only Unmade stops here; any other exception from the recording goes on to the caller.
    try {
        recordWorksheet(document, frame, headerContentOf(plan), shown, steps);
    } catch (const Unmade &) {
    }
}

} // namespace zanomi
