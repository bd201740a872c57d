// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Chooses the vertex numbers of the six puzzles of one worksheet.
//
// Every puzzle is made by the rule of its kind of numbers:
//  - consecutive: a run of vertexCount consecutive numbers, its start redrawn while an earlier
//    puzzle of the same worksheet runs from it (six different runs on every sheet), then
//    either left in drawing order or shuffled;
//  - arbitrary: vertexCount different non-zero numbers from the range, in the order drawn;
//  - total-zero: different positive numbers are drawn, then one of a few variants replaces
//    some of them by negative numbers so that the puzzle adds up to 0, and the puzzle is
//    shuffled.
// All choices come from the RandomSource passed in, so a fixed seed repeats a worksheet.
//
// The settings are checked before anything is drawn: a range too narrow for six puzzles, a
// negative minimum with total-zero numbers, or numbers whose derived sums would leave the
// 32-bit range are refused with a GenerationError worded for the teacher, and the problem
// set is left as it was. Inside, everything is reckoned in 64 bits, so no range near the
// ends of the 32-bit range wraps.

#include <cstdint>
#include <span>
#include <stdexcept>

#include <QString>

#include "generator/problemset.h"
#include "generator/randomsource.h"

namespace zanomi {

// Settings that cannot make six sound puzzles. The message is UTF-8 Japanese.
class GenerationError : public std::runtime_error
{
public:
    explicit GenerationError(const QString &message);
};

struct GeneratorInput
{
    int vertexCount;
    std::int32_t minValue;
    std::int32_t maxValue;
    NumberKind kind;
    Placement placement; // only the consecutive kind looks at it
    Operation operation = Operation::Addition; // the answers are counted for the edges shown
    // Every puzzle must have one answer only; with a hint, one vertex whose number, shown,
    // leaves one answer is enough. Puzzles are redrawn a bounded number of times.
    bool singleAnswer = false;
    Hint hint = Hint::None;
};

// The least max - min may be for a polygon of vertexCount corners: a run of vertexCount
// consecutive numbers can then start at kPuzzleCount different places, one for each puzzle,
// and the other kinds find more than vertexCount non-zero numbers. The settings rules widen
// every range to it.
constexpr int smallestRangeWidth(int vertexCount) { return vertexCount + kPuzzleCount - 2; }

// Redraws allowed for one puzzle before a single-answer generation gives up.
inline constexpr int kSingleAnswerAttempts = 1000;

// Fills vertices 0 .. vertexCount-1 (value and decimal text) of all six puzzles, and what
// each puzzle's answers are (otherAnswer, fixingHints); higher vertices keep what they hold.
// Throws GenerationError, before touching `set`, when generationProblem() finds fault with
// the input, or when a single-answer generation finds no such puzzle within its redraws.
void generateProblemSet(ProblemSet &set, const GeneratorInput &input, RandomSource &random);

// The message generateProblemSet() would refuse the input with, or an empty string.
[[nodiscard]] QString generationProblem(const GeneratorInput &input);

// Marks whether the puzzle has another answer than its own under the rules its question
// states, and which hint vertices would leave only its own.
void assessAnswers(Puzzle &puzzle, const GeneratorInput &input);

namespace detail {

// Walks the values once from the front, carrying the largest seen so far: where it meets a
// larger one, the carried value is left in that place and the larger one is carried on; at
// the end the carried value lands on the front. The values stay the same
// set, the largest at the front. Used by one of the hexagon's total-zero variants, whose
// three positive numbers are the first three after the pass.
void carryLargestToFront(std::span<std::int64_t> values);

} // namespace detail

} // namespace zanomi
