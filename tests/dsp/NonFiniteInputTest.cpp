// A sample from upstream that is not a finite number (NaN, +-Inf), or one far
// too large to be audio, must not stay in the engine: the engine takes a
// non-finite sample as silence and a huge one at the largest magnitude it
// takes, so its output is exactly that of the same input with the sample
// replaced so, and finite from then on. Any state the sample poisoned (a
// filter, the level detector, a drive history) would show as a difference.
#include "dsp/Engine.h"
#include "dsp/InputGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{

constexpr double fs = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr int blockSize = 512;
constexpr int badFrame = 700; // in the second block
constexpr int frames = 24000; // half a second, long enough for every state to carry it

struct Path
{
    const char* name;
    bool build;
    int character; // Warm, Grit, Heavy
    int filter;    // Low-pass, High-pass, Peak
    bool harmonic;
};

const Path paths[] = {
    { "the pulse alone", false, 0, 0, false },
    { "Build Warm, low-pass", true, 0, 0, false },
    { "Build Grit, high-pass", true, 1, 1, false },
    { "Build Heavy, peak with harmonics", true, 2, 2, true },
};

struct BadSample
{
    const char* name;
    float value;
    float takenAs; // what the engine processes instead
};

const BadSample badSamples[] = {
    { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f },
    { "+Inf", std::numeric_limits<float>::infinity(), 0.0f },
    { "-Inf", -std::numeric_limits<float>::infinity(), 0.0f },
    { "1e30", 1.0e30f, 1.0e30f },
    { "the largest float", std::numeric_limits<float>::max(), pulse::largestInput },
    { "the most negative float", std::numeric_limits<float>::lowest(), -pulse::largestInput },
};

double input (long n, int channel)
{
    return (channel == 0 ? 0.5 : 0.4) * std::sin (2.0 * pi * (channel == 0 ? 220.0 : 330.0) * n / fs);
}

// Runs an engine over the test signal with one frame of channel 0 replaced
// by `atBadFrame`, and returns what it wrote, channel after channel.
std::vector<float> render (const Path& path, bool currentRevision, int channels, float atBadFrame)
{
    auto engine = std::make_unique<pulse::Engine>();
    engine->prepare (fs);

    pulse::Parameters p;
    p.soundRevision = currentRevision;
    p.independentPan = currentRevision;
    p.driveModel = true;
    p.depthPct = 100.0;
    p.buildEnabled = path.build;
    p.buildPct = 90.0; // past the point where the excitement shelf comes in
    p.drivePct = 100.0;
    p.driveLink = false;
    p.driveCharacter = path.character;
    p.filterType = path.filter;
    p.harmonicMode = path.harmonic;

    pulse::Timing timing;
    timing.isPlaying = true;
    timing.positionValid = true;

    std::vector<float> out ((size_t) (channels * frames));
    std::vector<float> block[2] = { std::vector<float> (blockSize), std::vector<float> (blockSize) };

    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min (blockSize, frames - start);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                block[c][(size_t) i] = start + i == badFrame && c == 0 ? atBadFrame : (float) input (start + i, c);

        float* data[] = { block[0].data(), block[1].data() };
        engine->process (data, channels, n, p, timing, false);

        for (int c = 0; c < channels; ++c)
            std::copy (block[c].begin(), block[c].begin() + n, out.begin() + c * frames + start);

        timing.ppqPosition += n * timing.bpm / (60.0 * fs);
    }

    return out;
}

} // namespace

TEST (NonFiniteInput, IsTakenAsSilenceOrTheLargestInputAndLeavesNothingBehind)
{
    for (const auto& path : paths)
        for (const bool currentRevision : { true, false })
            for (const int channels : { 1, 2 })
                for (const auto& bad : badSamples)
                {
                    const auto where = std::string (path.name) + (currentRevision ? ", current" : ", earlier")
                                     + " revision, " + (channels == 1 ? "mono" : "stereo") + ", " + bad.name;

                    const auto hit = render (path, currentRevision, channels, bad.value);
                    const auto expected = render (path, currentRevision, channels, bad.takenAs);

                    long nonFinite = 0;
                    for (const float y : hit)
                        nonFinite += std::isfinite (y) ? 0 : 1;
                    EXPECT_EQ (nonFinite, 0) << where;

                    // Bit for bit, every sample of every channel from the first on.
                    EXPECT_EQ (std::memcmp (hit.data(), expected.data(), hit.size() * sizeof (float)), 0) << where;
                }
}

TEST (NonFiniteInput, OrdinaryAndLargeFiniteSamplesPassTheGuardUnchanged)
{
    const float samples[] = { 0.0f, -0.0f, 1.0e-40f, 0.5f, -1.0f, 1000.0f, 1.0e30f, -1.0e30f, pulse::largestInput, -pulse::largestInput };
    std::vector<float> block (std::begin (samples), std::end (samples));
    float* data[] = { block.data() };

    pulse::guardInput (data, 1, (int) block.size());

    for (size_t i = 0; i < block.size(); ++i)
        EXPECT_EQ (std::memcmp (&block[i], &samples[i], sizeof (float)), 0) << samples[i];
}
