// Throughput of pulse::Engine::process on stereo 512-sample blocks. Each
// benchmark reports frames per second; divided by the sample rate that is
// how many times faster than real time one core runs the engine.
#include "dsp/Engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

struct Setting
{
    double sampleRate = 48000.0;
    pulse::Parameters parameters;
};

void runEngine (benchmark::State& state, Setting setting)
{
    constexpr int blockSize = 512;
    pulse::Engine engine;
    engine.prepare (setting.sampleRate);

    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] = { left.data(), right.data() };
    pulse::Timing timing;
    timing.isPlaying = true;
    timing.positionValid = true;

    unsigned seed = 1;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            left[(size_t) i] = right[(size_t) i] = (float) ((seed >> 8) * (1.0 / 16777216.0) - 0.5);
        }

        engine.process (channels, 2, blockSize, setting.parameters, timing, false);
        timing.ppqPosition += blockSize * timing.bpm / (60.0 * setting.sampleRate);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / setting.sampleRate,
                                                       benchmark::Counter::kIsRate);
}

Setting plainPulse()
{
    Setting s;
    s.parameters.soundRevision = true;
    s.parameters.independentPan = true;
    s.parameters.driveModel = true;
    return s;
}

void BM_PlainPulse48k (benchmark::State& state) { runEngine (state, plainPulse()); }
BENCHMARK (BM_PlainPulse48k);

void BM_PanPulse48k (benchmark::State& state)
{
    auto s = plainPulse();
    s.parameters.stereoMode = 1;
    s.parameters.stereoPhaseDeg = 120.0;
    runEngine (state, s);
}
BENCHMARK (BM_PanPulse48k);

// The worst case: Build on with Heavy (the drive network on both channels),
// Peak with the harmonic series, Pan, stereo. At 44.1 kHz the network's taps
// fall between samples and are interpolated and companded afresh; at 48 kHz
// they are whole samples. Goals: at least 70x real time at 48 kHz and 55x at
// 44.1 kHz, with the plain pulse still at 1000x or more.
Setting worstCase (double sampleRate)
{
    auto s = plainPulse();
    s.sampleRate = sampleRate;
    s.parameters.buildEnabled = true;
    s.parameters.buildPct = 60.0;
    s.parameters.drivePct = 100.0;
    s.parameters.driveCharacter = 2;
    s.parameters.filterType = 2;
    s.parameters.harmonicMode = true;
    s.parameters.stereoMode = 1;
    s.parameters.stereoPhaseDeg = 120.0;
    return s;
}

void BM_WorstCase44k (benchmark::State& state) { runEngine (state, worstCase (44100.0)); }
BENCHMARK (BM_WorstCase44k);

void BM_WorstCase48k (benchmark::State& state) { runEngine (state, worstCase (48000.0)); }
BENCHMARK (BM_WorstCase48k);

} // namespace
