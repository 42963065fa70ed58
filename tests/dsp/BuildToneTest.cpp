#include "dsp/BuildTone.h"
#include "helpers/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using pulse::BuildTone;

namespace
{

constexpr double pi = 3.14159265358979323846;

struct Settings
{
    double build = 0.0;
    double drive = 0.0;
    double character[3] = { 1.0, 0.0, 0.0 }; // Warm, Grit, Heavy
    double filter[3] = { 1.0, 0.0, 0.0 };    // Low-pass, High-pass, Peak
    bool harmonic = false;

    Settings& withCharacter (int index)
    {
        character[0] = character[1] = character[2] = 0.0;
        character[index] = 1.0;
        return *this;
    }
    Settings& withFilter (int index)
    {
        filter[0] = filter[1] = filter[2] = 0.0;
        filter[index] = 1.0;
        return *this;
    }
};

// The stage is large; tests keep it on the heap.
std::unique_ptr<BuildTone> preparedStage (double sampleRate)
{
    auto stage = std::make_unique<BuildTone>();
    stage->prepare (sampleRate);
    return stage;
}

std::vector<double> runMono (BuildTone& stage, const std::vector<double>& x, const Settings& s)
{
    std::vector<double> y (x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
        stage.process (&x[n], &y[n], 1, s.build, s.drive, s.character, s.filter, s.harmonic);
    return y;
}

// Steady-state gain of the stage for a sine at f (drive 0: the tone path alone).
double gainAt (double f, double sampleRate, const Settings& s, double amplitude = 0.25)
{
    auto stage = preparedStage (sampleRate);
    const std::size_t settle = static_cast<std::size_t> (0.3 * sampleRate);
    const std::size_t span = static_cast<std::size_t> (sampleRate / 2.0);
    const auto y = runMono (*stage, helpers::sine (f, amplitude, sampleRate, settle + span), s);
    return helpers::amplitude (y, f, sampleRate, span) / amplitude;
}

// The frequency between lo and hi where the (monotonic) response crosses -3 dB.
double minus3dBPoint (double lo, double hi, const std::function<double (double)>& gain)
{
    const double target = std::sqrt (0.5);
    const bool rising = gain (lo) < gain (hi);

    for (int i = 0; i < 24; ++i)
    {
        const double mid = std::sqrt (lo * hi);
        if ((gain (mid) < target) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return std::sqrt (lo * hi);
}

double lowpassCutoff (double build, double sampleRate)
{
    return 180.0 * std::pow (std::min (0.4 * sampleRate, 18000.0) / 180.0, std::min (build / 0.78, 1.0));
}

} // namespace

TEST (BuildTone, LowPassAt180HzAndHighPassAt12kHzAtBuildZero)
{
    const Settings lowpass = Settings().withFilter (0);
    const Settings highpass = Settings().withFilter (1);

    const double lp = minus3dBPoint (60.0, 600.0, [&] (double f) { return gainAt (f, 48000.0, lowpass); });
    const double hp = minus3dBPoint (4000.0, 20000.0, [&] (double f) { return gainAt (f, 48000.0, highpass); });
    EXPECT_NEAR (lp, 180.0, 0.5);
    EXPECT_NEAR (hp, 12000.0, 30.0);

    // Second-order Butterworth slopes: -12 dB an octave above the low-pass
    // cutoff, the high-pass as far down an octave below its own.
    EXPECT_NEAR (helpers::decibels (gainAt (360.0, 48000.0, lowpass)), -12.3, 0.2);
    EXPECT_LT (helpers::decibels (gainAt (6000.0, 48000.0, highpass)), -9.0);
}

TEST (BuildTone, LowPassSweepEndsAtTheRatesCeiling)
{
    // At Build 0.5 the sweep is 0.5 / 0.78 of the way up its exponential path
    // to min(0.4 fs, 18 kHz), and the dry blend has not started yet.
    struct Case
    {
        double rate, end;
    };
    for (const auto& c : { Case { 48000.0, 18000.0 }, Case { 44100.0, 17640.0 }, Case { 32000.0, 12800.0 } })
    {
        Settings s = Settings().withFilter (0);
        s.build = 0.5;
        const double expected = 180.0 * std::pow (c.end / 180.0, 0.5 / 0.78);
        ASSERT_NEAR (lowpassCutoff (0.5, c.rate), expected, 1e-9);

        const double measured = minus3dBPoint (500.0, 9000.0, [&] (double f) { return gainAt (f, c.rate, s); });
        EXPECT_NEAR (measured / expected, 1.0, 0.003) << c.rate << " Hz";
    }
}

TEST (BuildTone, PeakCentreAndHarmonicFundamentalAtBuild039)
{
    Settings bell = Settings().withFilter (2);
    bell.build = 0.39;

    // A +8 dB bell centred at 100 * 90^0.39 Hz.
    const double centre = 100.0 * std::pow (90.0, 0.39);
    EXPECT_NEAR (centre, 578.3, 0.05);
    EXPECT_NEAR (helpers::decibels (gainAt (centre, 48000.0, bell)), 8.0, 0.05);
    EXPECT_GT (gainAt (centre, 48000.0, bell), gainAt (centre * 1.03, 48000.0, bell));
    EXPECT_GT (gainAt (centre, 48000.0, bell), gainAt (centre / 1.03, 48000.0, bell));

    // The harmonic series: narrow resonances at 60 * 150^0.39 Hz and its multiples.
    Settings series = bell;
    series.harmonic = true;
    const double fundamental = 60.0 * std::pow (150.0, 0.39);
    EXPECT_NEAR (fundamental, 423.5, 0.05);

    for (int k : { 1, 2, 3 })
    {
        const double f = k * fundamental;
        const double at = gainAt (f, 48000.0, series, 0.05);
        EXPECT_GT (at, gainAt (f * 1.01, 48000.0, series, 0.05)) << "partial " << k;
        EXPECT_GT (at, gainAt (f / 1.01, 48000.0, series, 0.05)) << "partial " << k;
        if (k == 1)
        {
            EXPECT_GT (helpers::decibels (at), 10.0);
        }
    }
}

TEST (BuildTone, DryBlendAndExcitementAmounts)
{
    // DC through the high-pass: the filter itself passes nothing, so what
    // remains is the dry blend (and at Build 0.875 the +6 dB bass shelf,
    // scaled by the excitement amount).
    struct Case
    {
        double build, expected;
        const char* name;
    };
    const Case cases[] = {
        { 0.665, 0.5, "dry blend 0.5 at Build 0.665" },
        { 0.875, 1.0 + 0.5 * 0.9952623149688795, "excitement 0.5 at Build 0.875" },
        { 0.5, 0.0, "no dry blend below 0.55" },
        { 1.0, 1.0 + 0.9952623149688795, "full excitement at Build 1" },
    };

    for (const auto& c : cases)
    {
        auto stage = preparedStage (48000.0);
        Settings s = Settings().withFilter (1);
        s.build = c.build;
        const auto y = runMono (*stage, std::vector<double> (48000, 0.5), s);
        EXPECT_NEAR (y.back() / 0.5, c.expected, 1e-6) << c.name;
    }
}

TEST (BuildTone, DriveZeroLeavesTheDriveStageOut)
{
    const auto x = helpers::sine (3000.0, 0.6, 48000.0, 4000);
    std::vector<double> reference;

    for (int character = 0; character < 3; ++character)
    {
        auto stage = preparedStage (48000.0);
        Settings s = Settings().withCharacter (character).withFilter (0);
        s.build = 0.9;
        const auto y = runMono (*stage, x, s);

        if (character == 0)
            reference = y;
        else
            EXPECT_EQ (y, reference) << "character " << character;
    }

    // ... and the output is the linear tone path of the input itself: twice
    // the input gives exactly twice the output.
    auto stage = preparedStage (48000.0);
    Settings s = Settings().withFilter (0);
    s.build = 0.9;
    std::vector<double> doubled (x);
    for (auto& v : doubled)
        v *= 2.0;
    const auto y = runMono (*stage, doubled, s);
    for (std::size_t n = 0; n < y.size(); ++n)
        ASSERT_NEAR (y[n], 2.0 * reference[n], 1e-12) << n;
}

TEST (BuildTone, CoefficientsFollowBuildEvery32Frames)
{
    // Build moves from 0 to 0.5 (the dry blend stays 0 on both sides): the
    // filters take the new value at the next multiple of 32 frames.
    const auto x = helpers::sine (700.0, 0.3, 48000.0, 300);
    const auto runWithChangeAt = [&] (std::size_t frame) {
        auto stage = preparedStage (48000.0);
        std::vector<double> y (x.size());
        const double character[3] = { 1.0, 0.0, 0.0 };
        const double filter[3] = { 1.0, 0.0, 0.0 };
        for (std::size_t n = 0; n < x.size(); ++n)
            stage->process (&x[n], &y[n], 1, n < frame ? 0.0 : 0.5, 0.0, character, filter, false);
        return y;
    };

    EXPECT_EQ (runWithChangeAt (10), runWithChangeAt (32));
    EXPECT_EQ (runWithChangeAt (33), runWithChangeAt (64));
    EXPECT_NE (runWithChangeAt (32), runWithChangeAt (33));
}

TEST (BuildTone, FirstFrameWithSignalSetsTheCompensationAtOnce)
{
    // The tone path at Build 1 is linear, so a stage whose drive is fully
    // compensated gives the same output as one without drive. On the first
    // frame that carries signal the compensation is exact at once; later it
    // follows the level with 8 ms smoothing.
    Settings driven = Settings().withCharacter (0);
    driven.build = 1.0;
    driven.drive = 0.7;
    Settings clean = driven;
    clean.drive = 0.0;

    for (const int quietFrames : { 0, 100 })
    {
        std::vector<double> x (static_cast<std::size_t> (quietFrames), 1.0e-6); // below the 1e-10 power gate
        for (int n = 0; n < 2000; ++n)
            x.push_back (0.5 * std::sin (2.0 * pi * 200.0 * n / 48000.0) + 0.3);

        auto a = preparedStage (48000.0);
        auto b = preparedStage (48000.0);
        const auto yDriven = runMono (*a, x, driven);
        const auto yClean = runMono (*b, x, clean);
        const std::size_t first = static_cast<std::size_t> (quietFrames);

        // (After quiet frames the shelf states differ by the quiet signal's traces.)
        EXPECT_NEAR (yDriven[first] / yClean[first], 1.0, quietFrames == 0 ? 1e-9 : 1e-4) << quietFrames << " quiet frames";
        // The following frames are compensated from a smoothed power.
        EXPECT_GT (std::abs (yDriven[first + 40] / yClean[first + 40] - 1.0), 1e-3) << quietFrames << " quiet frames";
    }
}

TEST (BuildTone, StrongBuildExceedsFullScale)
{
    auto stage = preparedStage (48000.0);
    Settings s = Settings().withCharacter (0).withFilter (0);
    s.build = 1.0;
    s.drive = 0.5;
    const auto y = runMono (*stage, helpers::sine (8000.0, 0.9, 48000.0, 9600), s);

    double peak = 0.0;
    for (std::size_t n = 4800; n < y.size(); ++n)
        peak = std::max (peak, std::abs (y[n]));
    EXPECT_GT (peak, 1.5);
}

TEST (BuildTone, MonoLeavesChannelOneUntouched)
{
    // Two stages run mono with different left signals (and different values
    // beyond the mono frame, which must not be read), then stereo with the
    // same right signal. Without drive the shared level compensation stays
    // at exactly 1, so channel 1 depends on its own state alone: it must come
    // out the same in both.
    Settings s = Settings().withCharacter (0).withFilter (2);
    s.build = 0.4;
    s.harmonic = true;

    auto a = preparedStage (48000.0);
    auto b = preparedStage (48000.0);

    for (int n = 0; n < 3008; ++n)
    {
        double inA[2] = { 0.4 * std::sin (2.0 * pi * 330.0 * n / 48000.0), 0.77 };
        double inB[2] = { 0.2 * std::sin (2.0 * pi * 1250.0 * n / 48000.0), -0.5 };
        double outA[2] = { 0.0, -123.0 };
        double outB[2] = { 0.0, -123.0 };
        a->process (inA, outA, 1, s.build, s.drive, s.character, s.filter, s.harmonic);
        b->process (inB, outB, 1, s.build, s.drive, s.character, s.filter, s.harmonic);
        ASSERT_EQ (outA[1], -123.0) << n;
        ASSERT_EQ (outB[1], -123.0) << n;
    }

    for (int n = 0; n < 3000; ++n)
    {
        const double right = 0.5 * std::sin (2.0 * pi * 450.0 * n / 48000.0);
        double inA[2] = { 0.3 * std::sin (2.0 * pi * 200.0 * n / 48000.0), right };
        double inB[2] = { 0.0, right };
        double outA[2], outB[2];
        a->process (inA, outA, 2, s.build, s.drive, s.character, s.filter, s.harmonic);
        b->process (inB, outB, 2, s.build, s.drive, s.character, s.filter, s.harmonic);
        ASSERT_EQ (outA[1], outB[1]) << n;
    }

    // With Heavy, channel 1's drive model was not run in mono either: it
    // starts its warm-up when the stereo frames begin.
    auto heavy = preparedStage (48000.0);
    Settings h = Settings().withCharacter (2).withFilter (0);
    h.build = 0.9;
    h.drive = 1.0;
    for (int n = 0; n < 2000; ++n)
    {
        double in[2] = { 0.5 * std::sin (2.0 * pi * 1000.0 * n / 48000.0), 0.9 }, out[2];
        heavy->process (in, out, 1, h.build, h.drive, h.character, h.filter, h.harmonic);
    }
    std::vector<double> right;
    for (int n = 0; n < 600; ++n)
    {
        double in[2] = { 0.0, 0.5 * std::sin (2.0 * pi * 1000.0 * n / 48000.0) }, out[2];
        heavy->process (in, out, 2, h.build, h.drive, h.character, h.filter, h.harmonic);
        right.push_back (out[1]);
    }
    EXPECT_LT (std::abs (right[500]), 0.004);
    EXPECT_GT (std::abs (right[512]), 0.1);
}

TEST (BuildTone, HarmonicModeCrossfadesAndClearsTheResonators)
{
    Settings s = Settings().withFilter (2);
    s.build = 0.39;
    const auto x = helpers::sine (423.5, 0.2, 48000.0, 6000);

    // 20 ms up (960 frames at 48 kHz), linearly.
    {
        auto stage = preparedStage (48000.0);
        double y = 0.0;
        for (int n = 0; n < 960; ++n)
        {
            stage->process (&x[static_cast<std::size_t> (n)], &y, 1, s.build, 0.0, s.character, s.filter, true);
            if (n == 479)
            {
                EXPECT_NEAR (stage->harmonicMixAmount(), 0.5, 1e-12);
            }
        }
        EXPECT_EQ (stage->harmonicMixAmount(), 1.0);
    }

    // On for a while, off until the mix has been 0 for a while, on again
    // (switching at multiples of 32 frames): exactly like a stage whose
    // resonators never ran, so they were cleared when the mix reached 0.
    const auto run = [&] (bool firstOn) {
        auto stage = preparedStage (48000.0);
        std::vector<double> y (x.size());
        for (std::size_t n = 0; n < x.size(); ++n)
        {
            const bool on = n < 2048 ? firstOn : n >= 4096;
            stage->process (&x[n], &y[n], 1, s.build, 0.0, s.character, s.filter, on);
        }
        return std::vector<double> (y.begin() + 4096, y.end());
    };
    EXPECT_EQ (run (true), run (false));

    // The series really differs from the bell.
    Settings series = s;
    series.harmonic = true;
    EXPECT_GT (std::abs (helpers::decibels (gainAt (423.5, 48000.0, series) / gainAt (423.5, 48000.0, s))), 3.0);
}

TEST (BuildTone, HeavyWaitsOutTheModelsWarmUp)
{
    // A 1 kHz sine has no content below 100 Hz: during the drive model's
    // warm-up Heavy is silent, from the next frame on the network is heard.
    struct Case
    {
        double rate;
        int warmUp;
    };
    for (const auto& c : { Case { 48000.0, 512 }, Case { 44100.0, 471 } })
    {
        auto stage = preparedStage (c.rate);
        Settings s = Settings().withCharacter (2).withFilter (0);
        s.build = 0.9;

        const auto x = helpers::sine (1000.0, 0.5, c.rate, 6000);
        std::vector<double> y (x.size());
        std::vector<std::size_t> activations;

        for (std::size_t n = 0; n < x.size(); ++n)
        {
            // Drive 0 for 1000 frames (the models must not run), then 1; a
            // short break at 3000 restarts the warm-up.
            const double drive = n < 1000 || (n >= 3000 && n < 3010) ? 0.0 : 1.0;
            if ((n == 1000 || n == 3010))
                activations.push_back (n);
            stage->process (&x[n], &y[n], 1, s.build, drive, s.character, s.filter, false);
        }

        for (const auto start : activations)
        {
            // Only the model's decaying low-band start-up transient before the
            // warm-up ends, the network's full output from its last frame on.
            const std::size_t end = start + static_cast<std::size_t> (c.warmUp);
            double quiet = 0.0;
            for (std::size_t n = start + 20; n < end; ++n)
                quiet = std::max (quiet, std::abs (y[n]));
            double lastQuiet = 0.0;
            for (std::size_t n = end - 20; n < end; ++n)
                lastQuiet = std::max (lastQuiet, std::abs (y[n]));

            EXPECT_LT (quiet, 0.04) << c.rate << " Hz, activation at " << start;
            EXPECT_LT (lastQuiet, 0.004) << c.rate << " Hz, activation at " << start;
            EXPECT_GT (std::abs (y[end]), 0.1) << c.rate << " Hz, activation at " << start;
        }
    }
}

TEST (BuildTone, ResetAndPrepareStartAfresh)
{
    Settings s = Settings().withCharacter (1).withFilter (1);
    s.build = 0.6;
    s.drive = 0.5;
    const auto x = helpers::sine (900.0, 0.5, 48000.0, 3000);

    auto fresh = preparedStage (48000.0);
    const auto expected = runMono (*fresh, x, s);

    auto used = preparedStage (48000.0);
    runMono (*used, helpers::sine (150.0, 0.9, 48000.0, 2017), s);
    EXPECT_TRUE (used->hasRun());
    used->reset();
    EXPECT_FALSE (used->hasRun());
    EXPECT_EQ (runMono (*used, x, s), expected);

    runMono (*used, helpers::sine (150.0, 0.9, 48000.0, 1001), s);
    used->prepare (48000.0);
    EXPECT_EQ (runMono (*used, x, s), expected);
}

TEST (BuildTone, BlocksGiveTheFrameByFrameResult)
{
    // A block of frames, each with its own controls, must give exactly what
    // the frames give one call at a time: every character and filter
    // weighting in motion, Heavy starting and stopping (its models reset),
    // the harmonic series fading in and out, a reset between blocks, mono and
    // stereo, blocks shorter and longer than the stage's passes.
    const int blockSizes[] = { 1, 64, 65, 7, 200, 16, 3, 129 };

    for (const double rate : { 44100.0, 48000.0 })
        for (const int channels : { 2, 1 })
        {
            auto blocks = preparedStage (rate);
            auto frames = preparedStage (rate);
            std::vector<BuildTone::FrameControls> controls;
            std::vector<double> x0, x1, y0, y1;
            int n = 0;

            for (int block = 0; n < 30000; ++block)
            {
                if (block == 40)
                {
                    blocks->reset();
                    frames->reset();
                }

                const int size = blockSizes[block % 8];
                const bool harmonic = (n / 4000) % 2 == 1;
                controls.resize (static_cast<std::size_t> (size));
                for (auto* v : { &x0, &x1, &y0, &y1 })
                    v->assign (static_cast<std::size_t> (size), 0.0);

                for (int i = 0; i < size; ++i)
                {
                    const double t = (n + i) / rate;
                    auto& c = controls[static_cast<std::size_t> (i)];
                    const double a = 0.5 + 0.5 * std::sin (2.0 * pi * 3.0 * t);
                    const double b = 0.5 + 0.5 * std::cos (2.0 * pi * 5.0 * t);
                    c.build = 0.5 - 0.5 * std::cos (2.0 * pi * 0.7 * t);
                    c.drive = (n + i) % 3000 < 400 ? 0.0 : 0.5 + 0.5 * std::sin (2.0 * pi * 1.3 * t);
                    c.characterWeights[0] = (1.0 - a) * b;
                    c.characterWeights[1] = (1.0 - a) * (1.0 - b);
                    c.characterWeights[2] = (n + i) % 5000 < 700 ? 0.0 : a;
                    c.filterWeights[0] = b * (1.0 - a);
                    c.filterWeights[1] = a;
                    c.filterWeights[2] = (1.0 - a) * (1.0 - b);
                    x0[static_cast<std::size_t> (i)] = 0.4 * std::sin (2.0 * pi * 110.0 * t) + 0.2 * std::sin (2.0 * pi * 3100.0 * t);
                    x1[static_cast<std::size_t> (i)] = 0.3 * std::sin (2.0 * pi * 165.0 * t) - 0.1 * std::sin (2.0 * pi * 5200.0 * t);
                }

                const double* in[2] = { x0.data(), x1.data() };
                double* out[2] = { y0.data(), y1.data() };
                blocks->processBlock (in, out, channels, size, controls.data(), harmonic);

                for (int i = 0; i < size; ++i)
                {
                    const auto& c = controls[static_cast<std::size_t> (i)];
                    const double input[2] = { x0[static_cast<std::size_t> (i)], x1[static_cast<std::size_t> (i)] };
                    double expected[2] = {};
                    frames->process (input, expected, channels, c.build, c.drive, c.characterWeights, c.filterWeights, harmonic);
                    for (int ch = 0; ch < channels; ++ch)
                    {
                        const double got = (ch == 0 ? y0 : y1)[static_cast<std::size_t> (i)];
                        ASSERT_EQ (std::memcmp (&got, &expected[ch], sizeof got), 0)
                            << rate << " Hz, " << channels << " channels, block " << block << " of " << size << ", frame "
                            << n + i << ", channel " << ch << ": " << got << " instead of " << expected[ch];
                    }
                }
                n += size;
            }
        }
}
