#include "dsp/DriveActivation.h"
#include "dsp/DriveKernelMath.h"
#include "dsp/DriveKernels.h"
#include "dsp/DriveWeights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kernels = ostrawen::drive::kernels;

namespace
{

std::uint32_t floatBits (float f)
{
    std::uint32_t b;
    std::memcpy (&b, &f, sizeof b);
    return b;
}

float floatFromBits (std::uint32_t b)
{
    float f;
    std::memcpy (&f, &b, sizeof f);
    return f;
}

bool sameFloat (float a, float b)
{
    return std::isnan (a) ? std::isnan (b) : floatBits (a) == floatBits (b);
}

float reference (double v)
{
    return static_cast<float> (std::asinh (256.0 * v) / 6.0);
}

// Every implementation this processor runs, the portable one first.
std::vector<const kernels::Implementation*> implementations()
{
    std::vector<const kernels::Implementation*> v;
    for (const auto* impl : { &kernels::portable(), &kernels::avx2(), &kernels::avx512() })
        if (impl->available)
            v.push_back (impl);
    return v;
}

// The vector implementations, each checked against the portable one.
std::vector<const kernels::Implementation*> vectorImplementations()
{
    auto v = implementations();
    v.erase (v.begin());
    return v;
}

// High-band values the way they occur, from silence-tail magnitudes to
// clipping, plus the awkward ones.
std::vector<double> compandInputs()
{
    std::mt19937_64 rng (7);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    std::vector<double> v;

    for (int n = 0; n < 400000; ++n)
        v.push_back (unit (rng) * std::pow (10.0, -12.0 * std::abs (unit (rng))));
    for (int e = -1074; e <= 1023; e += 3)
        v.push_back (std::ldexp (1.0, e) * (e % 2 == 0 ? 1.0 : -1.3));

    const double awkward[] = { 0.0, -0.0, 1.0e-300, 3.0e-12, 1.4551915228366852e-11, 0.000244140625,
                               1.0, -4.0, 262144.0, 1.0e30, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::quiet_NaN() };
    v.insert (v.end(), std::begin (awkward), std::end (awkward));

    // Values whose result lies right at a midpoint between two floats: the
    // case that has to go back to the library.
    for (float f = 0.001f; f < 1.5f; f *= 1.37f)
    {
        const double mid = 0.5 * (static_cast<double> (f) + static_cast<double> (std::nextafter (f, 2.0f)));
        v.push_back (std::sinh (6.0 * mid) / 256.0);
    }
    return v;
}

// A history ring (and companded ring) laid out as the model keeps it, every
// slot holding a value of some kind, and the taps set up for a rate the way
// the model does it.
struct Rings
{
    explicit Rings (double rate, unsigned seed = 5)
    {
        std::int32_t delays[kernels::numTaps];
        double fractions[kernels::numTaps];
        for (int i = 0; i < kernels::numTaps; ++i)
        {
            const double d = ostrawen::drive::data::delays[i] * rate / 48000.0;
            delays[i] = static_cast<std::int32_t> (d);
            fractions[i] = d - delays[i];
        }
        kernels::planTaps (plan, delays, fractions);

        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        for (int slot = 0; slot < size; ++slot)
        {
            double v = 0.8 * unit (rng);
            if (slot % 17 == 0)
                v = 0.0;
            else if (slot % 23 == 0)
                v = -0.0;
            else if (slot % 13 == 0)
                v *= 1.0e-9;
            else if (slot % 29 == 0)
                v *= 40.0;
            slots.push_back (v);
        }
        fillRings();
    }

    // Puts `values` into the first slots, each twice in a row, so that a
    // tap interpolating between the two meets the value itself.
    void storeTwice (const std::vector<double>& values)
    {
        for (std::size_t k = 0; k < values.size() && 2 * k + 1 < slots.size(); ++k)
            slots[2 * k] = slots[2 * k + 1] = values[k];
        fillRings();
    }

    void fillRings()
    {
        history.clear();
        raw.clear();
        companded.clear();
        for (int j = 0; j < kernels::ringLength; ++j)
        {
            history.push_back (slots[static_cast<std::size_t> (j % size)]);
            raw.push_back (static_cast<float> (history.back()));
            companded.push_back (reference (history.back()));
        }
    }

    // The slot `back` frames before `slot`.
    double sample (int slot, int back) const
    {
        return slots[static_cast<std::size_t> (((slot - back) % size + size) % size)];
    }

    // Where the group whose first frame's newest sample is in `slot` reads.
    int group (int slot) const { return slot + size; }

    static constexpr int size = kernels::historySize;
    kernels::TapPlan plan;
    std::vector<double> slots;
    std::vector<double> history;
    std::vector<float> raw;
    std::vector<float> companded;
};

const double rates[] = { 32000.0, 44100.0, 48000.0, 64000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

// The network for one frame written out from its definition, feature by
// feature, one sum at a time.
float referenceNetwork (const float* features)
{
    using namespace ostrawen::drive;
    float h1[24], h2[12];
    for (int j = 0; j < 24; ++j)
    {
        float sum = 0.0f;
        for (int i = 0; i < 76; ++i)
            sum += features[i] * data::w0[i][j];
        h1[j] = static_cast<float> (activation (sum));
    }
    for (int k = 0; k < 12; ++k)
    {
        float sum = 0.0f;
        for (int j = 0; j < 24; ++j)
            sum += h1[j] * data::w1[j][k];
        h2[k] = static_cast<float> (activation (sum));
    }
    float o = 0.0f;
    for (int k = 0; k < 12; ++k)
        o += h2[k] * data::outputWeights[k];
    return o;
}

} // namespace

TEST (DriveKernels, FastAsinhStaysFarInsideTheRoundingMargin)
{
    // The companding trusts the fast asinh to lie within `margin` units in
    // the last place of the library's; keep a wide safety factor.
    std::int64_t worst = 0;
    for (double a = 3.7252902984619140625e-09; a <= 67108864.0; a *= 1.0000137)
    {
        const std::int64_t fast = static_cast<std::int64_t> (kernels::math::toBits (kernels::math::asinhOfMagnitude (a)));
        const std::int64_t exact = static_cast<std::int64_t> (kernels::math::toBits (std::asinh (a)));
        worst = std::max (worst, std::abs (fast - exact));
    }
    EXPECT_LT (worst * 16, kernels::math::margin) << "worst " << worst << " units in the last place";
}

TEST (DriveKernels, WideCompandingApproximationStaysFarInsideItsMargin)
{
    const auto& wide = kernels::avx512();
    if (! wide.available)
        GTEST_SKIP() << "no AVX-512 on this processor";

    // The AVX-512 companding keeps its own approximation only where it
    // cannot round to another float than the library's; that needs the
    // approximation within its margin, with room to spare.
    std::vector<double> v;
    for (double a = 3.7252902984619140625e-09; a <= 67108864.0; a *= 1.0000137)
    {
        v.push_back (a / 256.0);
        v.push_back (-a / 256.0);
    }
    std::vector<double> q (v.size());
    wide.approximateCompand (v.data(), q.data(), static_cast<int> (v.size()));

    std::int64_t worst = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        const double library = std::asinh (256.0 * v[i]) / 6.0;
        const auto fast = static_cast<std::int64_t> (kernels::math::toBits (q[i]));
        const auto exact = static_cast<std::int64_t> (kernels::math::toBits (library));
        worst = std::max (worst, std::abs (fast - exact));
    }
    EXPECT_LT (worst * 16, wide.approximateCompandMargin) << "worst " << worst << " units in the last place";
}

TEST (DriveKernels, CompandingMatchesTheLibraryBitForBit)
{
    const auto inputs = compandInputs();
    auto all = implementations();
    all.push_back (&kernels::chosen());

    for (const auto* impl : all)
    {
        int mismatches = 0;
        for (std::size_t start = 0; start + 38 <= inputs.size(); start += 38)
        {
            float out[38];
            impl->compand (inputs.data() + start, out, 38);
            for (int i = 0; i < 38; ++i)
            {
                const double v = inputs[start + static_cast<std::size_t> (i)];
                if (! sameFloat (out[i], reference (v)) && ++mismatches < 5)
                    ADD_FAILURE() << impl->name << ": input " << v << " gives " << out[i] << ", the library " << reference (v);
            }
        }
        EXPECT_EQ (mismatches, 0) << impl->name;

        // Short groups exercise the tails of the vector loops; groups of up
        // to 16 are what the model stores for a group of frames.
        for (int count = 0; count <= 17; ++count)
        {
            for (std::size_t start = 0; start + 17 <= inputs.size(); start += 997)
            {
                float out[17] {};
                impl->compand (inputs.data() + start, out, count);
                for (int i = 0; i < count; ++i)
                    ASSERT_TRUE (sameFloat (out[i], reference (inputs[start + static_cast<std::size_t> (i)])))
                        << impl->name << " count " << count << ", input " << inputs[start + static_cast<std::size_t> (i)];
            }
        }
    }
}

TEST (DriveKernels, StoredCompandedValueRoundsToTheLibrarysFloat)
{
    // The companded history keeps a double; the network reads it as a float,
    // which must be the float of the library's asinh.
    int mismatches = 0;
    for (const double v : compandInputs())
    {
        const float expected = reference (v);
        const float stored = static_cast<float> (kernels::math::compandedValue (v));
        if (! sameFloat (stored, expected) && ++mismatches < 5)
            ADD_FAILURE() << "input " << v << " stores " << stored << ", the library " << expected;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (DriveKernels, ActivationMatchesTheScalarTableTanh)
{
    // Every 157th float from 0 to beyond 8, both signs, and the edges: the
    // vector activations must give the scalar code's float exactly.
    std::vector<float> x;
    const std::uint32_t beyondEight = floatBits (8.5f);
    for (std::uint32_t b = 0; b < beyondEight; b += 157)
    {
        x.push_back (floatFromBits (b));
        x.push_back (-floatFromBits (b));
    }
    const float edges[] = { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), 1.0f / 512.0f,
                            std::nextafter (8.0f, 0.0f), 8.0f, -8.0f, std::nextafter (8.0f, 9.0f), 1.0e30f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN() };
    x.insert (x.end(), std::begin (edges), std::end (edges));

    std::vector<float> expected (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        expected[i] = static_cast<float> (ostrawen::drive::activation (static_cast<double> (x[i])));

    for (const auto* impl : implementations())
    {
        std::vector<float> y (x.size());
        impl->activate (x.data(), y.data(), static_cast<int> (x.size()));
        int mismatches = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (! sameFloat (y[i], expected[i]) && ++mismatches < 5)
                ADD_FAILURE() << impl->name << ": activation of " << x[i] << " gives " << y[i] << ", the table " << expected[i];
        EXPECT_EQ (mismatches, 0) << impl->name;
    }
}

// Every float from 0 to beyond 8, both signs: about 2.2 billion activations
// per implementation, some 25 seconds each. Run on request after touching an
// activation (--gtest_also_run_disabled_tests).
TEST (DriveKernels, DISABLED_ActivationMatchesTheScalarCodeForEveryFloat)
{
    const std::uint32_t beyondEight = floatBits (8.5f);
    constexpr std::size_t batch = 1 << 20;
    std::vector<float> x (batch), y (batch), expected (batch);

    for (const auto* impl : vectorImplementations())
    {
        long long mismatches = 0;
        for (std::uint32_t start = 0; start < beyondEight; start += batch)
        {
            const std::size_t n = std::min<std::size_t> (batch, beyondEight - start);
            for (const float sign : { 1.0f, -1.0f })
            {
                for (std::size_t i = 0; i < n; ++i)
                {
                    x[i] = sign * floatFromBits (start + static_cast<std::uint32_t> (i));
                    expected[i] = static_cast<float> (ostrawen::drive::activation (static_cast<double> (x[i])));
                }
                impl->activate (x.data(), y.data(), static_cast<int> (n));
                for (std::size_t i = 0; i < n; ++i)
                    if (! sameFloat (y[i], expected[i]) && ++mismatches < 5)
                        ADD_FAILURE() << impl->name << ": activation of " << x[i] << " gives " << y[i] << ", the table " << expected[i];
            }
        }
        EXPECT_EQ (mismatches, 0) << impl->name;
    }
}

TEST (DriveKernels, LaneNetworkIsTheFrameByFrameNetwork)
{
    // Each lane's sum must be the one frame-by-frame evaluation gives, in
    // every implementation, for full and part groups, from quiet to far
    // beyond the table (sums of 8 and more), with a NaN now and then.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);

    for (int trial = 0; trial < 400; ++trial)
    {
        kernels::Features in;
        const int frames = trial % 5 == 0 ? 1 + trial % 16 : kernels::laneFrames;
        for (int l = 0; l < kernels::laneFrames; ++l)
        {
            const float scale = std::pow (10.0f, -4.0f + 6.0f * static_cast<float> ((trial * 16 + l) % 100) / 100.0f);
            for (int i = 0; i < kernels::numFeatures; ++i)
                in.value[i][l] = l < frames ? scale * unit (rng) : 0.0f;
        }
        if (trial == 7)
            in.value[3][5] = std::numeric_limits<float>::quiet_NaN();

        float expected[kernels::laneFrames];
        for (int l = 0; l < frames; ++l)
        {
            float features[kernels::numFeatures];
            for (int i = 0; i < kernels::numFeatures; ++i)
                features[i] = in.value[i][l];
            expected[l] = referenceNetwork (features);
        }

        for (const auto* impl : implementations())
        {
            float sums[kernels::laneFrames];
            std::fill (std::begin (sums), std::end (sums), -7.0f);
            impl->network (kernels::rowsOf (in), frames, sums);
            for (int l = 0; l < frames; ++l)
                ASSERT_TRUE (sameFloat (sums[l], expected[l]))
                    << impl->name << ", trial " << trial << ", lane " << l << ": " << sums[l] << " instead of " << expected[l];
            for (int l = frames; l < kernels::laneFrames; ++l)
                ASSERT_EQ (sums[l], -7.0f) << impl->name << ": lane " << l << " lies past the group's " << frames << " frames";
        }
    }
}

TEST (DriveKernels, OutputStageIsTheScalarActivationInDouble)
{
    // Network sums of every size the output stage meets, both signs, and
    // the ones the table cannot take (|15.96 o| >= 8, infinities, NaN).
    std::vector<float> sums;
    for (float o = 1.0e-30f; o < 4.0f; o *= 1.0007f)
    {
        sums.push_back (o);
        sums.push_back (-o);
    }
    const float edges[] = { 0.0f, -0.0f, 8.0f / 15.962098519751036f, std::nextafter (8.0f / 15.962098519751036f, 0.0f),
                            1.0e30f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN() };
    sums.insert (sums.end(), std::begin (edges), std::end (edges));

    for (const auto* impl : implementations())
    {
        int mismatches = 0;
        for (std::size_t start = 0; start < sums.size(); start += 13)
        {
            const int frames = static_cast<int> (std::min<std::size_t> (1 + start % 16, sums.size() - start));
            double parts[kernels::laneFrames];
            impl->outputStage (sums.data() + start, parts, frames);
            for (int l = 0; l < frames; ++l)
            {
                const float o = sums[start + static_cast<std::size_t> (l)];
                const double expected = 0.0632455532 * ostrawen::drive::activation (15.962098519751036 * static_cast<double> (o));
                const bool same = std::isnan (expected) ? std::isnan (parts[l])
                                                        : std::memcmp (&parts[l], &expected, sizeof expected) == 0;
                if (! same && ++mismatches < 5)
                    ADD_FAILURE() << impl->name << ": sum " << o << " gives " << parts[l] << ", the scalar stage " << expected;
            }
        }
        EXPECT_EQ (mismatches, 0) << impl->name;
    }
}

TEST (DriveKernels, FeaturesFollowTheTapFormula)
{
    // Lane l's tap i reads the sample `delay` frames before lane l's newest
    // and, with a fraction, moves towards the one before it; the companded
    // input is asinh (256 raw) / 6 of that, or of the sample itself for a
    // whole tap. Where every tap is whole the rows are runs of the rings;
    // otherwise each implementation works the features out, and lanes past
    // the group's frames hold 0.
    for (const double rate : rates)
    {
        const Rings rings (rate);

        for (int slot : { 0, 1, 15, 16, 517, 2048, Rings::size - 16, Rings::size - 3, Rings::size - 1 })
        {
            for (const int frames : { 16, 1, 5 })
            {
                std::vector<std::pair<const char*, kernels::FeatureRows>> results;
                std::vector<kernels::Features> computed (3);
                if (rings.plan.wholeTaps)
                {
                    const int at = rings.group (slot);
                    results.push_back ({ "ring rows", kernels::wholeTapRows (rings.raw.data() + at, rings.companded.data() + at, rings.plan) });
                }
                else
                {
                    for (const auto* impl : implementations())
                    {
                        auto& out = computed[results.size()];
                        std::memset (&out, 0x7f, sizeof out);
                        impl->features (rings.history.data() + rings.group (slot), rings.plan, frames, out);
                        results.push_back ({ impl->name, kernels::rowsOf (out) });
                    }
                }

                for (const auto& [name, rows] : results)
                    for (int l = 0; l < kernels::laneFrames; ++l)
                    {
                        if (l >= frames && rings.plan.wholeTaps)
                            break;

                        for (int i = 0; i < kernels::numTaps; ++i)
                        {
                            const int d = rings.plan.delays[i];
                            const double f = rings.plan.fractions[i];
                            const double a = rings.sample (slot + l, d);
                            const double raw = rings.plan.wholeTaps ? a : a + (rings.sample (slot + l, d + 1) - a) * f;
                            const double companding = f == 0.0 ? a : raw;
                            const float expectedRaw = l < frames ? static_cast<float> (raw) : 0.0f;
                            const float expectedCompanded = l < frames ? reference (companding) : 0.0f;
                            ASSERT_TRUE (sameFloat (rows.row[i][l], expectedRaw))
                                << name << ", " << rate << " Hz, slot " << slot << ", " << frames << " frames, lane " << l << ", tap " << i;
                            ASSERT_TRUE (sameFloat (rows.row[kernels::numTaps + i][l], expectedCompanded))
                                << name << ", " << rate << " Hz, slot " << slot << ", " << frames << " frames, lane " << l
                                << ", companded tap " << i;
                        }
                    }
            }
        }
    }
}

TEST (DriveKernels, FeaturesOfAwkwardSamplesAreTheLibrarysFloats)
{
    // The samples the fast companding cannot settle itself (results right
    // at a midpoint between two floats, beyond its range, infinities, NaN,
    // tiny and subnormal values) go to the scalar code: in full and part
    // groups, wherever they sit among a group's lanes and taps.
    const auto inputs = compandInputs();
    const std::vector<double> awkward (inputs.begin() + 400000, inputs.end());

    for (const double rate : { 44100.0, 32000.0, 88200.0 })
    {
        Rings rings (rate, 3);
        ASSERT_FALSE (rings.plan.wholeTaps) << rate << " Hz";
        rings.storeTwice (awkward);

        for (const auto* impl : implementations())
            for (int slot = 0; slot < Rings::size; slot += 5)
            {
                const int frames = slot % 3 == 0 ? 11 : kernels::laneFrames;
                kernels::Features out;
                std::memset (&out, 0x7f, sizeof out);
                impl->features (rings.history.data() + rings.group (slot), rings.plan, frames, out);

                int mismatches = 0;
                for (int l = 0; l < kernels::laneFrames; ++l)
                    for (int i = 0; i < kernels::numTaps; ++i)
                    {
                        const double f = rings.plan.fractions[i];
                        const double a = rings.sample (slot + l, rings.plan.delays[i]);
                        const double raw = a + (rings.sample (slot + l, rings.plan.delays[i] + 1) - a) * f;
                        const float expected = l < frames ? reference (f == 0.0 ? a : raw) : 0.0f;
                        const float got = out.value[kernels::numTaps + i][l];
                        if (! sameFloat (got, expected) && ++mismatches < 5)
                            ADD_FAILURE() << impl->name << ", " << rate << " Hz, slot " << slot << ", lane " << l << ", tap " << i
                                          << ": companded " << (f == 0.0 ? a : raw) << " gives " << got << ", the library " << expected;
                    }
                ASSERT_EQ (mismatches, 0) << impl->name << ", " << rate << " Hz, slot " << slot;
            }
    }
}

TEST (DriveKernels, ChosenImplementationIsTheWidestAvailable)
{
    const auto& chosen = kernels::chosen();
    ASSERT_TRUE (chosen.available);
#if defined(THRENNOX_PORTABLE_KERNELS)
    EXPECT_EQ (&chosen, &kernels::portable()) << "a portable build uses the portable kernels";
#else
    const auto* widest = implementations().back();
    EXPECT_EQ (&chosen, widest) << chosen.name << " chosen, " << widest->name << " available";
#endif
}
