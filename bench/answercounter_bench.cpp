// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Time to count the answers of one puzzle, for each operation, polygon and kind of numbers,
// on the default range and on wide ones (ten-digit products, the whole 32-bit range for
// sums). The puzzles come from the generator; each iteration counts one of them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "generator/answercounter.h"
#include "generator/generator.h"

namespace {

using namespace zanomi;

// Generation and edge calculation happen before the timed loop, so only countAnswers is measured.
// Google Benchmark may call this function several times while it settles the iteration count; the
// fixed seed gives each call the same puzzles.
void countOne(benchmark::State &state, GeneratorInput input)
{
    RandomSource random(2026);
    ProblemSet set{};
    std::vector<Answer> edges;
    for (int round = 0; round < 50; ++round) {
        generateProblemSet(set, input, random);
        for (const Puzzle &puzzle : set) {
            std::array<std::int64_t, kMaxVertexCount> values{};
            // Only the first vertexCount entries are filled; a triangle leaves the rest at the
            // zero they were initialised to.
            for (int k = 0; k < input.vertexCount; ++k)
                values[k] = puzzle.vertices[k].value;
            edges.push_back(edgeValues(input.operation, input.vertexCount, values));
        }
    }
    const AnswerRules rules = answerRulesFor(input.operation, input);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(countAnswers(rules, edges[next]));
        // Wraps round the prepared puzzles, so the iteration count may exceed their number. The
        // list must not be empty, or the remainder would divide by zero.
        next = (next + 1) % edges.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void registerCounts()
{
    const char *kindNames[] = {"consecutive", "arbitrary", "totalZero"};
    const char *polygonNames[] = {"triangle", "square", "pentagon", "hexagon"};
    // The numbers are cast to Operation and NumberKind below, so the name tables must stay in the
    // order of those values.
    for (const int operation : {0, 1}) {
        for (int n = 3; n <= 6; ++n) {
            for (int kind = 0; kind < 3; ++kind) {
                struct Range
                {
                    const char *name;
                    std::int32_t lo, hi;
                };
                // The operation is tested first, so products take 1000-99999 for all three kinds.
                // 99999 × 99999 = 9999800001 has ten digits and needs 64 bits. The lowest int is
                // written as a subtraction because 2147483648 alone does not fit in an int.
                const Range wide = operation == 1 ? Range{"1000-99999", 1000, 99999}
                                 : kind == 2      ? Range{"0-400000000", 0, 400000000}
                                                  : Range{"int32", -2147483647 - 1, 2147483647};
                for (const Range &range : {Range{"1-12", 1, 12}, wide}) {
                    GeneratorInput input{n, range.lo, range.hi, NumberKind(kind), Placement::Shuffled};
                    input.operation = Operation(operation);
                    // Polygon names start at three corners, hence n - 3: operation 1, n = 4, kind
                    // 1 and the first range give "countAnswers/products/square/arbitrary/1-12".
                    const std::string name = std::string("countAnswers/") + (operation ? "products/" : "sums/")
                        + polygonNames[n - 3] + "/" + kindNames[kind] + "/" + range.name;
                    benchmark::RegisterBenchmark(name.c_str(), countOne, input);
                }
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    registerCounts();
    // Initialize takes the flags it knows out of argv; whatever remains is reported as
    // unrecognised and ends the run before anything is timed.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
