// The Heavy drive model alone: one stereo frame through two models, as the
// Build tone stage runs them. Reports frames per second.
#include "dsp/DriveCore.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

void runModels (benchmark::State& state, double sampleRate)
{
    auto left = std::make_unique<ostrawen::drive::Core>();
    auto right = std::make_unique<ostrawen::drive::Core>();
    left->prepare (sampleRate);
    right->prepare (sampleRate);

    unsigned seed = 1;
    double y0 = 0.0, y1 = 0.0;
    for (auto _ : state)
    {
        seed = seed * 1664525u + 1013904223u;
        const double x = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
        ostrawen::drive::Core::processPair (*left, *right, x, -0.5 * x, y0, y1);
        benchmark::DoNotOptimize (y0);
        benchmark::DoNotOptimize (y1);
    }

    state.SetItemsProcessed (state.iterations());
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() / sampleRate,
                                                       benchmark::Counter::kIsRate);
}

void BM_DriveModelPair44k (benchmark::State& state) { runModels (state, 44100.0); }
BENCHMARK (BM_DriveModelPair44k);

void BM_DriveModelPair48k (benchmark::State& state) { runModels (state, 48000.0); }
BENCHMARK (BM_DriveModelPair48k);

} // namespace
