// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The problem generator on every range the settings rules accept, and on the typed range as
// it stands before any repair. Input: the selections (polygon, number kind, placement) and
// the two typed texts, see fuzzinput.h; the random source is seeded from the whole input.
//
// For each range the generator either refuses it up front, with a message and the problem
// set untouched, or ends with six puzzles that keep the properties of their number kind:
//   consecutive  a run of consecutive numbers within the range, in drawing order when
//                placement is "あり"; no puzzle's start equals vertex 0 of an earlier one
//   arbitrary    different non-zero numbers within the range, each text its value's decimal
//   total-zero   numbers that add up to 0, none 0 and none twice, the positive ones within
//                the range, one to three negative ones (one or two for a triangle)
// and each puzzle's mark of another answer agrees with a fresh count of its answers (sums or
// products, chosen from the input).
// Vertices beyond the polygon's corners keep what they held.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <numeric>
#include <vector>

#include "generator/answercounter.h"
#include "fuzzinput.h"
#include "generator/generator.h"
#include "rules/numberconversion.h"
#include "generator/randomsource.h"
#include "rules/settingsrules.h"
#include "rules/usererror.h"

namespace {

using namespace zanomi;
using zanomi::fuzz::fail;

ProblemSet markedSet()
{
    ProblemSet set;
    for (int k = 0; k < kPuzzleCount; ++k) {
        for (int j = 0; j < kMaxVertexCount; ++j) {
            set[k].vertices[j].value = 7000 + 10 * k + j;
            set[k].vertices[j].text = QStringLiteral("mark");
        }
    }
    return set;
}

bool sameSet(const ProblemSet &a, const ProblemSet &b, int fromVertex)
{
    for (int k = 0; k < kPuzzleCount; ++k) {
        for (int j = fromVertex; j < kMaxVertexCount; ++j) {
            if (a[k].vertices[j].value != b[k].vertices[j].value
                || a[k].vertices[j].text != b[k].vertices[j].text)
                return false;
        }
    }
    return true;
}

QString describe(const GeneratorInput &input, const ProblemSet &set)
{
    QString text = QStringLiteral("corners %1, range %2..%3, kind %4, placement %5:")
                       .arg(input.vertexCount)
                       .arg(input.minValue)
                       .arg(input.maxValue)
                       .arg(int(input.kind))
                       .arg(int(input.placement));
    for (const Puzzle &puzzle : set) {
        text += QStringLiteral(" [");
        for (int j = 0; j < input.vertexCount; ++j)
            text += (j ? QStringLiteral(",") : QString()) + puzzle.vertices[j].text;
        text += u']';
    }
    return text;
}

void checkPuzzles(const GeneratorInput &input, const ProblemSet &set)
{
    const int n = input.vertexCount;
    const std::int64_t lo = input.minValue;
    const std::int64_t hi = input.maxValue;
    for (int k = 0; k < kPuzzleCount; ++k) {
        std::vector<std::int64_t> values;
        for (int j = 0; j < n; ++j) {
            const Vertex &vertex = set[k].vertices[j];
            if (vertex.text != QString::number(vertex.value))
                fail("a vertex text is not its value in decimal", describe(input, set));
            values.push_back(vertex.value);
        }
        std::vector<std::int64_t> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        // The answer sheet's mark agrees with a fresh count of the puzzle's answers.
        {
            const Answer edges = edgeValues(input.operation, n, values);
            const AnswerCount counted = countAnswers(answerRulesFor(input.operation, input), edges);
            if (counted.count < 1 || set[k].otherAnswer != (counted.count > 1))
                fail("the mark of another answer disagrees with the count", describe(input, set));
        }
        switch (input.kind) {
        case NumberKind::Consecutive: {
            for (int j = 1; j < n; ++j) {
                if (sorted[j] != sorted[0] + j)
                    fail("a consecutive puzzle is no run", describe(input, set));
            }
            if (sorted.front() < lo || sorted.back() > hi)
                fail("a run leaves the range", describe(input, set));
            if (input.placement == Placement::InOrder && values != sorted)
                fail("a run in order is not in drawing order", describe(input, set));
            for (int earlier = 0; earlier < k; ++earlier) {
                std::int64_t earlierStart = set[earlier].vertices[0].value;
                for (int j = 1; j < n; ++j)
                    earlierStart = std::min<std::int64_t>(earlierStart, set[earlier].vertices[j].value);
                if (earlierStart == sorted.front())
                    fail("two puzzles of a sheet hold the same run", describe(input, set));
            }
            break;
        }
        case NumberKind::Arbitrary:
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                fail("arbitrary numbers repeat within a puzzle", describe(input, set));
            if (std::find(sorted.begin(), sorted.end(), 0) != sorted.end())
                fail("an arbitrary number is 0", describe(input, set));
            if (sorted.front() < lo || sorted.back() > hi)
                fail("an arbitrary number leaves the range", describe(input, set));
            break;
        case NumberKind::TotalZero: {
            if (std::accumulate(values.begin(), values.end(), std::int64_t{0}) != 0)
                fail("a total-zero puzzle does not add up to 0", describe(input, set));
            const auto negatives = std::count_if(values.begin(), values.end(),
                                                 [](std::int64_t v) { return v < 0; });
            if (negatives < 1 || negatives > (n == 3 ? 2 : 3))
                fail("a total-zero puzzle has the wrong number of negatives", describe(input, set));
            // The question says "１回ずつ": no number twice.
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                fail("a total-zero puzzle uses a number twice", describe(input, set));
            for (const std::int64_t v : values) {
                if (v == 0)
                    fail("a total-zero number is 0", describe(input, set));
                if (v > 0 && (v < lo || v > hi))
                    fail("a positive total-zero number leaves the range", describe(input, set));
            }
            break;
        }
        }
    }
}

// One generation on one range: refused cleanly or sound.
void generateOn(const GeneratorInput &input, RandomSource &random)
{
    const ProblemSet marked = markedSet();
    ProblemSet set = marked;
    const QString problem = generationProblem(input);
    try {
        generateProblemSet(set, input, random);
    } catch (const GenerationError &error) {
        if (problem.isEmpty() || QString::fromUtf8(error.what()) != problem)
            fail("the generator refused with another message than it announced", QString::fromUtf8(error.what()));
        if (!sameSet(set, marked, 0))
            fail("a refused generation touched the problem set");
        return;
    } catch (const std::exception &error) {
        fail("the generator threw an error of no kind the program reports", QString::fromUtf8(error.what()));
    }
    if (!problem.isEmpty())
        fail("the generator made puzzles from a range it calls unsound", problem);
    if (!sameSet(set, marked, input.vertexCount))
        fail("vertices beyond the corners were overwritten", describe(input, set));
    checkPuzzles(input, set);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fuzz::SettingsInput typed = fuzz::parseSettingsInput(data, size, 3);
    const int polygon = typed.selections[0];
    const int kind = typed.selections[1];
    const int placement = typed.selections[2];
    if (polygon < 0 || polygon >= kPolygonKindCount || kind < 0 || kind >= kChoiceCount<NumberKind>
        || placement < 0 || placement >= kChoiceCount<Placement>)
        return -1; // the radio groups offer nothing else: not worth keeping in the corpus
    const PolygonKind polygonKind = choiceAt<PolygonKind>(polygon);
    const NumberKind numberKind = choiceAt<NumberKind>(kind);
    const Placement allowed = allowedPlacement(numberKind, choiceAt<Placement>(placement));

    RandomSource random(fuzz::inputSeed(data, size));
    GeneratorInput input;
    input.vertexCount = vertexCountOf(polygonKind);
    input.kind = numberKind;
    input.placement = allowed;
    input.operation = Operation(fuzz::inputSeed(data, size) & 1);

    // The range as typed, before the rules had their say: the generator's own checks must
    // hold on their own.
    const auto typedMin = tryToInt32(typed.minText);
    const auto typedMax = tryToInt32(typed.maxText);
    if (typedMin && typedMax) {
        input.minValue = *typedMin;
        input.maxValue = *typedMax;
        generateOn(input, random);
    }

    // The range after the repair the settings window makes on leaving a field, read as the
    // preview button reads it.
    try {
        const SettledQuestion settled =
            settleQuestion(Operation::Addition, polygonKind, numberKind, {typed.minText, typed.maxText});
        const Operation operation = input.operation;
        input = generatorInputFor(polygonKind, settled.range.minText, settled.range.maxText, numberKind, allowed);
        input.operation = operation;
    } catch (const ConversionError &) {
        return 0;
    } catch (const UserError &) {
        return 0;
    }
    generateOn(input, random);
    return 0;
}
