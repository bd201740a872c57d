// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "worksheet/worksheet.h"

#include "generator/randomsource.h"
#include "render/pagedocument.h"
#include "render/pagesurface.h"

namespace zanomi {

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
    frame.anchors = {kNoPrinterMargin, kNoPrinterMargin, kSheetWidth - 2 * kNoPrinterMargin};
    frame.printableArea = QRect(kNoPrinterMargin, kNoPrinterMargin, kSheetWidth - 2 * kNoPrinterMargin,
                                kSheetHeight - 2 * kNoPrinterMargin);
    return frame;
}

PageFrame printerPageFrame(int printLeft, int printTop, int printWidth, const PaperFrame &paper)
{
    if (printWidth <= 0)
        return marginFrame();
    PageFrame frame;
    frame.anchors = {printLeft, printTop, printWidth};
    frame.printableArea = paper.printableArea;
    frame.paper = paper.paper;
    return frame;
}

void Worksheet::makePuzzles(RandomSource &random)
{
    m_vertexCount = vertexCountOf(m_plan.choices.polygonKind);
    generateProblemSet(m_puzzles, generatorInputOf(m_plan), random);
    m_figures.newPuzzles();
}

int Worksheet::drawFigure(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place,
                          RandomSource &random)
{
    return m_figures.draw(surface, slot, form, place, figureChoicesOf(m_plan), m_puzzles, m_vertexCount, random);
}

WorksheetSteps Worksheet::stepsFrom(RandomSource &random)
{
    WorksheetSteps steps;
    steps.generate = [this, &random] { makePuzzles(random); };
    steps.drawFigure = [this, &random](PageSurface &surface, int slot, FigureForm form) {
        drawFigure(surface, slot, form, slotPlace(slot), random);
    };
    return steps;
}

void Worksheet::record(PageDocument &document, const PageFrame &frame, WorksheetNumber &number, RandomSource &random)
{
    record(document, frame, number, stepsFrom(random));
}

void Worksheet::record(PageDocument &document, const PageFrame &frame, WorksheetNumber &number,
                       const WorksheetSteps &steps)
{
    m_recordedNumber.reset();
    const WorksheetNumber made = number;
    recordWorksheet(document, frame, headerContentOf(m_plan), number, steps);
    m_recordedNumber = made;
}

bool Worksheet::recordAgain(PageDocument &document, const PageFrame &frame)
{
    if (!m_recordedNumber)
        return false;
    // Every hint was chosen when the question figures were first drawn: drawn again, they
    // take nothing from a random source, and this one only stands in for the program's.
    RandomSource unused;
    WorksheetSteps steps = stepsFrom(unused);
    steps.generate = [] {};
    WorksheetNumber number = *m_recordedNumber;
    recordWorksheet(document, frame, headerContentOf(m_plan), number, steps);
    return true;
}

int Worksheet::puzzlesWithOtherAnswers() const
{
    return m_figures.puzzlesWithOtherAnswers(m_puzzles);
}

} // namespace zanomi
