// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The six figures of one worksheet, as the settings window and a batch draw them alike: the
// hint each question figure shows, drawn once as the worksheet is made, and whether each
// puzzle still has another answer with that hint shown, which its answer figure marks.
// Drawing a figure takes nothing from a random source, so a worksheet laid out again for
// another page draws exactly the same figures.

#include <array>
#include <cstdint>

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

// The vertex a question figure of an n-cornered polygon shows: one draw among the vertices
// `allowed` names (bit k for vertex k); with all of them allowed, or none, one draw of U(n).
[[nodiscard]] int chooseHint(std::uint8_t allowed, int n, RandomSource &random);

class WorksheetFigures
{
public:
    // No hint shown; every puzzle's verdict as the puzzles themselves give it.
    WorksheetFigures() = default;

    // The figures of new puzzles: with a hint chosen, one draw from the random source for each
    // question figure, slot 0 first; without, nothing drawn. Each puzzle's verdict follows.
    [[nodiscard]] static WorksheetFigures choose(const FigureChoices &choices, const ProblemSet &puzzles,
                                                 RandomSource &random);

    // Draws the figure of puzzle `slot` (0 .. 5) in the form, at the place, with the choices:
    // the question with its hint, the answer with the mark where the puzzle has another answer.
    // A slot outside the worksheet draws nothing.
    void draw(PageSurface &surface, int slot, FigureForm form, const FigurePlace &place,
              const FigureChoices &choices, const ProblemSet &puzzles, int vertexCount) const;

    // The hint the question figure of a slot shows, or kNoHint.
    [[nodiscard]] int shownHint(int slot) const;
    // Whether the puzzle of a slot has more than one answer, its hint considered.
    [[nodiscard]] bool hasOtherAnswer(int slot) const;
    // Puzzles with more than one answer, the hints shown considered.
    [[nodiscard]] int puzzlesWithOtherAnswers() const;

    friend bool operator==(const WorksheetFigures &, const WorksheetFigures &) = default;

private:
    std::array<int, kPuzzleCount> m_shownHints{kNoHint, kNoHint, kNoHint, kNoHint, kNoHint, kNoHint};
    std::array<bool, kPuzzleCount> m_otherAnswers{};
};

} // namespace zanomi
