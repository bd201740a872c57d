// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The six figures of one worksheet, as the settings window and a batch draw them alike: the
// request for the figure of slot k, and the hint each question figure showed, which its
// answer figure needs to tell whether the puzzle still has another answer.

#include <array>

#include <QPoint>

#include "generator/problemset.h"
#include "render/polygonfigure.h"

namespace zanomi {

class PageSurface;
class RandomSource;

// The choices every figure of a worksheet is drawn with.
struct FigureChoices
{
    PolygonKind polygonKind = PolygonKind::Triangle;
    Operation operation = Operation::Addition;
    Hint hint = Hint::None;
    // The hint is drawn from the vertices that leave the puzzle one answer, where some do.
    bool hintFixesAnswer = false;
};

// Where a figure stands and how large it is drawn.
struct FigurePlace
{
    QPoint centre;
    int radius = 0;
    int vertexFontHeight = 0;
    int penWidth = 0;
};

// The worksheet's place for the figure of slot 0 .. 5 (worksheetdocument.h).
[[nodiscard]] FigurePlace slotPlace(int slot);

class WorksheetFigures
{
public:
    // New puzzles: no question figure has shown a hint yet.
    void newPuzzles() { m_shownHints.fill(kNoHint); }

    // Draws the figure of puzzle `slot` (0 .. 5) in the form, at the place, with the choices.
    // A question figure's hint is kept for the answer figure of the same slot, and for the
    // same question figure drawn again before new puzzles come. Returns the vertex shown as
    // the hint, or kNoHint; a slot outside the worksheet draws nothing.
    int draw(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place,
             const FigureChoices &choices, const ProblemSet &puzzles, int vertexCount,
             RandomSource &random);

    // The hint the question figure of a slot showed, or kNoHint.
    [[nodiscard]] int shownHint(int slot) const;

    // Puzzles with more than one answer, the hints shown considered.
    [[nodiscard]] int puzzlesWithOtherAnswers(const ProblemSet &puzzles) const;

private:
    std::array<int, kPuzzleCount> m_shownHints{kNoHint, kNoHint, kNoHint, kNoHint, kNoHint, kNoHint};
};

} // namespace zanomi
