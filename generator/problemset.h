// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The six puzzles of one worksheet.
//
// Puzzle k is drawn in figure slot k on both the question and the answer page. Each puzzle
// has room for six vertices in the figure's drawing order; a generation fills vertices
// 0 .. vertexCount-1 and leaves the rest as an earlier generation left them (nobody reads
// them). Each vertex keeps its value and the decimal text printed in its circle.

#include <array>
#include <cstdint>

#include <QString>

#include "generator/choices.h"

namespace zanomi {

inline constexpr int kPuzzleCount = 6;

// The polygon kinds (generator/choices.h) and their vertices: the one place that says how
// many corners a kind has.
inline constexpr int kMinVertexCount = 3;
constexpr int vertexCountOf(PolygonKind kind) { return int(kind) + kMinVertexCount; }
inline constexpr int kMaxVertexCount = vertexCountOf(PolygonKind::Hexagon);
// Whether some polygon kind has that many corners.
constexpr bool isVertexCount(int n) { return n >= kMinVertexCount && n <= kMaxVertexCount; }

struct Vertex
{
    std::int32_t value = 0;
    QString text;
};

struct Puzzle
{
    std::array<Vertex, kMaxVertexCount> vertices;
    // Another answer than the one on the vertices keeps the question's rules too.
    bool otherAnswer = false;
    // Bit k: shown as the hint, vertex k leaves only this puzzle's answer.
    std::uint8_t fixingHints = 0;
};

// The vertex shown as a figure's hint where no vertex was shown.
inline constexpr int kNoHint = -1;

// Whether a pupil could give a different correct answer, once the hint shown (a vertex, or
// kNoHint) is taken into account.
constexpr bool hasOtherAnswer(const Puzzle &puzzle, int shownHint)
{
    if (!puzzle.otherAnswer)
        return false;
    return shownHint < 0 || shownHint >= kMaxVertexCount || !((puzzle.fixingHints >> shownHint) & 1u);
}

using ProblemSet = std::array<Puzzle, kPuzzleCount>;

} // namespace zanomi
