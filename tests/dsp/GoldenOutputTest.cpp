// Every output bit of the Build path, pinned. The engine, the Build tone stage
// and the drive model run for a few seconds on a deterministic signal through
// every character, filter and harmonic setting, both sound revisions and
// several rates; a hash of all output samples is compared with the one the
// reference implementation gave on this toolchain. The drive model's kernels
// are rewritten for speed from time to time: any change of a single bit in
// any sample (rounding order, a fused multiply-add, a skipped step) shows
// here. The values depend on the maths library (asinh, tanh, pow, tan), so a
// different platform may need its own table.
#include "dsp/BuildTone.h"
#include "dsp/DriveCore.h"
#include "dsp/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double pi = 3.14159265358979323846;

// FNV-1a over the bit patterns of the samples.
struct Hash
{
    std::uint64_t value = 0xcbf29ce484222325ull;

    void addBytes (const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        for (std::size_t i = 0; i < size; ++i)
        {
            value ^= bytes[i];
            value *= 0x100000001b3ull;
        }
    }

    void add (float v) { addBytes (&v, sizeof v); }
    void add (double v) { addBytes (&v, sizeof v); }
};

std::string hex (std::uint64_t v)
{
    char text[32];
    std::snprintf (text, sizeof text, "0x%016llx", static_cast<unsigned long long> (v));
    return text;
}

// A deterministic programme: a bass note, a gliding tone and noise, under a
// level that steps from loud through quiet and tiny to digital silence, so
// that every branch of the model (table and exact tanh, tiny and large
// companding arguments, zero features) is met at every rate.
struct Programme
{
    explicit Programme (double rate) : fs (rate) {}

    double sample (long n, int channel)
    {
        const double t = static_cast<double> (n) / fs;
        static const double levels[] = { 0.3, 1.0, 4.0, 0.02, 1.0e-7, 0.0, 0.6, 2.0 };
        const double level = levels[(n / static_cast<long> (0.2 * fs)) % 8];

        seed = seed * 1664525u + 1013904223u;
        const double noise = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
        const double glide = 200.0 + 9000.0 * std::fmod (0.37 * t, 1.0);
        const double bass = std::sin (2.0 * pi * (channel == 0 ? 55.0 : 82.5) * t);
        const double tone = std::sin (2.0 * pi * glide * t * (channel == 0 ? 1.0 : 1.013));

        return level * (0.5 * bass + 0.35 * tone + 0.3 * noise);
    }

    double fs;
    std::uint32_t seed = 12345u;
};

// Settings that change segment by segment: every character, filter and
// harmonic mode in turn, Build sweeping up and down, Drive and the link
// moving, and two segments with the section off (fade out, stage reset,
// model warm-up on the way back).
pulse::Parameters segmentParameters (pulse::Parameters p, int segment, double position)
{
    p.driveCharacter = segment % 3;
    p.filterType = (segment / 3) % 3;
    p.harmonicMode = (segment / 9) % 2 == 1;
    p.buildEnabled = segment != 5 && segment != 13;
    p.buildPct = 100.0 * (segment % 2 == 0 ? position : 1.0 - position);
    p.drivePct = 35.0 + 65.0 * ((segment * 7) % 5) / 4.0;
    p.driveLink = segment % 4 != 0;
    return p;
}

struct EngineCase
{
    const char* name;
    double rate;
    int channels;
    bool soundRevision;
    bool driveModel;
    int stereoMode;
    std::uint64_t expected;
};

std::uint64_t runEngine (const EngineCase& c)
{
    auto engine = std::make_unique<pulse::Engine>();
    engine->prepare (c.rate);

    pulse::Parameters base;
    base.soundRevision = c.soundRevision;
    base.driveModel = c.driveModel;
    base.independentPan = true;
    base.stereoMode = c.stereoMode;
    base.stereoPhaseDeg = 120.0;
    base.depthPct = 60.0;

    pulse::Timing timing;
    timing.isPlaying = true;
    timing.positionValid = true;

    const long segmentLength = static_cast<long> (c.rate / 6.0);
    const long total = 18 * segmentLength;
    static const int blockSizes[] = { 512, 333, 64, 1, 1024, 97 };

    Programme programme (c.rate);
    Hash hash;
    std::vector<float> left, right;
    long frame = 0;

    for (int block = 0; frame < total; ++block)
    {
        const int n = static_cast<int> (std::min<long> (blockSizes[block % 6], total - frame));
        const int segment = static_cast<int> (frame / segmentLength);
        const double position = static_cast<double> (frame % segmentLength) / segmentLength;
        const auto parameters = segmentParameters (base, segment, position);

        left.resize (static_cast<std::size_t> (n));
        right.resize (static_cast<std::size_t> (n));
        for (int i = 0; i < n; ++i)
        {
            left[static_cast<std::size_t> (i)] = static_cast<float> (programme.sample (frame + i, 0));
            right[static_cast<std::size_t> (i)] = static_cast<float> (programme.sample (frame + i, 1));
        }

        float* data[] = { left.data(), right.data() };
        engine->process (data, c.channels, n, parameters, timing, false);

        for (int i = 0; i < n; ++i)
        {
            hash.add (left[static_cast<std::size_t> (i)]);
            if (c.channels > 1)
                hash.add (right[static_cast<std::size_t> (i)]);
        }

        timing.ppqPosition += n * timing.bpm / (60.0 * c.rate);
        frame += n;
    }

    return hash.value;
}

} // namespace

TEST (GoldenOutput, EngineBuildSectionIsBitExact)
{
    const EngineCase cases[] = {
        { "current, stereo Pan, 44.1 kHz", 44100.0, 2, true, true, 1, 0x93b696e9d9bfeb69ull },
        { "current, stereo Pan, 48 kHz", 48000.0, 2, true, true, 1, 0xd8cf2b9a83117927ull },
        { "current, stereo Pan, 96 kHz", 96000.0, 2, true, true, 1, 0x59c30d8631681be0ull },
        { "current, stereo Pulse, 44.1 kHz", 44100.0, 2, true, true, 0, 0x04e20d0880188b0full },
        { "current, mono, 44.1 kHz", 44100.0, 1, true, true, 0, 0x518cdc6f7360da1cull },
        { "current, mono, 48 kHz", 48000.0, 1, true, true, 0, 0x284081c1622fe63cull },
        { "earlier with model, stereo, 44.1 kHz", 44100.0, 2, false, true, 1, 0x251dacea5622454bull },
        { "earlier with model, stereo, 48 kHz", 48000.0, 2, false, true, 1, 0x568eca85c1d68a7aull },
        { "earlier with model, stereo, 96 kHz", 96000.0, 2, false, true, 0, 0x662452726573f872ull },
        { "earlier with model, mono, 44.1 kHz", 44100.0, 1, false, true, 0, 0x0be58f916689a9ddull },
        { "earlier without model, stereo, 44.1 kHz", 44100.0, 2, false, false, 1, 0x3d28a5fa6df5b5e7ull },
        { "earlier without model, stereo, 48 kHz", 48000.0, 2, false, false, 0, 0x95c3eb59940863caull },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hex (runEngine (c)), hex (c.expected)) << c.name;
}

namespace
{

struct StageCase
{
    const char* name;
    double rate;
    int channels;
    std::uint64_t expected;
};

// The stage alone, with weights that are not one-hot (the crossfades the
// engine produces) and a harmonic flag that toggles.
std::uint64_t runStage (const StageCase& c)
{
    auto stage = std::make_unique<pulse::BuildTone>();
    stage->prepare (c.rate);

    Programme programme (c.rate);
    Hash hash;
    const long total = static_cast<long> (2.0 * c.rate);

    for (long n = 0; n < total; ++n)
    {
        const double t = static_cast<double> (n) / total;
        const double build = 0.5 - 0.5 * std::cos (2.0 * pi * 3.0 * t);
        const double drive = 0.5 + 0.5 * std::sin (2.0 * pi * 2.0 * t);
        const double a = 0.5 + 0.5 * std::sin (2.0 * pi * 5.0 * t);
        const double b = 0.5 + 0.5 * std::cos (2.0 * pi * 7.0 * t);
        const double character[3] = { (1.0 - a) * b, (1.0 - a) * (1.0 - b), a };
        const double filter[3] = { b * (1.0 - a), a, (1.0 - a) * (1.0 - b) };
        const bool harmonic = (n / static_cast<long> (0.15 * c.rate)) % 2 == 1;

        if (n == total / 2)
            stage->reset();

        double input[2] = { programme.sample (n, 0), programme.sample (n, 1) };
        double output[2] = {};
        stage->process (input, output, c.channels, build, n % 5000 < 300 ? 0.0 : drive, character, filter, harmonic);

        for (int ch = 0; ch < c.channels; ++ch)
            hash.add (output[ch]);
    }

    return hash.value;
}

} // namespace

TEST (GoldenOutput, BuildToneStageIsBitExact)
{
    const StageCase cases[] = {
        { "stereo, 44.1 kHz", 44100.0, 2, 0x6173637122a159d3ull },
        { "stereo, 48 kHz", 48000.0, 2, 0x94065beb2854f2f8ull },
        { "mono, 44.1 kHz", 44100.0, 1, 0x659fb5377ba65b6full },
        { "stereo, 96 kHz", 96000.0, 2, 0x748b5ddd767e386cull },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hex (runStage (c)), hex (c.expected)) << c.name;
}

namespace
{

struct ModelCase
{
    const char* name;
    double rate;
    bool pair;
    std::uint64_t expected;
};

// The drive model alone, one or two channels per frame, with a reset in the
// middle so the warm-up is run twice.
std::uint64_t runModels (const ModelCase& c)
{
    auto first = std::make_unique<ostrawen::drive::Core>();
    auto second = std::make_unique<ostrawen::drive::Core>();
    first->prepare (c.rate);
    second->prepare (c.rate);

    Programme programme (c.rate);
    Hash hash;
    const long total = static_cast<long> (1.6 * c.rate);

    for (long n = 0; n < total; ++n)
    {
        if (n == total / 2)
        {
            first->reset();
            second->reset();
        }

        const double x0 = programme.sample (n, 0);
        const double x1 = programme.sample (n, 1);

        if (c.pair)
        {
            double y0 = 0.0, y1 = 0.0;
            ostrawen::drive::Core::processPair (*first, *second, x0, x1, y0, y1);
            hash.add (y0);
            hash.add (y1);
        }
        else
        {
            hash.add (first->processSample (x0));
            if (n % 3 != 0) // the second model now and then skips a frame's turn
                hash.add (second->processSample (x1));
        }
    }

    return hash.value;
}

} // namespace

TEST (GoldenOutput, DriveModelIsBitExact)
{
    const ModelCase cases[] = {
        { "pair, 44.1 kHz", 44100.0, true, 0x280ef9316251f95dull },
        { "pair, 48 kHz", 48000.0, true, 0x779edfd5702456a3ull },
        { "pair, 96 kHz", 96000.0, true, 0xf087a57ad4a16f9full },
        { "pair, 22.05 kHz", 22050.0, true, 0x7a5848f510bbfee3ull },
        { "pair, 88.2 kHz", 88200.0, true, 0x8915b4175a4d78a3ull },
        { "pair, 192 kHz", 192000.0, true, 0xcb5525cf52056048ull },
        { "single, 44.1 kHz", 44100.0, false, 0x3bd26ea2c452ccd0ull },
        { "single, 48 kHz", 48000.0, false, 0x426fab07e117756eull },
        { "single, 32 kHz", 32000.0, false, 0xfd39b3636ac8c3a8ull },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hex (runModels (c)), hex (c.expected)) << c.name;
}
