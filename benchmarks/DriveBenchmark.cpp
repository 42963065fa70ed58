// The Heavy drive model alone: a stereo signal through two models in blocks
// of 512 frames, as the Build tone stage runs them. Reports frames per second.
#include "dsp/DriveCore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

// Both cores are built and prepared before the timed loop, so their set-up costs nothing in the
// result, while generating the input inside the loop does count. Each channel has its own core,
// and both keep running from block to block.
void runModels (benchmark::State& state, double sampleRate)
{
    constexpr int blockSize = 512;
    auto left = std::make_unique<ostrawen::drive::Core>();
    auto right = std::make_unique<ostrawen::drive::Core>();
    left->prepare (sampleRate);
    right->prepare (sampleRate);

    std::vector<double> x0 (blockSize), x1 (blockSize), y0 (blockSize), y1 (blockSize);
    unsigned seed = 1;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // Unsigned arithmetic wraps by definition, so the sequence is the same in every run,
            // and the seed carries over so that successive blocks differ.
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits scaled by 2^-24 span 0 to just under 1, so samples lie in -0.5 to
            // just under 0.5. The first seed, 1015568748, shifts to 3967065 and gives about
            // -0.2635.
            x0[(size_t) i] = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
            x1[(size_t) i] = -0.5 * x0[(size_t) i];
        }

        left->processBlock (x0.data(), y0.data(), blockSize);
        right->processBlock (x1.data(), y1.data(), blockSize);
        // Without these the compiler could drop work whose results nobody reads.
        benchmark::DoNotOptimize (y0.data());
        benchmark::DoNotOptimize (y1.data());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    // kIsRate divides by the elapsed time, which leaves seconds of audio per second: at 48 kHz,
    // 93.75 blocks in one second read as 1.0.
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                       benchmark::Counter::kIsRate);
}

void BM_DriveModels44k (benchmark::State& state) { runModels (state, 44100.0); }
BENCHMARK (BM_DriveModels44k);

void BM_DriveModels48k (benchmark::State& state) { runModels (state, 48000.0); }
BENCHMARK (BM_DriveModels48k);

} // namespace
