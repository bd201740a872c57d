// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/worksheetbuilder.h"

#include "generator/randomsource.h"
#include "render/pagedocument.h"
#include "render/pagesurface.h"

namespace zanomi {

// Takes a worksheet plan through generation, drawing and recording, by translating it into the
// input each stage expects. The puzzles, their vertex count and the hints shown stay in the
// builder between calls, so puzzles must be made before figures are drawn, and question figures
// drawn before their answer figures. Recording runs these stages as callbacks handed to
// recordWorksheet(). A completed recording also leaves its plan behind, from which the same pages
// can be recorded again without generating anything.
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
    // The same flag asks the generator for single answers in generatorInputOf(); the two must
    // agree, or hints would be chosen under another rule than the puzzles were made by.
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

PageFrame printerPageFrame(int printLeft, int printTop, int printWidth, const PaperFrame &paper)
{
    PageFrame frame;
    frame.anchors = headerAnchorsFor(printLeft, printTop, printWidth);
    frame.printableArea = paper.printableArea;
    frame.paper = paper.paper;
    return frame;
}

void WorksheetBuilder::makePuzzles(const WorksheetPlan &plan, RandomSource &random)
{
    m_vertexCount = vertexCountOf(plan.choices.polygonKind);
    generateProblemSet(m_puzzles, generatorInputOf(plan), random);
    // Comes after generation, which may throw: the old puzzles then keep the hints already shown
    // for them.
    m_figures.newPuzzles();
}

int WorksheetBuilder::drawFigure(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place,
                                 const WorksheetPlan &plan, RandomSource &random)
{
    // The polygon comes from this plan but the vertex count from the last makePuzzles(), so both
    // calls need the same polygon kind.
    return m_figures.draw(surface, slot, form, place, figureChoicesOf(plan), m_puzzles, m_vertexCount, random);
}

WorksheetSteps WorksheetBuilder::stepsFor(const WorksheetPlan &plan, RandomSource &random)
{
    WorksheetSteps steps;
    steps.generate = [this, &plan, &random] { makePuzzles(plan, random); };
    // The lambdas also hold the builder itself, which must not move or be destroyed while the
    // steps are in use.
    steps.drawFigure = [this, &plan, &random](PageSurface &surface, int slot, FigureForm form) {
        drawFigure(surface, slot, form, slotPlace(slot), plan, random);
    };
    return steps;
}

void WorksheetBuilder::record(PageDocument &document, const PageFrame &frame, const WorksheetPlan &plan,
                              WorksheetNumber &number, RandomSource &random)
{
    record(document, frame, plan, number, stepsFor(plan, random));
}

void WorksheetBuilder::record(PageDocument &document, const PageFrame &frame, const WorksheetPlan &plan,
                              WorksheetNumber &number, const WorksheetSteps &steps)
{
    // Forgotten first, so that a recording that throws midway leaves no plan for recordAgain() to
    // pair with puzzles it may not belong to.
    m_recorded.reset();
    recordWorksheet(document, frame, headerContentOf(plan), number, steps);
    m_recorded = plan;
}

bool WorksheetBuilder::recordAgain(PageDocument &document, const PageFrame &frame, const WorksheetNumber &number)
{
    if (!m_recorded)
        return false;
    const WorksheetPlan plan = *m_recorded;
    // Every hint was chosen when the question figures were first drawn: drawn again, they
    // take nothing from a random source, and this one only stands in for the program's.
    RandomSource unused;
    WorksheetSteps steps;
    // Generating here would replace the puzzles and drop the hints that the repeated pages must
    // show.
    steps.generate = [] {};
    steps.drawFigure = [this, &plan, &unused](PageSurface &surface, int slot, FigureForm form) {
        drawFigure(surface, slot, form, slotPlace(slot), plan, unused);
    };
    // Recording advances the number when the answer page starts; a copy takes that step, so the
    // caller's number stays as it was.
    WorksheetNumber running = number;
    recordWorksheet(document, frame, headerContentOf(plan), running, steps);
    return true;
}

int WorksheetBuilder::puzzlesWithOtherAnswers() const
{
    return m_figures.puzzlesWithOtherAnswers(m_puzzles);
}

} // namespace zanomi
