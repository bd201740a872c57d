// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many answers a puzzle has under the rules its question states.
//
// A pupil sees the edge values, the question text and perhaps one hint vertex. Any numbers on
// the vertices that give those edge values and keep the question's rules are a correct
// answer:
//  - consecutive: vertexCount consecutive numbers, all from the range;
//  - arbitrary: numbers from the range, each used once;
//  - total-zero: the positive numbers from the range (the text gives the range of the
//    positive ones only, so 0 and any negative number may be used too), each used once
//    where the question says "１回ずつ" (every text but the one for sums on a triangle).
// With products every question says "１回ずつ", and the counter always keeps to it there.
//
// The count is exact for every range the settings accept and for edge values anywhere in
// 64 bits, and it never walks the range. With sums every vertex is x0 or -x0 plus a
// constant: an odd polygon fixes x0, an even one leaves a family whose members are counted
// as intervals. With products x0 divides both of its edges, so only the divisors of their
// greatest common divisor are tried (found by factoring it, 64-bit numbers included).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "generator/problemset.h"

namespace zanomi {

struct GeneratorInput;

struct HintVertex
{
    int vertex = 0;
    std::int64_t value = 0;
};

struct AnswerRules
{
    Operation operation = Operation::Addition;
    int vertexCount = vertexCountOf(PolygonKind::Triangle);
    NumberKind kind = NumberKind::Consecutive;
    std::int64_t minValue = 1;
    std::int64_t maxValue = 12;
    bool eachOnce = true; // honoured for sums; products always use each number once
    std::optional<HintVertex> hint;
};

using Answer = std::array<std::int64_t, kMaxVertexCount>;

struct AnswerCount
{
    std::int64_t count = 0; // exact
    Answer first{};         // meaningful when count >= 1
    Answer second{};        // a different answer, when count >= 2
};

// Whether the question's text says "１回ずつ" for these settings.
constexpr bool questionSaysEachOnce(Operation operation, int vertexCount, NumberKind kind)
{
    return !(operation == Operation::Addition && vertexCount == 3 && kind == NumberKind::TotalZero);
}

// The rules a generated puzzle is asked under.
AnswerRules answerRulesFor(Operation operation, const GeneratorInput &input);

// The value an edge shows of the numbers on its two vertices: their sum, or their product
// for Multiplication, exact wherever it fits in 64 bits (always for 32-bit numbers) and held
// at the nearest end of the 64-bit range beyond.
std::int64_t edgeValue(Operation operation, std::int64_t first, std::int64_t second);

// Edge j joins vertex j-1 and vertex j (edge 0 the last vertex and vertex 0), as the figure
// labels them.
Answer edgeValues(Operation operation, int vertexCount, std::span<const std::int64_t> values);
// The same for the numbers on a puzzle's first vertexCount vertices.
Answer edgeValues(Operation operation, int vertexCount, const Puzzle &puzzle);

// Every answer to the edges (only the first vertexCount are read) under the rules.
AnswerCount countAnswers(const AnswerRules &rules, std::span<const std::int64_t> edges);

// Whether the values keep the rules (range, kind, each once, hint); edges not looked at.
bool keepsRules(const AnswerRules &rules, std::span<const std::int64_t> values);

} // namespace zanomi
