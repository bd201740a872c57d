// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "worksheet/worksheetfigures.h"

#include <bit>

#include "generator/randomsource.h"
#include "worksheet/worksheetdocument.h"

namespace zanomi {

namespace {

// Picks a hint vertex per puzzle, stores it beside the verdict on other answers, and later turns
// both into a drawing request. choose() fills the two arrays, indexed by slot, and is the one
// place here that writes them; draw() and the queries only read them. The random source is
// therefore used up before any drawing starts, and repeated draws see the same values.
bool isSlot(int slot)
{
    return slot >= 0 && slot < kPuzzleCount;
}

bool isKnownKind(PolygonKind polygonKind)
{
    return int(polygonKind) >= 0 && int(polygonKind) < kPolygonKindCount;
}

} // namespace

FigurePlace slotPlace(int slot)
{
    // A slot out of range gets the origin as its centre but the usual sizes.
    return {isSlot(slot) ? kFigureSlots[std::size_t(slot)] : QPoint(), kFigureRadius, kVertexFontHeight,
            kFigurePenWidth};
}

int chooseHint(std::uint8_t allowed, int n, RandomSource &random)
{
    // Bits for corners the polygon lacks are dropped, so 0x3f with n = 3 becomes 0b111, which
    // counts as all allowed.
    const std::uint32_t within = allowed & ((1u << n) - 1);
    const int choices = std::popcount(within);
    if (choices == n || choices == 0)
        return int(random.draw(std::uint64_t(n)));
    int pick = int(random.draw(std::uint64_t(choices)));
    for (int k = 0; k < n; ++k) {
        // pick goes down only at allowed vertices: with 0b1010 and pick 1, vertex 1 lowers it to 0
        // and vertex 3 is returned.
        if (((within >> k) & 1u) && pick-- == 0)
            return k;
    }
    return kNoHint;
}

WorksheetFigures WorksheetFigures::choose(const FigureChoices &choices, const ProblemSet &puzzles,
                                          RandomSource &random)
{
    WorksheetFigures figures;
    const bool hinted = choices.hint == Hint::OneVertex && isKnownKind(choices.polygonKind);
    for (std::size_t k = 0; k < puzzles.size(); ++k) {
        const Puzzle &puzzle = puzzles[k];
        if (hinted)
            figures.m_shownHints[k] = chooseHint(choices.hintFixesAnswer ? puzzle.fixingHints : std::uint8_t(0x3f),
                                                 vertexCountOf(choices.polygonKind), random);
        // Must follow the hint's choice, since the verdict depends on it. The qualifier reaches
        // the free function, which the member of the same name hides.
        figures.m_otherAnswers[k] = zanomi::hasOtherAnswer(puzzle, figures.m_shownHints[k]);
    }
    return figures;
}

void WorksheetFigures::draw(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place,
                            const FigureChoices &choices, const ProblemSet &puzzles, int vertexCount) const
{
    // Keeps the array lookups below in bounds.
    if (!isSlot(slot))
        return;
    FigureRequest request;
    request.polygonKind = choices.polygonKind;
    request.centre = place.centre;
    request.radius = place.radius;
    request.vertexFontHeight = place.vertexFontHeight;
    request.penWidth = place.penWidth;
    request.form = form;
    request.operation = choices.operation;
    request.shownHint = m_shownHints[std::size_t(slot)];
    request.otherAnswer = m_otherAnswers[std::size_t(slot)];
    drawPolygonFigure(surface, request, puzzles[std::size_t(slot)], vertexCount);
}

int WorksheetFigures::shownHint(int slot) const
{
    return isSlot(slot) ? m_shownHints[std::size_t(slot)] : kNoHint;
}

bool WorksheetFigures::hasOtherAnswer(int slot) const
{
    return isSlot(slot) && m_otherAnswers[std::size_t(slot)];
}

int WorksheetFigures::puzzlesWithOtherAnswers() const
{
    int count = 0;
    for (const bool other : m_otherAnswers)
        count += other ? 1 : 0;
    return count;
}

} // namespace zanomi
