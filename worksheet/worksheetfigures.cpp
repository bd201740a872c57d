// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "worksheet/worksheetfigures.h"

#include "generator/randomsource.h"
#include "worksheet/worksheetdocument.h"

namespace zanomi {

namespace {

bool isSlot(int slot)
{
    return slot >= 0 && slot < kPuzzleCount;
}

} // namespace

FigurePlace slotPlace(int slot)
{
    return {isSlot(slot) ? kFigureSlots[std::size_t(slot)] : QPoint(), kFigureRadius, kVertexFontHeight,
            kFigurePenWidth};
}

int WorksheetFigures::draw(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place,
                           const FigureChoices &choices, const ProblemSet &puzzles, int vertexCount,
                           RandomSource &random)
{
    if (!isSlot(slot))
        return kNoHint;
    const Puzzle &puzzle = puzzles[std::size_t(slot)];
    FigureRequest request;
    request.polygonKind = choices.polygonKind;
    request.centre = place.centre;
    request.radius = place.radius;
    request.vertexFontHeight = place.vertexFontHeight;
    request.penWidth = place.penWidth;
    request.form = form;
    request.operation = choices.operation;
    request.hint = choices.hint;
    if (choices.hintFixesAnswer)
        request.hintChoices = puzzle.fixingHints;
    request.shownHint = m_shownHints[std::size_t(slot)];
    // A question figure drawn again (the sheet laid out once more for its paper) shows the
    // hint it showed before, and takes nothing from the random source for it.
    RandomSource replay;
    const bool again = form == FigureForm::Question && request.shownHint != kNoHint;
    if (again)
        request.hintChoices = std::uint8_t(1u << request.shownHint);
    const int shown = drawPolygonFigure(surface, request, puzzle, vertexCount, again ? replay : random);
    if (form == FigureForm::Question)
        m_shownHints[std::size_t(slot)] = shown;
    return shown;
}

int WorksheetFigures::shownHint(int slot) const
{
    return isSlot(slot) ? m_shownHints[std::size_t(slot)] : kNoHint;
}

int WorksheetFigures::puzzlesWithOtherAnswers(const ProblemSet &puzzles) const
{
    int count = 0;
    for (int k = 0; k < kPuzzleCount; ++k)
        count += hasOtherAnswer(puzzles[std::size_t(k)], m_shownHints[std::size_t(k)]) ? 1 : 0;
    return count;
}

} // namespace zanomi
