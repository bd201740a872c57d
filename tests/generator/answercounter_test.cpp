// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The answer counter against a plain search through every assignment of a small window of
// numbers, for every kind, operation and polygon; the cases the teacher meets on paper; and
// the generator's use of it (no repeated total-zero numbers, single-answer worksheets).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "generator/answercounter.h"
#include "generator/generator.h"
#include "generator/randomsource.h"

namespace zanomi {
namespace {

using Values = std::vector<std::int64_t>;

// The question's rules, written out plainly and apart from the counter.
bool plainlyKeepsRules(const AnswerRules &rules, const Values &x)
{
    const int n = rules.vertexCount;
    for (const std::int64_t v : x) {
        const bool inRange = v >= rules.minValue && v <= rules.maxValue;
        // "正の数は…のどれか": the range binds the positive numbers only.
        if (rules.kind == NumberKind::TotalZero ? !(v <= 0 || inRange) : !inRange)
            return false;
    }
    Values sorted = x;
    std::sort(sorted.begin(), sorted.end());
    const bool distinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    if ((rules.eachOnce || rules.operation == Operation::Multiplication || rules.kind == NumberKind::Consecutive) && !distinct)
        return false;
    if (rules.kind == NumberKind::Consecutive && sorted.back() - sorted.front() != n - 1)
        return false;
    if (rules.hint && x[rules.hint->vertex] != rules.hint->value)
        return false;
    return true;
}

std::int64_t edgeOf(int operation, std::int64_t a, std::int64_t b)
{
    return operation == 1 ? a * b : a + b;
}

// Every assignment from lo to hi that gives the edges, tried vertex by vertex.
std::int64_t searchCount(const AnswerRules &rules, const Answer &edges, std::int64_t lo, std::int64_t hi)
{
    const int n = rules.vertexCount;
    Values x(n);
    std::int64_t count = 0;
    const auto place = [&](auto &self, int k) -> void {
        for (std::int64_t v = lo; v <= hi; ++v) {
            x[k] = v;
            if (k > 0 && edgeOf(int(rules.operation), x[k - 1], v) != edges[k])
                continue;
            if (k + 1 < n) {
                self(self, k + 1);
            } else if (edgeOf(int(rules.operation), x[n - 1], x[0]) == edges[0] && plainlyKeepsRules(rules, x)) {
                ++count;
            }
        }
    };
    place(place, 0);
    return count;
}

// Negative total-zero numbers are free, but no answer can go below this: each vertex is an
// edge less a neighbour (sums) or divides an edge (products).
std::int64_t searchFloor(const AnswerRules &rules, const Answer &edges)
{
    std::int64_t largest = 0;
    for (int j = 0; j < rules.vertexCount; ++j)
        largest = std::max(largest, edges[j] < 0 ? -edges[j] : edges[j]);
    if (rules.kind != NumberKind::TotalZero)
        return rules.minValue;
    return std::min<std::int64_t>(rules.minValue, -(largest + std::max<std::int64_t>(rules.maxValue, 0)) - 1);
}

struct CounterCase
{
    int operation;
    int vertexCount;
    NumberKind kind;
    std::int64_t minValue;
    std::int64_t maxValue;
};

std::ostream &operator<<(std::ostream &out, const CounterCase &c)
{
    return out << (c.operation ? "products" : "sums") << ", " << c.vertexCount << " corners, kind "
               << int(c.kind) << ", " << c.minValue << ".." << c.maxValue;
}

class CounterAgainstSearch : public testing::TestWithParam<CounterCase>
{
};

TEST_P(CounterAgainstSearch, CountsEveryAnswer)
{
    const CounterCase c = GetParam();
    AnswerRules rules;
    rules.operation = Operation(c.operation);
    rules.vertexCount = c.vertexCount;
    rules.kind = c.kind;
    rules.minValue = c.minValue;
    rules.maxValue = c.maxValue;
    rules.eachOnce = questionSaysEachOnce(Operation(c.operation), c.vertexCount, c.kind);

    RandomSource random(std::uint64_t(c.operation * 1000 + c.vertexCount * 10 + int(c.kind)));
    const int n = c.vertexCount;
    // Values from a window a little wider than the range, negative ones included, so that
    // edges with no answer, with zeros and with repeated numbers are met as well.
    const std::int64_t lo = std::min<std::int64_t>(c.minValue, 0) - 4;
    const std::int64_t hi = c.maxValue + 2;
    for (int trial = 0; trial < 60; ++trial) {
        Values x(n);
        for (auto &v : x)
            v = lo + std::int64_t(random.draw(std::uint64_t(hi - lo + 1)));
        const Answer edges = edgeValues(Operation(c.operation), n, x);
        for (int hint = -1; hint < n; hint += (trial % 4 == 0 ? 1 : n + 1)) {
            AnswerRules asked = rules;
            if (hint >= 0) {
                asked.hint = HintVertex{hint, x[size_t(hint)]};
            }
            const AnswerCount counted = countAnswers(asked, edges);
            ASSERT_EQ(counted.count, searchCount(asked, edges, searchFloor(asked, edges), c.maxValue))
                << c << ", values " << testing::PrintToString(x) << ", hint " << hint;
            // The answers handed back are answers, and different.
            for (int shown = 0; shown < std::min<std::int64_t>(counted.count, 2); ++shown) {
                const Answer &answer = shown == 0 ? counted.first : counted.second;
                const Values values(answer.begin(), answer.begin() + n);
                EXPECT_TRUE(plainlyKeepsRules(asked, values)) << c;
                const Answer again = edgeValues(Operation(c.operation), n, values);
                EXPECT_TRUE(std::equal(edges.begin(), edges.begin() + n, again.begin())) << c;
            }
            if (counted.count >= 2) {
                EXPECT_NE(counted.first, counted.second) << c;
            }
        }
    }
}

std::vector<CounterCase> counterCases()
{
    std::vector<CounterCase> cases;
    for (const int operation : {0, 1}) {
        for (int n = 3; n <= 6; ++n) {
            for (const NumberKind kind : {NumberKind::Consecutive, NumberKind::Arbitrary, NumberKind::TotalZero}) {
                cases.push_back({operation, n, kind, 1, 12});
                if (kind == NumberKind::TotalZero)
                    cases.push_back({operation, n, kind, 0, n + 5});
                else
                    cases.push_back({operation, n, kind, -5, n + 4}); // 0 and negative numbers
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKindOperationAndPolygon, CounterAgainstSearch,
                         testing::ValuesIn(counterCases()));

AnswerRules rulesOf(int operation, int n, NumberKind kind, std::int64_t lo, std::int64_t hi)
{
    AnswerRules rules;
    rules.operation = Operation(operation);
    rules.vertexCount = n;
    rules.kind = kind;
    rules.minValue = lo;
    rules.maxValue = hi;
    rules.eachOnce = questionSaysEachOnce(Operation(operation), n, kind);
    return rules;
}

std::int64_t countFor(const AnswerRules &rules, const Values &x)
{
    return countAnswers(rules, edgeValues(rules.operation, rules.vertexCount, x)).count;
}

// What a teacher finds on paper, and the ends of the 32-bit range, where no search can go.
TEST(AnswerCounter, KnownPuzzles)
{
    constexpr std::int64_t lo32 = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi32 = std::numeric_limits<std::int32_t>::max();
    // 2,3,4,5 and 3,2,5,4 give the same edges.
    EXPECT_EQ(countFor(rulesOf(0, 4, NumberKind::Consecutive, 1, 12), {2, 3, 4, 5}), 2);
    // A triangle with sums is always fixed.
    EXPECT_EQ(countFor(rulesOf(0, 3, NumberKind::Arbitrary, lo32, hi32), {lo32, hi32, -7}), 1);
    // An arbitrary square with sums over the whole 32-bit range: x0 may go from the value
    // that brings the lowest vertex to the range's bottom to the one that brings the highest
    // to its top, less the values that make two vertices equal.
    {
        // Vertices 0 and 2 move up by u, 1 and 3 down. Keeping all four in 32 bits leaves
        // u from -147483647 (vertex 1 at the top) to 2147483648 (vertex 2 at the top):
        // 2294967296 values, less u = 2000000000 (vertex 0 meets vertex 1) and u = 3
        // (vertex 2 meets vertex 3).
        const Values x{-2000000000, 2000000000, -1, 5};
        EXPECT_EQ(countFor(rulesOf(0, 4, NumberKind::Arbitrary, lo32, hi32), x), 2294967294);
    }
    // Total-zero numbers: 0 is no positive number, so the range leaves it to the pupil.
    // The other answers use it: 6, 0, 11, -29, 4, 8 and 2, 4, 7, -25, 0, 12 for the first,
    // -21, 12, 4, 0, 11, -6 for the second.
    EXPECT_EQ(countFor(rulesOf(0, 6, NumberKind::TotalZero, 1, 12), {5, 1, 10, -28, 3, 9}), 3);
    EXPECT_EQ(countFor(rulesOf(0, 6, NumberKind::TotalZero, 1, 12), {-20, 11, 5, -1, 12, -7}), 2);
    // A range wholly below 0 binds no positive number, and leaves 0 and every negative one:
    // 0, -1, -10 and 0, -2, -5, each either way round.
    EXPECT_EQ(countFor(rulesOf(1, 3, NumberKind::TotalZero, -11, -5), {0, -1, -10}), 4);
    // Products with a negative range: changing every sign gives the same edges.
    EXPECT_EQ(countFor(rulesOf(1, 3, NumberKind::Arbitrary, -12, 12), {-3, 4, 7}), 2);
    // A hint of 0 cannot tell the two apart; any other hint can.
    {
        AnswerRules rules = rulesOf(1, 4, NumberKind::Arbitrary, -12, 12);
        const Values x{0, 3, -5, 7};
        EXPECT_GE(countFor(rules, x), 2);
        rules.hint = HintVertex{0, 0};
        EXPECT_GE(countFor(rules, x), 2);
        rules.hint = HintVertex{1, 3};
        EXPECT_EQ(countFor(rules, x), 1);
    }
    // Ten-digit products of 32-bit numbers: two large primes and their neighbours.
    EXPECT_EQ(countFor(rulesOf(1, 3, NumberKind::Arbitrary, 1, hi32), {2147483647, 2147483629, 2147483587}), 1);
    EXPECT_EQ(countFor(rulesOf(1, 6, NumberKind::Arbitrary, 1000, 99999),
                       {99991, 99989, 65536, 99961, 1024, 77777}),
              1);
    // Edges anywhere in 64 bits are counted without overflow.
    {
        constexpr std::int64_t lo64 = std::numeric_limits<std::int64_t>::min();
        constexpr std::int64_t hi64 = std::numeric_limits<std::int64_t>::max();
        for (int operation : {0, 1}) {
            for (int n = 3; n <= 6; ++n) {
                const Answer edges{lo64, hi64, -1, lo64, 0, hi64};
                for (const NumberKind kind : {NumberKind::Consecutive, NumberKind::Arbitrary, NumberKind::TotalZero})
                    EXPECT_GE(countAnswers(rulesOf(operation, n, kind, 0, hi32), edges).count, 0);
            }
        }
    }
}

GeneratorInput inputOf(int n, NumberKind kind, std::int32_t lo, std::int32_t hi, int operation,
                       Placement placement = Placement::Shuffled)
{
    GeneratorInput input{n, lo, hi, kind, placement};
    input.operation = Operation(operation);
    return input;
}

// The question says "１回ずつ", so no total-zero puzzle may use a number twice; before, some
// variants made two negative numbers equal (-5, -5, 10).
TEST(GeneratorAnswers, TotalZeroNeverRepeatsANumber)
{
    for (int n = 3; n <= 6; ++n) {
        for (const std::int32_t hi : {12, 30, 1000}) {
            const GeneratorInput input = inputOf(n, NumberKind::TotalZero, 1, hi, 1);
            RandomSource random(std::uint64_t(n * 100 + hi));
            ProblemSet set{};
            for (int seed = 0; seed < 300; ++seed) {
                generateProblemSet(set, input, random);
                for (const Puzzle &puzzle : set) {
                    Values x;
                    for (int k = 0; k < n; ++k)
                        x.push_back(puzzle.vertices[k].value);
                    std::sort(x.begin(), x.end());
                    ASSERT_EQ(std::adjacent_find(x.begin(), x.end()), x.end())
                        << n << " corners up to " << hi << ": " << testing::PrintToString(x);
                }
            }
        }
    }
}

// Every generated puzzle's own answer is counted, and its marks agree with a fresh count.
TEST(GeneratorAnswers, MarksAgreeWithTheCount)
{
    RandomSource random(7);
    for (const int operation : {0, 1}) {
        for (int n = 3; n <= 6; ++n) {
            for (const NumberKind kind : {NumberKind::Consecutive, NumberKind::Arbitrary, NumberKind::TotalZero}) {
                const GeneratorInput input = inputOf(n, kind, kind == NumberKind::TotalZero ? 1 : -6, 12, operation);
                const AnswerRules rules = answerRulesFor(Operation(operation), input);
                ProblemSet set{};
                for (int round = 0; round < 40; ++round) {
                    generateProblemSet(set, input, random);
                    for (const Puzzle &puzzle : set) {
                        Values x;
                        for (int k = 0; k < n; ++k)
                            x.push_back(puzzle.vertices[k].value);
                        const std::int64_t count = countFor(rules, x);
                        ASSERT_GE(count, 1);
                        EXPECT_EQ(puzzle.otherAnswer, count > 1);
                        for (int k = 0; k < n; ++k) {
                            AnswerRules hinted = rules;
                            hinted.hint = HintVertex{k, x[size_t(k)]};
                            EXPECT_EQ(bool((puzzle.fixingHints >> k) & 1u), countFor(hinted, x) == 1);
                        }
                    }
                }
            }
        }
    }
}

// Single-answer worksheets: every puzzle has one answer, or with a hint a vertex that fixes
// it; settings that can never give one are refused up front with a word about the hint.
TEST(GeneratorAnswers, SingleAnswerWorksheets)
{
    RandomSource random(11);
    for (const int operation : {0, 1}) {
        for (int n = 3; n <= 6; ++n) {
            for (const NumberKind kind : {NumberKind::Consecutive, NumberKind::Arbitrary, NumberKind::TotalZero}) {
                for (const bool hint : {false, true}) {
                    GeneratorInput input = inputOf(n, kind, 1, 12, operation);
                    input.singleAnswer = true;
                    input.hint = hint ? Hint::OneVertex : Hint::None;
                    ProblemSet set{};
                    try {
                        for (int round = 0; round < 20; ++round) {
                            generateProblemSet(set, input, random);
                            for (const Puzzle &puzzle : set) {
                                if (hint)
                                    EXPECT_NE(puzzle.fixingHints, 0);
                                else
                                    EXPECT_FALSE(puzzle.otherAnswer);
                            }
                        }
                    } catch (const GenerationError &error) {
                        // Only sums on a square can be so hard to fix (a total-zero square's
                        // negative numbers are free); a hint always helps on 1 to 12.
                        EXPECT_FALSE(hint) << error.what();
                        EXPECT_EQ(operation * 10 + n, 4) << error.what();
                        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("--hint")));
                    }
                }
            }
        }
    }

    for (const int n : {4, 6}) {
        GeneratorInput input = inputOf(n, NumberKind::Consecutive, 1, 12, 0, Placement::InOrder);
        input.singleAnswer = true;
        const QString problem = generationProblem(input);
        EXPECT_TRUE(problem.contains(QStringLiteral("--hint"))) << problem.toStdString();
        input.hint = Hint::OneVertex;
        EXPECT_TRUE(generationProblem(input).isEmpty());
    }

    // Products whose every number could change sign: no redraw helps without a hint, and the
    // generation gives up, leaving the set as it was.
    GeneratorInput input = inputOf(3, NumberKind::Arbitrary, -12, 12, 1);
    input.singleAnswer = true;
    ProblemSet set{};
    set[0].vertices[0].value = 4242;
    try {
        generateProblemSet(set, input, random);
        ADD_FAILURE() << "no puzzle of -12..12 with products has one answer";
    } catch (const GenerationError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("--hint")));
    }
    EXPECT_EQ(set[0].vertices[0].value, 4242);
}

} // namespace
} // namespace zanomi
