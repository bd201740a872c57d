// Time to fill one worksheet's six puzzles, per kind of numbers, for the default range and
// for the narrowest range the settings window lets through (where redraws are most likely).
#include <benchmark/benchmark.h>

#include "generator.h"

namespace {

using zanomi::GeneratorInput;
using zanomi::NumberKind;
using zanomi::Placement;

// Arguments: number kind, vertex count, range width (max - min), placement.
void generateWorksheet(benchmark::State &state)
{
    const auto kind = static_cast<NumberKind>(state.range(0));
    const int vertexCount = static_cast<int>(state.range(1));
    const auto width = static_cast<std::int32_t>(state.range(2));
    const auto placement = static_cast<Placement>(state.range(3));
    const GeneratorInput input{vertexCount, 1, 1 + width, kind, placement};

    zanomi::RandomSource random(12345);
    zanomi::ProblemSet set;
    for (auto _ : state) {
        zanomi::generateProblemSet(set, input, random);
        benchmark::DoNotOptimize(set);
    }
    state.SetItemsProcessed(state.iterations() * zanomi::kPuzzleCount);
}

void worksheetCases(benchmark::internal::Benchmark *bench)
{
    bench->ArgNames({"kind", "vertices", "width", "inOrder"});
    for (const int kind : {0, 1, 2}) {
        for (const int vertexCount : {3, 6}) {
            const int tightestWidth = vertexCount + 4;
            for (const int width : {11, tightestWidth}) {
                if (kind == 0) {
                    bench->Args({kind, vertexCount, width, 1});
                    bench->Args({kind, vertexCount, width, 0});
                } else {
                    bench->Args({kind, vertexCount, width, 0});
                }
            }
        }
    }
}

BENCHMARK(generateWorksheet)->Apply(worksheetCases);

} // namespace

BENCHMARK_MAIN();
