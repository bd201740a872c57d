// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What every generated worksheet must satisfy, checked over many seeds for each kind of
// numbers and each polygon, plus the settings the generator must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "generator/generator.h"

namespace zanomi {
namespace {

// The two ends of the 32-bit range serve as ordinary settings below, so a rule computed in 32 bits
// without care would overflow on some rows.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
// Seeds 0 to 199 are tried for each accepted row, each with a fresh random source, so a failing
// seed can be run again alone.
constexpr int kSeeds = 200;

// The name goes into test names, where GoogleTest takes only letters, digits and underscores. A
// count outside 3 to 6 still gets a usable name.
std::string polygonName(int vertexCount)
{
    switch (vertexCount) {
    case 3: return "Triangle";
    case 4: return "Square";
    case 5: return "Pentagon";
    case 6: return "Hexagon";
    }
    return "Polygon" + std::to_string(vertexCount);
}

// Reads only the vertices the polygon uses. Those from vertexCount on may still hold marks from
// markedSet and must not enter sums or comparisons.
std::vector<std::int64_t> valuesOf(const Puzzle &puzzle, int vertexCount)
{
    std::vector<std::int64_t> values;
    for (int j = 0; j < vertexCount; ++j)
        values.push_back(puzzle.vertices[j].value);
    return values;
}

// A problem set whose every vertex is recognisable, to show what a generation left alone.
ProblemSet markedSet()
{
    ProblemSet set;
    for (int k = 0; k < kPuzzleCount; ++k) {
        for (int j = 0; j < kMaxVertexCount; ++j) {
            // The value encodes its place: puzzle 2, vertex 3 holds 1023 and the text "mark 2.3",
            // so a failed comparison shows at once which mark was lost or moved.
            set[k].vertices[j].value = 1000 + 10 * k + j;
            set[k].vertices[j].text = QStringLiteral("mark %1.%2").arg(k).arg(j);
        }
    }
    return set;
}

// With fromVertex 0 the whole sets are compared; with the polygon's vertex count, only the tail
// the generator must not touch.
void expectVerticesEqual(const ProblemSet &actual, const ProblemSet &expected, int fromVertex)
{
    for (int k = 0; k < kPuzzleCount; ++k) {
        for (int j = fromVertex; j < kMaxVertexCount; ++j) {
            EXPECT_EQ(actual[k].vertices[j].value, expected[k].vertices[j].value)
                << "puzzle " << k << " vertex " << j;
            EXPECT_EQ(actual[k].vertices[j].text, expected[k].vertices[j].text)
                << "puzzle " << k << " vertex " << j;
        }
    }
}

// Sorts a copy of each puzzle's values, so one check serves both placements; the unsorted values
// are kept to judge the drawing order.
void checkConsecutive(const ProblemSet &set, const GeneratorInput &input)
{
    const int n = input.vertexCount;
    for (int k = 0; k < kPuzzleCount; ++k) {
        const std::vector<std::int64_t> values = valuesOf(set[k], n);
        std::vector<std::int64_t> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::int64_t start = sorted.front();
        // Counting up from the smallest value proves there are no gaps and no repeats. A failed
        // assertion leaves only this helper, so the caller has to look for failures itself.
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(sorted[j], start + j) << "puzzle " << k << " is not a run";
        // Once the values are known to be a run, its two ends being in range puts everything
        // between them in range too.
        EXPECT_GE(start, input.minValue);
        EXPECT_LE(sorted.back(), input.maxValue);
        if (input.placement == Placement::InOrder) {
            EXPECT_EQ(values, sorted) << "puzzle " << k << " left its drawing order";
        }
        // Six different runs on a sheet, shuffled or in order: no earlier puzzle runs from
        // the same start, wherever its shuffle put that start.
        for (int earlier = 0; earlier < k; ++earlier) {
            // Two runs of the same length are equal exactly when their smallest values are, so
            // comparing starts is enough.
            const std::vector<std::int64_t> before = valuesOf(set[earlier], n);
            EXPECT_NE(start, *std::min_element(before.begin(), before.end()))
                << "puzzle " << k << " repeats the run of puzzle " << earlier;
        }
    }
}

// Zero is refused even where the range crosses it, as in -3 to 10. Repeats are checked within a
// puzzle only; two puzzles may share numbers.
void checkArbitrary(const ProblemSet &set, const GeneratorInput &input)
{
    for (int k = 0; k < kPuzzleCount; ++k) {
        const std::vector<std::int64_t> values = valuesOf(set[k], input.vertexCount);
        for (const std::int64_t value : values) {
            EXPECT_NE(value, 0) << "puzzle " << k;
            EXPECT_GE(value, input.minValue) << "puzzle " << k;
            EXPECT_LE(value, input.maxValue) << "puzzle " << k;
        }
        // A set drops duplicates, so it is smaller than the list as soon as one number occurs
        // twice.
        EXPECT_EQ(std::set(values.begin(), values.end()).size(), values.size())
            << "puzzle " << k << " repeats a number";
    }
}

int negativeCount(const std::vector<std::int64_t> &values)
{
    return static_cast<int>(std::count_if(values.begin(), values.end(),
                                          [](std::int64_t v) { return v < 0; }));
}

// The range binds only the positive numbers. The negatives balance the total and may lie far below
// the minimum, so the two groups are split and checked by different rules.
void checkTotalZero(const ProblemSet &set, const GeneratorInput &input)
{
    const int n = input.vertexCount;
    // A triangle with three negatives could not add up to zero, so two is its limit; the larger
    // polygons may have three.
    const int mostNegatives = n == 3 ? 2 : 3;
    for (int k = 0; k < kPuzzleCount; ++k) {
        const std::vector<std::int64_t> values = valuesOf(set[k], n);
        // std::accumulate adds in the type of its starting value, so the 64-bit zero keeps the
        // running sum from overflowing near the 32-bit limits.
        EXPECT_EQ(std::accumulate(values.begin(), values.end(), std::int64_t{0}), 0)
            << "puzzle " << k;
        std::vector<std::int64_t> positives;
        std::vector<std::int64_t> negatives;
        for (const std::int64_t value : values) {
            EXPECT_NE(value, 0) << "puzzle " << k;
            (value > 0 ? positives : negatives).push_back(value);
        }
        for (const std::int64_t value : positives) {
            EXPECT_GE(value, input.minValue) << "puzzle " << k;
            EXPECT_LE(value, input.maxValue) << "puzzle " << k;
        }
        EXPECT_EQ(std::set(positives.begin(), positives.end()).size(), positives.size())
            << "puzzle " << k << " repeats a drawn number";
        EXPECT_GE(negatives.size(), 1u) << "puzzle " << k;
        EXPECT_LE(negatives.size(), static_cast<std::size_t>(mostNegatives)) << "puzzle " << k;
        // The repeat check above looks at positives only, so a hexagon's pair of negatives is
        // compared here.
        if (n == 6 && negatives.size() == 2) {
            EXPECT_NE(negatives[0], negatives[1]) << "hexagon puzzle " << k;
        }
    }
}

// Checks what all kinds share, the printed text, and then hands the set to the check for its kind.
void checkProblemSet(const ProblemSet &set, const GeneratorInput &input)
{
    for (int k = 0; k < kPuzzleCount; ++k) {
        // Stops at the polygon's last vertex: the texts beyond it are still marks and do not spell
        // their values.
        for (int j = 0; j < input.vertexCount; ++j) {
            const Vertex &vertex = set[k].vertices[j];
            EXPECT_EQ(vertex.text, QString::number(vertex.value)) << "puzzle " << k;
        }
    }
    switch (input.kind) {
    case NumberKind::Consecutive: checkConsecutive(set, input); break;
    case NumberKind::Arbitrary: checkArbitrary(set, input); break;
    case NumberKind::TotalZero: checkTotalZero(set, input); break;
    }
}

// ---------------------------------------------------------------------------------------
// Settings that must work: every kind, every polygon, ordinary and extreme ranges.

struct AcceptedRow
{
    // Becomes the test's name through the suite's name function, so it must be unique among the
    // rows and hold only letters, digits and underscores.
    std::string name;
    GeneratorInput input;
};

// The largest maximum for total-zero numbers whose most negative number still fits:
// 1073741824 + 1073741823 = 2^31 - 1 for the triangle, and so on.
std::int32_t largestTotalZeroMaximum(int vertexCount)
{
    // The most negative number balances n - 1 different positives, at worst the largest ones. For
    // a square, 715827883 + 715827882 + 715827881 = 2147483646 still fits in 32 bits; a maximum
    // one higher gives 2147483649, which does not. The refused rows use exactly these limits plus
    // one.
    switch (vertexCount) {
    case 3: return 1073741824;
    case 4: return 715827883;
    case 5: return 536870913;
    default: return 429496731;
    }
}

// Builds the same rows for each polygon, with widths and limits worked out from its vertex count,
// so a new row is tested on all four shapes.
std::vector<AcceptedRow> acceptedRows()
{
    std::vector<AcceptedRow> rows;
    for (int n = 3; n <= 6; ++n) {
        const std::string polygon = polygonName(n);
        // A run of n numbers can start anywhere from the minimum to the maximum less n - 1, so a
        // width of n + 4 leaves exactly six starts, one for each puzzle. For a triangle, -3 to 4
        // allows the starts -3 to 2.
        const std::int32_t tightWidth = n + 4;
        // Puts the polygon's name in front, which keeps the names unique across the outer loop.
        // Rows that don't name a placement are shuffled.
        const auto add = [&](const std::string &name, std::int32_t min, std::int32_t max,
                             NumberKind kind, Placement placement = Placement::Shuffled) {
            rows.push_back({polygon + "_" + name, {n, min, max, kind, placement}});
        };
        for (const Placement placement : {Placement::InOrder, Placement::Shuffled}) {
            const std::string how = placement == Placement::InOrder ? "InOrder" : "Shuffled";
            add("Consecutive" + how + "_Default", 1, 12, NumberKind::Consecutive, placement);
            add("Consecutive" + how + "_TightAcrossZero", -3, -3 + tightWidth,
                NumberKind::Consecutive, placement);
            // Here and in the next row the six runs press against an end of the 32-bit range,
            // where stepping one past the last number would overflow.
            add("Consecutive" + how + "_TightAtBottom", kIntMin, kIntMin + tightWidth,
                NumberKind::Consecutive, placement);
            add("Consecutive" + how + "_TightAtTop", kIntMax - tightWidth, kIntMax,
                NumberKind::Consecutive, placement);
            // The width of this range, 4294967295, does not fit in a signed 32-bit number.
            add("Consecutive" + how + "_Full", kIntMin, kIntMax, NumberKind::Consecutive,
                placement);
        }
        add("Arbitrary_Default", 1, 12, NumberKind::Arbitrary);
        add("Arbitrary_AcrossZero", -3, 10, NumberKind::Arbitrary);
        add("Arbitrary_AllNegative", -20, -8, NumberKind::Arbitrary);
        // Exactly n non-zero numbers: every puzzle is a rearrangement of them.
        add("Arbitrary_FewestCandidates", -1, n - 1, NumberKind::Arbitrary);
        add("Arbitrary_Full", kIntMin, kIntMax, NumberKind::Arbitrary);
        add("TotalZero_Default", 1, 12, NumberKind::TotalZero);
        // Zero is in the range but is no positive number, so exactly n candidates remain: 1, 2 and
        // 3 for a triangle.
        add("TotalZero_FewestCandidates", 0, n, NumberKind::TotalZero);
        add("TotalZero_LargestMaximum", 1, largestTotalZeroMaximum(n), NumberKind::TotalZero);
        // All positives lie close to the largest maximum, so the sums that the negatives must
        // balance come close to the 32-bit limit, which a wide range would seldom reach.
        add("TotalZero_NarrowAtLargestMaximum", largestTotalZeroMaximum(n) - tightWidth,
            largestTotalZeroMaximum(n), NumberKind::TotalZero);
    }
    return rows;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// row type.
void PrintTo(const AcceptedRow &row, std::ostream *out)
{
    *out << row.name;
}

class AcceptedSettingsTest : public ::testing::TestWithParam<AcceptedRow>
{
};

TEST_P(AcceptedSettingsTest, EveryWorksheetKeepsTheRulesOfItsKind)
{
    const GeneratorInput &input = GetParam().input;
    for (int seed = 0; seed < kSeeds; ++seed) {
        // Adds the seed to failures reported inside the check helpers, which know nothing of it.
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomSource random(seed);
        // Starting from marks shows whether vertices beyond the polygon were written: for a
        // triangle, vertex 3 and up must still carry theirs afterwards.
        ProblemSet set = markedSet();
        // An empty text means the settings are accepted. Asking first makes a wrongly refused row
        // fail with the message itself in the output, instead of an exception.
        ASSERT_EQ(generationProblem(input), QString());
        generateProblemSet(set, input, random);
        checkProblemSet(set, input);
        expectVerticesEqual(set, markedSet(), input.vertexCount);
        // Assertions in the helpers return only from the helpers, so the loop ends here after the
        // first failing seed instead of repeating similar failures for the rest.
        if (::testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Generator, AcceptedSettingsTest, ::testing::ValuesIn(acceptedRows()),
                         [](const auto &info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// Consecutive numbers.

class ConsecutiveTest : public ::testing::TestWithParam<int>
{
};

// Six possible starts for six puzzles: every start once, also when the runs are shuffled
// (where the start no longer stands on vertex 0).
TEST_P(ConsecutiveTest, TightestRangeUsesEachOfTheSixStartsOnce)
{
    const int n = GetParam();
    for (const Placement placement : {Placement::InOrder, Placement::Shuffled}) {
        // The tightest width again: for a triangle -3 to 4, for a hexagon -3 to 7, and in both
        // cases the starts -3 to 2.
        const GeneratorInput input{n, -3, -3 + n + 4, NumberKind::Consecutive, placement};
        for (int seed = 0; seed < 50; ++seed) {
            RandomSource random(seed);
            ProblemSet set;
            generateProblemSet(set, input, random);
            std::vector<std::int64_t> starts;
            for (const Puzzle &puzzle : set) {
                const std::vector<std::int64_t> values = valuesOf(puzzle, n);
                starts.push_back(*std::min_element(values.begin(), values.end()));
            }
            std::sort(starts.begin(), starts.end());
            // Comparing the sorted list in full shows both that no start is missing and that none
            // is used twice. The inner parentheses keep the macro from splitting the braces at
            // their commas.
            EXPECT_EQ(starts, (std::vector<std::int64_t>{-3, -2, -1, 0, 1, 2}))
                << (placement == Placement::InOrder ? "in order" : "shuffled") << ", seed " << seed;
        }
    }
}

TEST_P(ConsecutiveTest, ShuffledRunsComeOutOfOrder)
{
    const int n = GetParam();
    const GeneratorInput input{n, 1, 12, NumberKind::Consecutive, Placement::Shuffled};
    // Counts over 20 worksheets of six puzzles, 120 in all, and must pass 60. Triangles should
    // give about 102, since 23 of 27 draws break their order, so the bound leaves ample room for
    // chance.
    int outOfOrder = 0;
    for (int seed = 0; seed < 20; ++seed) {
        RandomSource random(seed);
        ProblemSet set;
        generateProblemSet(set, input, random);
        for (const Puzzle &puzzle : set) {
            const std::vector<std::int64_t> values = valuesOf(puzzle, n);
            outOfOrder += std::is_sorted(values.begin(), values.end()) ? 0 : 1;
        }
    }
    // At most 4 in 27 triangle runs keep their order; far fewer for larger polygons.
    EXPECT_GT(outOfOrder, 20 * kPuzzleCount / 2);
}

// The end of the range is exclusive: the tests run for 3, 4, 5 and 6 vertices.
INSTANTIATE_TEST_SUITE_P(Generator, ConsecutiveTest, ::testing::Range(3, 7),
                         [](const auto &info) { return polygonName(info.param); });

// The shuffle swaps each vertex with a partner drawn from all three, so of the 27 equally
// likely draws 4 give each of three orders and 5 each of the other three; an even
// (Fisher-Yates) shuffle would give every order 1 in 6.
TEST(ConsecutiveShuffleTest, TriangleOrdersFollowTheSwapWithAnyVertexOdds)
{
    const GeneratorInput input{3, 1, 1000, NumberKind::Consecutive, Placement::Shuffled};
    // Each key is an order with the run's start taken off, and each number is how many of the 27
    // draws lead to it: three times 4 and three times 5.
    const std::map<std::vector<std::int64_t>, int> drawsPerOrder{
        {{0, 1, 2}, 4}, {{2, 0, 1}, 4}, {{2, 1, 0}, 4},
        {{0, 2, 1}, 5}, {{1, 0, 2}, 5}, {{1, 2, 0}, 5},
    };
    std::map<std::vector<std::int64_t>, int> seen;
    // One source with a fixed seed feeds all the worksheets, so the measured shares are the same
    // on every run and the tolerance cannot fail now and then.
    RandomSource random(2024);
    constexpr int kWorksheets = 20000;
    for (int sheet = 0; sheet < kWorksheets; ++sheet) {
        ProblemSet set;
        generateProblemSet(set, input, random);
        for (const Puzzle &puzzle : set) {
            std::vector<std::int64_t> order = valuesOf(puzzle, 3);
            // Taking off the start makes runs from different places comparable: 41, 42, 40 becomes
            // 1, 2, 0.
            const std::int64_t start = *std::min_element(order.begin(), order.end());
            for (std::int64_t &value : order)
                value -= start;
            ++seen[order];
        }
    }
    constexpr double kPuzzles = double(kWorksheets) * kPuzzleCount;
    // An order that never turned up is added to the map with a count of 0 on lookup, and so fails
    // the comparison like any other wrong share.
    for (const auto &[order, draws] : drawsPerOrder) {
        // Six standard deviations, still well inside the 1/54 gap to an even shuffle.
        EXPECT_NEAR(seen[order] / kPuzzles, draws / 27.0, 0.006)
            << "order " << order[0] << order[1] << order[2];
    }
}

// ---------------------------------------------------------------------------------------
// Total-zero numbers.

class TotalZeroTest : public ::testing::TestWithParam<int>
{
};

// The number of negatives tells the variant: one for variant 0, two for 1, three for 2.
// Before the shuffle every variant keeps vertex 0 positive, so negatives on every vertex
// show that the puzzles are shuffled.
TEST_P(TotalZeroTest, EveryVariantTurnsUpOnShuffledVertices)
{
    const int n = GetParam();
    // The placement asks for drawing order, yet negatives are expected on every vertex: total-zero
    // puzzles must be shuffled whatever the placement says.
    const GeneratorInput input{n, 1, 12, NumberKind::TotalZero, Placement::InOrder};
    std::set<int> counts;
    std::set<int> negativeVertices;
    for (int seed = 0; seed < 30; ++seed) {
        RandomSource random(seed);
        ProblemSet set;
        generateProblemSet(set, input, random);
        for (const Puzzle &puzzle : set) {
            const std::vector<std::int64_t> values = valuesOf(puzzle, n);
            counts.insert(negativeCount(values));
            for (int j = 0; j < n; ++j) {
                if (values[j] < 0)
                    negativeVertices.insert(j);
            }
        }
    }
    const std::set<int> expectedCounts = n == 3 ? std::set<int>{1, 2} : std::set<int>{1, 2, 3};
    EXPECT_EQ(counts, expectedCounts);
    // Only vertices 0 to n - 1 can enter the set, so a size of n means each of them held a
    // negative at least once.
    EXPECT_EQ(negativeVertices.size(), static_cast<std::size_t>(n));
}

INSTANTIATE_TEST_SUITE_P(Generator, TotalZeroTest, ::testing::Range(3, 7),
                         [](const auto &info) { return polygonName(info.param); });

struct CarryRow
{
    std::vector<std::int64_t> before;
    std::vector<std::int64_t> after;
};

// Besides bringing the largest to the front, the pass decides which numbers land on
// vertices 1 and 2 and so become the hexagon's other two positives.
TEST(CarryLargestToFrontTest, LargestEndsInFrontAndTheRestShiftAsCarried)
{
    // The results are those of one pass that swaps the front with each larger number it meets. For
    // 3, 9, 1, 7, 12, 5 the 9 goes in front and 3 takes its place, then 12 goes in front and 9
    // takes its place: 12, 3, 1, 7, 9, 5. A plain swap with the largest would leave 9 on vertex 1
    // instead.
    const std::vector<CarryRow> rows{
        {{1, 2, 3, 4, 5, 6}, {6, 1, 2, 3, 4, 5}},
        {{6, 5, 4, 3, 2, 1}, {6, 5, 4, 3, 2, 1}},
        {{3, 9, 1, 7, 12, 5}, {12, 3, 1, 7, 9, 5}},
        {{4, 2, 8, 1, 3, 11}, {11, 2, 4, 1, 3, 8}},
        {{-5, 7, -2, 30, 0, 29}, {30, -5, -2, 7, 0, 29}},
    };
    for (const CarryRow &row : rows) {
        // The pass works in place, so it gets a copy and the row stays as written.
        std::vector<std::int64_t> values = row.before;
        detail::carryLargestToFront(values);
        EXPECT_EQ(values, row.after);
    }
}

// ---------------------------------------------------------------------------------------
// Reproducibility and what a generation leaves alone.

TEST(GeneratorTest, SameSeedGivesTheSameWorksheet)
{
    for (const NumberKind kind :
         {NumberKind::Consecutive, NumberKind::Arbitrary, NumberKind::TotalZero}) {
        const GeneratorInput input{6, 1, 40, kind, Placement::Shuffled};
        // Two separate sources are needed: a single one would have moved on after the first
        // worksheet.
        RandomSource first(7);
        RandomSource second(7);
        ProblemSet a;
        ProblemSet b;
        generateProblemSet(a, input, first);
        generateProblemSet(b, input, second);
        expectVerticesEqual(a, b, 0);
    }
}

// ---------------------------------------------------------------------------------------
// Settings that must be refused, with the set left as it was.

struct RefusedRow
{
    std::string name;
    GeneratorInput input;
    QString mustMention; // the field the teacher has to change, or the limit to keep to
};

void PrintTo(const RefusedRow &row, std::ostream *out)
{
    *out << row.name;
}

class RefusedSettingsTest : public ::testing::TestWithParam<RefusedRow>
{
};

TEST_P(RefusedSettingsTest, RefusesWithAMessageAndLeavesTheSetAlone)
{
    const RefusedRow &row = GetParam();
    // The same text is expected twice, here from the check alone and below in the exception, so
    // the two ways of refusing cannot drift apart.
    const QString problem = generationProblem(row.input);
    // Generating from settings that slip through could loop for ever; stop here instead.
    ASSERT_FALSE(problem.isEmpty());
    // Only the field or limit is looked for, so the rest of the message can be reworded without
    // touching the rows.
    EXPECT_TRUE(problem.contains(row.mustMention)) << problem.toStdString();

    ProblemSet set = markedSet();
    RandomSource random(1);
    try {
        generateProblemSet(set, row.input, random);
        // Reached only if nothing was thrown. It records the failure and leaves the test, so the
        // comparisons below are skipped.
        FAIL() << "generated a worksheet";
    } catch (const GenerationError &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), problem);
    }
    // Compares from vertex 0, so even a partly written puzzle is noticed.
    expectVerticesEqual(set, markedSet(), 0);
}

// Many rows sit just past a limit: a consecutive triangle on 1 to 7 has five starts for six
// puzzles, -1 to 1 has only two non-zero numbers, and each total-zero maximum is one above the
// largest accepted one. Changing a limit means changing these rows together with
// largestTotalZeroMaximum.
std::vector<RefusedRow> refusedRows()
{
    // The placement is the same throughout, as none of these refusals depends on it.
    const auto input = [](int n, std::int32_t min, std::int32_t max, NumberKind kind) {
        return GeneratorInput{n, min, max, kind, Placement::InOrder};
    };
    const QString minimum = QStringLiteral("最小値");
    const QString maximum = QStringLiteral("最大値");
    const QString polygon = QStringLiteral("多角形の種類は正三角形・正方形・正五角形・正六角形から選んでください");
    using enum NumberKind;
    return {
        {"TwoVertices", input(2, 1, 12, Consecutive), polygon},
        {"SevenVertices", input(7, 1, 20, Arbitrary), polygon},
        {"UnknownNumberKind", input(3, 1, 12, static_cast<NumberKind>(3)),
         QStringLiteral("数の種類が正しくありません。数の種類は「連続した数」「任意の数」「合計が０になる数」から選んでください")},
        {"MinimumAboveMaximum", input(3, 12, 1, Arbitrary), minimum},
        {"ConsecutiveTriangleFiveStarts", input(3, 1, 7, Consecutive), maximum},
        {"ConsecutiveHexagonFiveStarts", input(6, -3, 6, Consecutive), maximum},
        {"ConsecutiveNearTop", input(3, kIntMax - 5, kIntMax, Consecutive), maximum},
        {"ConsecutiveSingleValue", input(4, kIntMin, kIntMin, Consecutive), maximum},
        {"ArbitraryTwoNonZeroAroundZero", input(3, -1, 1, Arbitrary), maximum},
        {"ArbitraryHexagonFiveValues", input(6, 5, 9, Arbitrary), maximum},
        {"TotalZeroNegativeMinimum", input(3, -5, 20, TotalZero), minimum},
        {"TotalZeroMostNegativeMinimum", input(6, kIntMin, kIntMax, TotalZero), minimum},
        {"TotalZeroTwoPositives", input(3, 0, 2, TotalZero), maximum},
        {"TotalZeroTriangleSumTooLarge", input(3, 1, 1073741825, TotalZero),
         QStringLiteral("1073741824")},
        {"TotalZeroSquareSumTooLarge", input(4, 1, 715827884, TotalZero),
         QStringLiteral("715827883")},
        {"TotalZeroPentagonSumTooLarge", input(5, 1, 536870914, TotalZero),
         QStringLiteral("536870913")},
        {"TotalZeroHexagonSumTooLarge", input(6, 1, 429496732, TotalZero),
         QStringLiteral("429496731")},
        {"TotalZeroLargestRange", input(3, 0, kIntMax, TotalZero), maximum},
    };
}

INSTANTIATE_TEST_SUITE_P(Generator, RefusedSettingsTest, ::testing::ValuesIn(refusedRows()),
                         [](const auto &info) { return info.param.name; });

} // namespace
} // namespace zanomi
