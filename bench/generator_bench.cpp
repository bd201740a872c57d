// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Time to fill one worksheet's six puzzles, per kind of numbers, for the default range and
// for the narrowest range the settings window lets through (where redraws are most likely).
#include <benchmark/benchmark.h>

#include <string>

#include "generator/generator.h"

namespace {

using zanomi::GeneratorInput;
using zanomi::NumberKind;
using zanomi::Placement;

// The random source is seeded once per call and carries on between iterations, so the time
// averages over many different worksheets, yet each call starts the same sequence again.
void generateWorksheet(benchmark::State &state, const GeneratorInput &input)
{
    zanomi::RandomSource random(12345);
    zanomi::ProblemSet set;
    for (auto _ : state) {
        zanomi::generateProblemSet(set, input, random);
        // Makes the filled set count as used, so the compiler cannot drop the work that produced
        // it.
        benchmark::DoNotOptimize(set);
    }
    // One iteration fills a whole worksheet; multiplying by the puzzles in it makes the reported
    // rate puzzles per second.
    state.SetItemsProcessed(state.iterations() * zanomi::kPuzzleCount);
}

struct KindCase
{
    const char *name;
    NumberKind kind;
    Placement placement;
};

void registerWorksheets()
{
    // Only consecutive numbers are timed with both placements; the other two kinds run shuffled
    // only.
    const KindCase kinds[] = {
        {"consecutiveInOrder", NumberKind::Consecutive, Placement::InOrder},
        {"consecutiveShuffled", NumberKind::Consecutive, Placement::Shuffled},
        {"arbitrary", NumberKind::Arbitrary, Placement::Shuffled},
        {"totalZero", NumberKind::TotalZero, Placement::Shuffled},
    };
    for (const KindCase &kind : kinds) {
        for (const int vertexCount : {3, 6}) {
            const std::string polygon = vertexCount == 3 ? "triangle" : "hexagon";
            const GeneratorInput defaultRange{vertexCount, 1, 12, kind.kind, kind.placement};
            // The upper end grows with the polygon: 1 + 3 + 4 = 8 for a triangle, 1 + 6 + 4 = 11
            // for a hexagon, so both stay below the default 12.
            const GeneratorInput tightestRange{vertexCount, 1, 1 + vertexCount + 4, kind.kind,
                                               kind.placement};
            // The joined name is a temporary that lives until the end of this statement, which
            // keeps the c_str() pointer valid throughout the call.
            benchmark::RegisterBenchmark(
                ("generateProblemSet/" + std::string(kind.name) + "/" + polygon + "/1-12").c_str(),
                generateWorksheet, defaultRange);
            benchmark::RegisterBenchmark(
                ("generateProblemSet/" + std::string(kind.name) + "/" + polygon + "/tightest")
                    .c_str(),
                generateWorksheet, tightestRange);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Registration has to come before RunSpecifiedBenchmarks, which runs only what is registered
    // by then.
    registerWorksheets();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
