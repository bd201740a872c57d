// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/generator.h"

#include "generator/answercounter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <utility>

#include <QStringList>

namespace zanomi {

namespace {

// A puzzle's numbers while it is being made. 64 bits hold every range size and every sum of
// drawn numbers; the checks up front make sure the results fit back into 32 bits.
using Values = std::array<std::int64_t, kMaxVertexCount>;

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// U(n) as a signed number; every bound handed in is at least 1 (see the reasoning at each
// call).
std::int64_t draw(RandomSource &random, std::int64_t n)
{
    Q_ASSERT(n >= 1);
    return static_cast<std::int64_t>(random.draw(static_cast<std::uint64_t>(n)));
}

std::int64_t rangeSize(const GeneratorInput &input)
{
    return std::int64_t{input.maxValue} - input.minValue + 1;
}

std::int64_t nonZeroCandidates(const GeneratorInput &input)
{
    const bool holdsZero = input.minValue <= 0 && input.maxValue >= 0;
    return rangeSize(input) - (holdsZero ? 1 : 0);
}

std::int64_t consecutiveStarts(const GeneratorInput &input)
{
    return rangeSize(input) - input.vertexCount + 1;
}

// The most negative total-zero number is the negated sum of the vertexCount-1 largest
// drawn numbers, max + (max-1) + ... ; this is the largest maximum for which that sum still
// fits in 32 bits, and so the refusal never touches a range that would have worked.
std::int64_t largestTotalZeroMaximum(int vertexCount)
{
    const std::int64_t addends = vertexCount - 1;
    const std::int64_t stepsBelowMax = addends * (addends - 1) / 2;
    return (kInt32Max + stepsBelowMax) / addends;
}

void shuffle(Values &values, int vertexCount, RandomSource &random)
{
    // The partner is drawn from all vertices every time, not only from those not yet
    // visited: the worksheets are meant to come out of exactly this shuffle, uneven odds
    // included.
    for (int p = 0; p < vertexCount; ++p)
        std::swap(values[p], values[draw(random, vertexCount)]);
}

// The number a consecutive puzzle's run starts from: its smallest, wherever a shuffle has put
// it.
std::int64_t runStart(const Puzzle &puzzle, int vertexCount)
{
    const auto values = std::span(puzzle.vertices).first(std::size_t(vertexCount));
    return std::min_element(values.begin(), values.end(), [](const Vertex &a, const Vertex &b) {
               return a.value < b.value;
           })->value;
}

// A start is drawn again while an earlier puzzle of the worksheet runs from it, so the six
// puzzles hold six different runs, shuffled or not. (Looking at the number on an earlier
// puzzle's vertex 0 instead would let a shuffled run through twice: the shuffle moves its
// start away from vertex 0.) There are at least six starts (checked up front) and at most
// five earlier puzzles, so each draw hits a free start with probability at least 1/6 and the
// loop ends after six draws on average.
Values consecutiveRun(const ProblemSet &set, int puzzle, const GeneratorInput &input,
                      RandomSource &random)
{
    const auto takenByEarlierPuzzle = [&](std::int64_t start) {
        return std::any_of(set.begin(), set.begin() + puzzle, [&](const Puzzle &earlier) {
            return runStart(earlier, input.vertexCount) == start;
        });
    };

    std::int64_t start = 0;
    do {
        start = input.minValue + draw(random, consecutiveStarts(input));
    } while (takenByEarlierPuzzle(start));

    Values values{};
    for (int j = 0; j < input.vertexCount; ++j)
        values[j] = start + j;
    if (input.placement == Placement::Shuffled)
        shuffle(values, input.vertexCount, random);
    return values;
}

// At least vertexCount non-zero numbers lie in the range (checked up front), so while a
// vertex is still empty at least one acceptable number remains among the range's
// rangeSize <= candidates + 1 numbers: each draw succeeds with probability at least
// 1 / (vertexCount + 1), and the loop ends.
Values distinctDraw(const GeneratorInput &input, RandomSource &random)
{
    Values values{};
    for (int j = 0; j < input.vertexCount; ++j) {
        const auto usedBefore = [&](std::int64_t candidate) {
            return std::find(values.begin(), values.begin() + j, candidate) != values.begin() + j;
        };
        std::int64_t candidate = 0;
        do {
            candidate = input.minValue + draw(random, rangeSize(input));
        } while (candidate == 0 || usedBefore(candidate));
        values[j] = candidate;
    }
    return values;
}

// The total-zero variants. Each takes different positive numbers (min >= 0, 0 is never
// drawn) in the first vertices and turns some of them into negative ones so that all add up
// to 0. The largest of n such numbers is at least n and any sum of two is at least 3; that
// keeps every bound below at 1 or more and every derived number negative, never 0.
using TotalZeroVariant = void (*)(Values &x, RandomSource &random);

// The last vertex takes minus the sum of all the others.
template<int VertexCount>
void lastValueBalances(Values &x, RandomSource & /*random*/)
{
    std::int64_t sum = 0;
    for (int j = 0; j + 1 < VertexCount; ++j)
        sum += x[j];
    x[VertexCount - 1] = -sum;
}

// Vertices from and from+1 take two negative numbers that add up to -sum.
void splitInTwo(Values &x, int from, std::int64_t sum, RandomSource &random)
{
    const std::int64_t first = 1 + draw(random, sum - 1);
    x[from] = -first;
    x[from + 1] = -(sum - first);
}

// Vertices from .. from+2 take three negative numbers that add up to -sum, the first at most
// half of sum and the second at most half of what is left.
void splitInThree(Values &x, int from, std::int64_t sum, RandomSource &random)
{
    const std::int64_t first = 1 + draw(random, sum / 2);
    const std::int64_t second = 1 + draw(random, (sum - first) / 2);
    x[from] = -first;
    x[from + 1] = -second;
    x[from + 2] = -(sum - first - second);
}

std::int64_t largestOfFirst(const Values &x, int count)
{
    return *std::max_element(x.begin(), x.begin() + count);
}

// Triangle: the largest drawn number stays, split in two for the other vertices.
void triangleLargestSplitInTwo(Values &x, RandomSource &random)
{
    x[0] = largestOfFirst(x, 3);
    splitInTwo(x, 1, x[0], random);
}

// Square: the first two numbers' sum, split in two for the last two vertices.
void squarePairSplitInTwo(Values &x, RandomSource &random)
{
    splitInTwo(x, 2, x[0] + x[1], random);
}

// Square: the largest drawn number stays, split in three for the other vertices (the first
// part at most half of it, the second anything that leaves the third at least 1).
void squareLargestSplitInThree(Values &x, RandomSource &random)
{
    const std::int64_t largest = largestOfFirst(x, 4);
    const std::int64_t first = 1 + draw(random, largest / 2);
    const std::int64_t second = 1 + draw(random, largest - first - 1);
    x[0] = largest;
    x[1] = -first;
    x[2] = -second;
    x[3] = -(largest - first - second);
}

// Pentagon: the first three numbers' sum, split in two for the last two vertices.
void pentagonThreeSplitInTwo(Values &x, RandomSource &random)
{
    splitInTwo(x, 3, x[0] + x[1] + x[2], random);
}

// Pentagon: the first two numbers' sum, split in three for the last three vertices.
void pentagonPairSplitInThree(Values &x, RandomSource &random)
{
    splitInThree(x, 2, x[0] + x[1], random);
}

// Hexagon: two pairs' sums become the negatives at vertices 2 and 5, kept apart. Pairing the
// other way cannot tie as well: both ties together would need x[1] == x[3], and drawn
// numbers differ.
void hexagonTwoPairSums(Values &x, RandomSource & /*random*/)
{
    const std::int64_t first = x[0] + x[1];
    const std::int64_t second = x[3] + x[4];
    if (first != second) {
        x[2] = -first;
        x[5] = -second;
    } else {
        x[2] = -(x[0] + x[3]);
        x[5] = -(x[1] + x[4]);
    }
}

// Hexagon: the largest number is carried to the front first, then the first three numbers'
// sum is split in three for the last three vertices.
void hexagonCarryThenThreeSplitInThree(Values &x, RandomSource &random)
{
    detail::carryLargestToFront(std::span(x.data(), 6));
    splitInThree(x, 3, x[0] + x[1] + x[2], random);
}

constexpr std::array<TotalZeroVariant, 2> kTriangleVariants{
    lastValueBalances<3>, triangleLargestSplitInTwo};
constexpr std::array<TotalZeroVariant, 3> kSquareVariants{
    lastValueBalances<4>, squarePairSplitInTwo, squareLargestSplitInThree};
constexpr std::array<TotalZeroVariant, 3> kPentagonVariants{
    lastValueBalances<5>, pentagonThreeSplitInTwo, pentagonPairSplitInThree};
constexpr std::array<TotalZeroVariant, 3> kHexagonVariants{
    lastValueBalances<6>, hexagonTwoPairSums, hexagonCarryThenThreeSplitInThree};

std::span<const TotalZeroVariant> totalZeroVariants(int vertexCount)
{
    switch (vertexCount) {
    case 3: return kTriangleVariants;
    case 4: return kSquareVariants;
    case 5: return kPentagonVariants;
    case 6: return kHexagonVariants;
    default: return {};
    }
}

// One variant is drawn with equal odds among those of the polygon, then applied.
void applyTotalZeroVariant(Values &x, int vertexCount, RandomSource &random)
{
    const std::span<const TotalZeroVariant> variants = totalZeroVariants(vertexCount);
    Q_ASSERT(!variants.empty());
    if (variants.empty())
        return;
    const TotalZeroVariant variant =
        variants[static_cast<std::size_t>(draw(random, static_cast<std::int64_t>(variants.size())))];
    variant(x, random);
}

bool repeatsAValue(const Values &values, int vertexCount)
{
    vertexCount = std::clamp(vertexCount, 0, kMaxVertexCount);
    Values sorted = values;
    std::sort(sorted.begin(), sorted.begin() + vertexCount);
    return std::adjacent_find(sorted.begin(), sorted.begin() + vertexCount) != sorted.begin() + vertexCount;
}

// Some variants can make two negative numbers equal, which the question's "１回ずつ" forbids;
// such a puzzle is drawn afresh. "The last value balances" never repeats a number (one
// negative, the rest different positive ones) and is chosen with odds of at least a third,
// so the loop ends.
Values totalZeroPuzzle(const GeneratorInput &input, RandomSource &random)
{
    Values values{};
    do {
        values = distinctDraw(input, random);
        applyTotalZeroVariant(values, input.vertexCount, random);
    } while (repeatsAValue(values, input.vertexCount));
    shuffle(values, input.vertexCount, random);
    return values;
}

// The captions of every item of a choice, each in the brackets given.
template <typename Choice>
QString everyCaption(const QString &open, const QString &close, const QString &between)
{
    QStringList captions;
    for (const QString &caption : choiceCaptions<Choice>())
        captions << open + caption + close;
    return captions.join(between);
}

QString polygonName(int vertexCount)
{
    return captionText(PolygonKind(std::clamp(vertexCount, kMinVertexCount, kMaxVertexCount) - kMinVertexCount));
}

// Sums on a polygon with an even number of corners, the run laid round in order: adding 1 to
// every other vertex and taking 1 from the rest always gives a second run with the same edges.
bool neverSingleAnswer(const GeneratorInput &input)
{
    return input.singleAnswer && input.hint == Hint::None && input.operation == Operation::Addition
        && input.vertexCount % 2 == 0
        && input.kind == NumberKind::Consecutive && input.placement == Placement::InOrder;
}

bool acceptable(const Puzzle &puzzle, const GeneratorInput &input)
{
    if (!input.singleAnswer || !puzzle.otherAnswer)
        return true;
    return input.hint == Hint::OneVertex && puzzle.fixingHints != 0;
}

} // namespace

GenerationError::GenerationError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString generationProblem(const GeneratorInput &input)
{
    const int n = input.vertexCount;
    if (!isVertexCount(n)) {
        return QStringLiteral("多角形の頂点の数が%1になっていて、問題を作れません。%2は%3から選んでください")
            .arg(n)
            .arg(settingTitle<PolygonKind>(), everyCaption<PolygonKind>({}, {}, QStringLiteral("・")));
    }
    if (input.kind != NumberKind::Consecutive && input.kind != NumberKind::Arbitrary
        && input.kind != NumberKind::TotalZero) {
        const QString title = settingTitle<NumberKind>();
        return QStringLiteral("%1が正しくありません。%1は%2から選んでください")
            .arg(title, everyCaption<NumberKind>(QStringLiteral("「"), QStringLiteral("」"), {}));
    }
    if (input.minValue > input.maxValue) {
        return QStringLiteral("最小値が最大値より大きいため、問題を作れません。"
                              "最小値を最大値以下にしてください");
    }
    if (input.kind == NumberKind::TotalZero && input.minValue < 0) {
        return QStringLiteral("合計が０になる数では、最小値に負の数は使えません。"
                              "最小値を0以上にしてください");
    }
    if (input.kind == NumberKind::Consecutive) {
        // Six puzzles need six different starts.
        if (std::int64_t{input.maxValue} - input.minValue < smallestRangeWidth(n)) {
            return QStringLiteral("最小値と最大値の差が小さすぎて、問題を作れません。"
                                  "連続した%1つの数で%2問を作るには、最大値を最小値より%3以上大きくしてください")
                .arg(n)
                .arg(kPuzzleCount)
                .arg(smallestRangeWidth(n));
        }
    } else if (nonZeroCandidates(input) < n) {
        return QStringLiteral("最小値と最大値の差が小さすぎて、問題を作れません。"
                              "最小値から最大値までに、0以外の数が%1つ以上必要です。"
                              "最大値を大きくするか、最小値を小さくしてください")
            .arg(n);
    }
    if (input.kind == NumberKind::TotalZero && input.maxValue > largestTotalZeroMaximum(n)) {
        return QStringLiteral("最大値が大きすぎて、合計が０になる数を作れません。"
                              "最大値を%1以下にしてください")
            .arg(largestTotalZeroMaximum(n));
    }
    if (neverSingleAnswer(input)) {
        return QStringLiteral("%1・%2・%3を順に並べた問題には、どれにも別の答えがあり、"
                              "答えが１つに決まる問題を作れません。"
                              "ヒントを付ける（--hint）と、ヒントの頂点で答えが１つに決まる問題を作ります")
            .arg(polygonName(n), captionText(Operation::Addition), captionText(NumberKind::Consecutive));
    }
    return {};
}

void generateProblemSet(ProblemSet &set, const GeneratorInput &input, RandomSource &random)
{
    if (const QString problem = generationProblem(input); !problem.isEmpty())
        throw GenerationError(problem);

    // Made aside, so that a single-answer generation that gives up leaves the set as it was.
    ProblemSet made = set;
    for (int k = 0; k < kPuzzleCount; ++k) {
        Puzzle &puzzle = made[k];
        for (int attempt = 1;; ++attempt) {
            Values values{};
            switch (input.kind) {
            case NumberKind::Consecutive:
                values = consecutiveRun(made, k, input, random);
                break;
            case NumberKind::Arbitrary:
                values = distinctDraw(input, random);
                break;
            case NumberKind::TotalZero:
                values = totalZeroPuzzle(input, random);
                break;
            }
            for (int j = 0; j < input.vertexCount; ++j) {
                Q_ASSERT(values[j] >= std::numeric_limits<std::int32_t>::min() && values[j] <= kInt32Max);
                const auto value = static_cast<std::int32_t>(values[j]);
                puzzle.vertices[j].value = value;
                puzzle.vertices[j].text = QString::number(value);
            }
            assessAnswers(puzzle, input);
            if (acceptable(puzzle, input))
                break;
            if (attempt >= kSingleAnswerAttempts) {
                throw GenerationError(
                    input.hint == Hint::OneVertex
                        ? QStringLiteral("答えが１つに決まる問題を%1回作り直しても作れませんでした。"
                                         "最小値と最大値を変えてください")
                              .arg(kSingleAnswerAttempts)
                        : QStringLiteral("答えが１つに決まる問題を%1回作り直しても作れませんでした。"
                                         "ヒントを付ける（--hint）か、最小値と最大値を変えてください")
                              .arg(kSingleAnswerAttempts));
            }
        }
    }
    set = std::move(made);
}

void assessAnswers(Puzzle &puzzle, const GeneratorInput &input)
{
    const int n = input.vertexCount;
    std::array<std::int64_t, kMaxVertexCount> values{};
    for (int k = 0; k < n; ++k)
        values[k] = puzzle.vertices[k].value;
    AnswerRules rules = answerRulesFor(input.operation, input);
    const Answer edges = edgeValues(input.operation, n, values);
    const std::uint8_t all = std::uint8_t((1u << n) - 1);
    puzzle.otherAnswer = countAnswers(rules, edges).count > 1;
    if (!puzzle.otherAnswer) {
        puzzle.fixingHints = all;
        return;
    }
    puzzle.fixingHints = 0;
    for (int k = 0; k < n; ++k) {
        rules.hint = HintVertex{k, values[k]};
        if (countAnswers(rules, edges).count == 1)
            puzzle.fixingHints |= std::uint8_t(1u << k);
    }
}

namespace detail {

void carryLargestToFront(std::span<std::int64_t> values)
{
    if (values.empty())
        return;
    std::int64_t carried = values[0];
    for (std::size_t k = 1; k < values.size(); ++k) {
        if (carried < values[k])
            std::swap(carried, values[k]);
    }
    values[0] = carried;
}

} // namespace detail

} // namespace zanomi
