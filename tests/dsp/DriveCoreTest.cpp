#include "dsp/DriveActivation.h"
#include "dsp/DriveCore.h"
#include "dsp/DriveWeights.h"
#include "helpers/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

using ostrawen::drive::Core;

namespace
{

constexpr double pi = 3.14159265358979323846;
constexpr double heavyGain = 2.8183829312644537;

// A test signal with content on both sides of the crossover.
double testInput (int n, double sampleRate)
{
    const double t = n / sampleRate;
    return 0.4 * std::sin (2.0 * pi * 55.0 * t) + 0.3 * std::sin (2.0 * pi * 1234.5 * t)
         + 0.05 * std::sin (2.0 * pi * 7000.0 * t);
}

// The 100 Hz Butterworth pair built here from its textbook formulas, so the
// model's low band can be checked against something it does not share.
struct ReferenceLowBand
{
    explicit ReferenceLowBand (double sampleRate)
    {
        const double r = std::min (std::max (sampleRate, 32000.0), 192000.0);
        const double w = 2.0 * pi * 100.0 / r;
        const double alpha = std::sin (w) / (2.0 * std::sqrt (0.5));
        const double a0 = 1.0 + alpha;
        section.b0 = section.b2 = (1.0 - std::cos (w)) / 2.0 / a0;
        section.b1 = (1.0 - std::cos (w)) / a0;
        section.a1 = -2.0 * std::cos (w) / a0;
        section.a2 = (1.0 - alpha) / a0;
        second = section;
    }

    double process (double x) { return second.process (section.process (x)); }

    Core::Biquad section, second;
};

// Both Core instances are large (two 2050-entry rings); keep them off the stack.
std::unique_ptr<Core> preparedCore (double sampleRate)
{
    auto core = std::make_unique<Core>();
    core->prepare (sampleRate);
    return core;
}

} // namespace

TEST (DriveCore, SilenceGivesExactlyZero)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto core = preparedCore (rate);
        for (int n = 0; n < 6000; ++n)
            ASSERT_EQ (core->processSample (0.0), 0.0) << "rate " << rate << " frame " << n;
    }
}

TEST (DriveCore, CompandingCurve)
{
    EXPECT_NEAR (Core::compand (0.001), 0.042214, 1e-6);
    EXPECT_NEAR (Core::compand (0.01), 0.278214, 1e-6);
    EXPECT_NEAR (Core::compand (1.0), 1.039721, 1e-6);
    EXPECT_EQ (Core::compand (-0.01), -Core::compand (0.01));
    EXPECT_EQ (Core::compand (0.0), 0.0);
}

TEST (DriveCore, ConstructedCrossoverIsThe48kHzButterworthPair)
{
    const Core core;
    struct Expected
    {
        const char* name;
        double b0, b1, b2;
    };
    const Expected low { "low-pass", 4.2443368140232844e-05, 8.488673628046569e-05, 4.2443368140232844e-05 };
    const Expected high { "high-pass", 0.9907866979404267, -1.9815733958808535, 0.9907866979404267 };

    for (int s = 0; s < 2; ++s)
    {
        for (const auto& [e, section] : { std::pair { low, core.lowpassSection (s) },
                                          std::pair { high, core.highpassSection (s) } })
        {
            EXPECT_DOUBLE_EQ (section.b0, e.b0) << e.name << " " << s;
            EXPECT_DOUBLE_EQ (section.b1, e.b1) << e.name << " " << s;
            EXPECT_DOUBLE_EQ (section.b2, e.b2) << e.name << " " << s;
            EXPECT_DOUBLE_EQ (section.a1, -1.981488509144573) << e.name << " " << s;
            EXPECT_DOUBLE_EQ (section.a2, 0.9816582826171341) << e.name << " " << s;
        }
    }

    EXPECT_EQ (core.warmUpFrames(), 512u);
    for (int i = 0; i < Core::numTaps; ++i)
    {
        EXPECT_EQ (core.tapDelay (i), ostrawen::drive::data::delays[i]) << "tap " << i;
        EXPECT_EQ (core.tapFraction (i), 0.0) << "tap " << i;
    }
}

TEST (DriveCore, WarmUpCarriesOnlyTheLowBandThenTheNetworkJoins)
{
    // clang-format off
    struct Case { double rate; int warmUp; };
    const Case cases[] = {
        { 48000.0, 512 }, { 44100.0, 471 }, { 96000.0, 1024 }, { 192000.0, 2048 },
        { 32000.0, 342 }, { 22050.0, 342 }, { 8000.0, 342 }, { 384000.0, 2048 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto core = preparedCore (c.rate);
        EXPECT_EQ (core->warmUpFrames(), static_cast<std::uint64_t> (c.warmUp)) << c.rate;

        // Twice: after prepare, and again after a reset in the middle of a signal.
        for (int round = 0; round < 2; ++round)
        {
            ReferenceLowBand reference (c.rate);
            for (int n = 0; n < c.warmUp; ++n)
            {
                const double x = testInput (n, c.rate);
                ASSERT_NEAR (core->processSample (x), reference.process (x), 1e-12)
                    << c.rate << " Hz, round " << round << ", frame " << n;
            }

            const double x = testInput (c.warmUp, c.rate);
            EXPECT_GT (std::abs (core->processSample (x) - reference.process (x)), 1e-4)
                << c.rate << " Hz, round " << round << ": the network did not join after the warm-up";

            for (int n = 0; n < 300; ++n)
                core->processSample (testInput (n, c.rate));
            core->reset();
        }
    }
}

TEST (DriveCore, TapsAt44kAreInterpolatedBetweenNeighbours)
{
    auto core = preparedCore (44100.0);

    EXPECT_EQ (core->tapDelay (0), 0);
    EXPECT_EQ (core->tapFraction (0), 0.0);
    EXPECT_EQ (core->tapDelay (1), 0);
    EXPECT_DOUBLE_EQ (core->tapFraction (1), 0.91875);
    EXPECT_EQ (core->tapDelay (2), 1);
    EXPECT_DOUBLE_EQ (core->tapFraction (2), 0.8375);
    EXPECT_EQ (core->tapDelay (37), 470); // 512 frames at 48 kHz = 470.4 frames
    EXPECT_NEAR (core->tapFraction (37), 0.4, 1e-12);

    // Tap 0 is the newest high-band sample; tap 1 lies 0.91875 of the way
    // towards the one before it.
    double previous = 0.0;
    for (int n = 0; n < 2000; ++n)
    {
        core->processSample (testInput (n, 44100.0));
        const double newest = core->tapValue (0);
        ASSERT_DOUBLE_EQ (core->tapValue (1), newest + (previous - newest) * 0.91875) << "frame " << n;
        previous = newest;
    }
}

TEST (DriveCore, TapsAt48kReadWholeEarlierSamples)
{
    auto core = preparedCore (48000.0);
    std::vector<double> high;

    for (int n = 0; n < 1500; ++n)
    {
        core->processSample (testInput (n, 48000.0));
        high.push_back (core->tapValue (0));

        for (int i = 1; i < Core::numTaps; ++i)
        {
            const int d = ostrawen::drive::data::delays[i];
            const double expected = n >= d ? high[static_cast<size_t> (n - d)] : 0.0;
            ASSERT_EQ (core->tapValue (i), expected) << "tap " << i << " frame " << n;
        }
    }
}

TEST (DriveCore, RatesOutsideTheRangeActAsTheNearestLimit)
{
    struct Case
    {
        double rate, limit;
    };
    for (const auto& c : { Case { 22050.0, 32000.0 }, Case { 11025.0, 32000.0 }, Case { 250000.0, 192000.0 } })
    {
        auto core = preparedCore (c.rate);
        auto reference = preparedCore (c.limit);

        EXPECT_EQ (core->lowpassSection (0).b0, reference->lowpassSection (0).b0) << c.rate;
        EXPECT_EQ (core->highpassSection (1).a1, reference->highpassSection (1).a1) << c.rate;
        for (int i = 0; i < Core::numTaps; ++i)
            EXPECT_EQ (core->tapDelay (i), reference->tapDelay (i)) << c.rate << " tap " << i;

        for (int n = 0; n < 4000; ++n)
        {
            const double x = testInput (n, c.rate);
            ASSERT_EQ (core->processSample (x), reference->processSample (x)) << c.rate << " frame " << n;
        }
    }

    // At 22.05 kHz the crossover therefore sits at 100 * 22050 / 32000 Hz,
    // where each Butterworth section is 3 dB down.
    auto core = preparedCore (22050.0);
    const double w = 2.0 * pi * (100.0 * 22050.0 / 32000.0) / 22050.0;
    for (const auto& s : { core->lowpassSection (0), core->highpassSection (0) })
    {
        const std::complex<double> z1 = std::polar (1.0, -w);
        const auto h = (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (1.0 + s.a1 * z1 + s.a2 * z1 * z1);
        EXPECT_NEAR (std::abs (h), std::sqrt (0.5), 1e-9);
    }
}

TEST (DriveCore, PairProcessingMatchesSingleModels)
{
    // The second model at another rate as well: a pair need not share taps.
    struct Rates
    {
        double first, second;
    };
    for (const auto& r : { Rates { 44100.0, 44100.0 }, Rates { 48000.0, 48000.0 }, Rates { 96000.0, 96000.0 },
                           Rates { 32000.0, 32000.0 }, Rates { 44100.0, 48000.0 }, Rates { 96000.0, 88200.0 } })
    {
        const double rate = r.first;
        auto a = preparedCore (r.first);
        auto b = preparedCore (r.second);
        auto c = preparedCore (r.first);
        auto d = preparedCore (r.second);

        for (int n = 0; n < 3000; ++n)
        {
            if (n == 1200)
            {
                // Different warm-up states on the two channels.
                a->reset();
                c->reset();
            }

            const double x0 = testInput (n, rate);
            const double x1 = 0.7 * testInput (n + 17, rate) - 0.1;
            double y0 = 0.0, y1 = 0.0;
            Core::processPair (*a, *b, x0, x1, y0, y1);
            ASSERT_EQ (y0, c->processSample (x0)) << rate << " / " << r.second << " frame " << n;
            ASSERT_EQ (y1, d->processSample (x1)) << rate << " / " << r.second << " frame " << n;
        }
    }
}

TEST (DriveCore, BlocksGiveTheFrameByFrameResult)
{
    // Groups of frames are evaluated side by side after all their samples
    // are stored: the result must be the frame-by-frame one, bit for bit, at
    // every rate (192 kHz reads 2048 frames back, the most the ring holds
    // beside a stored group), for blocks of every length, with the warm-up
    // ending inside a block and resets in between.
    const int blockSizes[] = { 1, 16, 17, 3, 64, 15, 333, 512, 2, 31 };

    for (const double rate : { 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        auto blocks = preparedCore (rate);
        auto frames = preparedCore (rate);
        std::vector<double> x, y;
        int n = 0;

        for (int block = 0; n < 12000; ++block)
        {
            if (block == 9 || block == 23)
            {
                blocks->reset();
                frames->reset();
            }

            const int size = blockSizes[block % 10];
            x.resize (static_cast<std::size_t> (size));
            y.resize (static_cast<std::size_t> (size));
            for (int i = 0; i < size; ++i)
                x[static_cast<std::size_t> (i)] = testInput (n + i, rate) * (block % 7 == 3 ? 1.0e-9 : 1.0);

            blocks->processBlock (x.data(), y.data(), size);
            for (int i = 0; i < size; ++i)
            {
                const double expected = frames->processSample (x[static_cast<std::size_t> (i)]);
                const double got = y[static_cast<std::size_t> (i)];
                ASSERT_EQ (std::memcmp (&got, &expected, sizeof got), 0)
                    << rate << " Hz, block " << block << " of " << size << ", frame " << n + i << ": " << got
                    << " instead of " << expected;
            }
            n += size;
        }
    }
}

TEST (DriveActivation, FollowsTanhOverTheWholeRange)
{
    using ostrawen::drive::activation;
    double worst = 0.0;

    for (int n = -1100000; n <= 1100000; ++n)
    {
        const double x = n * 1.0e-5 + 0.3e-6; // off the table grid, both signs, beyond 8
        worst = std::max (worst, std::abs (activation (x) - std::tanh (x)));
    }
    EXPECT_LT (worst, 1e-11);

    // On the grid the table value itself comes back.
    for (int k = 0; k < 4096; k += 7)
        EXPECT_DOUBLE_EQ (activation (k / 512.0), ostrawen::drive::tanhTable[k][0]) << k;

    // The switch at |x| = 8: the exact function from 8 on, the last two table
    // entries just below it.
    EXPECT_EQ (activation (8.0), std::tanh (8.0));
    EXPECT_EQ (activation (-8.0), std::tanh (-8.0));
    EXPECT_EQ (activation (30.0), 1.0);
    const double below = std::nextafter (8.0, 0.0);
    EXPECT_NEAR (activation (below), std::tanh (below), 1e-15);
    EXPECT_NEAR (activation (7.999), std::tanh (7.999), 1e-14);

    EXPECT_EQ (activation (-0.7), -activation (0.7));
    EXPECT_TRUE (std::isnan (activation (std::numeric_limits<double>::quiet_NaN())));
}

TEST (DriveWeights, FixedRowsAndRanges)
{
    namespace data = ostrawen::drive::data;

    // The model's fixed rows, every entry.
    const float raw0[24] = { -0.07723464f, 0.35862276f, -0.12882484f, -0.21739924f, 0.26117706f, 0.21111628f,
                             -0.023158288f, -0.21716316f, 0.2747669f, 0.07194689f, 0.16025335f, -0.419361f,
                             -0.0016862511f, 0.072617054f, -0.16048428f, -0.39246297f, -0.10574002f, -0.3906455f,
                             0.026809603f, -0.010568279f, -0.12442398f, 0.20342855f, -0.07272605f, -0.019887617f };
    const float companded0[24] = { 0.00072845735f, 0.21464147f, -0.06051642f, -0.08931342f, 0.17405938f, -0.08329929f,
                                   -0.21544686f, 0.07567515f, 0.22161344f, 0.12121191f, -0.18270136f, -0.14715026f,
                                   -0.108897984f, 0.048361287f, -0.05660167f, -0.09176441f, -0.065153606f, 0.08030158f,
                                   0.050909717f, -0.19806376f, 0.045076378f, -0.22485949f, -0.0717312f, -0.27317104f };
    const float unit0[12] = { 0.16435517f, 0.4107664f, 0.9635152f, 0.2023224f, -0.07044147f, -0.266922f,
                              0.07488984f, -0.48723665f, -0.115675f, -0.31908128f, 0.19548671f, -0.025390677f };
    const float output[12] = { -0.19741936f, -0.1546134f, -0.10877659f, -0.041437868f, -0.39962855f, -0.21455221f,
                               0.13831851f, 0.21364054f, -0.10593143f, 0.0962738f, 0.55217427f, 0.19795182f };
    for (int j = 0; j < 24; ++j)
    {
        EXPECT_EQ (data::w0[0][j], raw0[j]) << "w0 row 0, column " << j;
        EXPECT_EQ (data::w0[38][j], companded0[j]) << "w0 row 38, column " << j;
    }
    for (int k = 0; k < 12; ++k)
    {
        EXPECT_EQ (data::w1[0][k], unit0[k]) << "w1 row 0, column " << k;
        EXPECT_EQ (data::outputWeights[k], output[k]) << "output weight " << k;
    }
    // Tap delays: every sample of the newest 32, then six longer taps, then
    // two unused entries.
    const int longTaps[8] = { 48, 64, 96, 128, 256, 512, 0, 0 };
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (data::delays[i], i < 32 ? i : longTaps[i - 32]) << "delay " << i;

    // Every fitted value lies in the model's ranges (the fixed rows are given
    // to more digits than the ranges: 0.9635152 in w1's first row).
    for (int i = 0; i < 76; ++i)
        for (int j = 0; j < 24; ++j)
            if (i != 0 && i != 38)
            {
                EXPECT_GE (data::w0[i][j], -0.8301f) << i << "," << j;
                EXPECT_LE (data::w0[i][j], 0.5284f) << i << "," << j;
            }

    for (int j = 1; j < 24; ++j)
        for (int k = 0; k < 12; ++k)
        {
            EXPECT_GE (data::w1[j][k], -0.6345f) << j << "," << k;
            EXPECT_LE (data::w1[j][k], 0.9635f) << j << "," << k;
        }
}

// Heavy is a saturator of the band above 100 Hz: a sine comes out with odd
// harmonics that grow with level, no even ones, and nothing that is not a
// harmonic; quiet signals pass at unity gain.
class DriveCharacter : public ::testing::TestWithParam<double>
{
protected:
    struct Measurement
    {
        double gain = 0.0;      // fundamental out / in, before the +9 dB
        double harmonics[8] {}; // dB re fundamental, index = harmonic number
        double residual = 0.0;  // dB re fundamental: everything else
    };

    static Measurement measure (double sampleRate, double levelDb)
    {
        constexpr double f0 = 1000.0;
        const double amplitude = std::pow (10.0, levelDb / 20.0);
        const int periods = 440;
        const std::size_t span = static_cast<std::size_t> (std::lround (periods * sampleRate / f0));
        const std::size_t frames = span + 8192;

        auto core = preparedCore (sampleRate);
        std::vector<double> y (frames);
        for (std::size_t n = 0; n < frames; ++n)
            y[n] = heavyGain * core->processSample (amplitude * std::sin (2.0 * pi * f0 * n / sampleRate));

        Measurement m;
        const double a1 = helpers::amplitude (y, f0, sampleRate, span);
        m.gain = a1 / heavyGain / amplitude;

        double harmonicPower = 0.0;
        for (int k = 1; k * f0 < 0.5 * sampleRate; ++k)
        {
            const double ak = helpers::amplitude (y, k * f0, sampleRate, span);
            harmonicPower += 0.5 * ak * ak;
            if (k >= 2 && k <= 7)
                m.harmonics[k] = helpers::decibels (ak / a1 + 1e-300);
        }

        double total = 0.0;
        for (std::size_t n = frames - span; n < frames; ++n)
            total += y[n] * y[n];
        total /= static_cast<double> (span);
        m.residual = 10.0 * std::log10 (std::max (total - harmonicPower, 1e-30) / (0.5 * a1 * a1));
        return m;
    }
};

TEST_P (DriveCharacter, SineBecomesOddHarmonicsGrowingWithLevel)
{
    const double rate = GetParam();
    const Measurement quiet = measure (rate, -60.0);
    const Measurement soft = measure (rate, -20.0);
    const Measurement loud = measure (rate, 0.0);

    for (const auto* m : { &soft, &loud })
        std::printf ("  %.1f kHz, 1 kHz at %s dBFS: H2..H7 %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f dB, residual %6.1f dB\n",
                     rate / 1000.0, m == &soft ? "-20" : "  0", m->harmonics[2], m->harmonics[3], m->harmonics[4],
                     m->harmonics[5], m->harmonics[6], m->harmonics[7], m->residual);

    EXPECT_NEAR (helpers::decibels (quiet.gain), 0.0, 0.5);
    EXPECT_LT (quiet.harmonics[3], -40.0);

    // Odd harmonics: clearly there at -20 dBFS, stronger at full scale, and
    // falling with their order.
    EXPECT_GT (soft.harmonics[3], -30.0);
    EXPECT_GT (loud.harmonics[3], soft.harmonics[3]);
    EXPECT_GT (loud.harmonics[3], loud.harmonics[5]);
    EXPECT_GT (loud.harmonics[5], loud.harmonics[7]);

    // An odd system: even harmonics only at the level of numerical noise (and
    // of the interpolated taps' asymmetry at 44.1 kHz).
    for (const auto* m : { &soft, &loud })
        for (int k : { 2, 4, 6 })
            EXPECT_LT (m->harmonics[k], m->harmonics[3] - 50.0) << "H" << k;

    // Nothing but harmonics: no noise. (At 44.1 kHz the full-scale clip's
    // harmonics above 22 kHz fold back between the harmonics; at 48 kHz they
    // fold onto harmonics of 1 kHz.)
    EXPECT_LT (soft.residual, -50.0);
    if (rate == 48000.0)
    {
        EXPECT_LT (loud.residual, -50.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, DriveCharacter, ::testing::Values (44100.0, 48000.0));
