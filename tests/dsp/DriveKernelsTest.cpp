#include "dsp/DriveActivation.h"
#include "dsp/DriveKernelMath.h"
#include "dsp/DriveKernels.h"
#include "dsp/DriveWeights.h"

#include <gtest/gtest.h>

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

// One implementation of the kernels, as the tests call it.
struct Implementation
{
    const char* name;
    bool available;
    void (*features) (const kernels::TapSource&, const kernels::TapPlan&, float*);
    void (*pairedFeatures) (const kernels::TapSource&, const kernels::TapSource&, const kernels::TapPlan&, float*);
    void (*compandPair) (double, double, float&, float&);
    float (*network) (const float*);
    void (*networkPaired) (const float*, float&, float&);
    void (*compand) (const double*, float*, int);
    void (*activate) (const float*, float*, int);
};

#define OSTRAWEN_IMPLEMENTATION(ns, isAvailable)                                                           \
    Implementation { #ns, isAvailable, &kernels::ns::features, &kernels::ns::pairedFeatures,                \
                     &kernels::ns::compandPair, &kernels::ns::network, &kernels::ns::networkPaired,         \
                     &kernels::ns::compand, &kernels::ns::activate }

std::vector<Implementation> implementations()
{
    return { OSTRAWEN_IMPLEMENTATION (portable, true),
             OSTRAWEN_IMPLEMENTATION (avx2, kernels::avx2::available()),
             OSTRAWEN_IMPLEMENTATION (avx512, kernels::avx512::available()) };
}

// The vector implementations, each checked against the portable one.
std::vector<Implementation> vectorImplementations()
{
    std::vector<Implementation> v;
    for (const auto& i : implementations())
        if (i.available && std::string (i.name) != "portable")
            v.push_back (i);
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

// A doubled history ring (and companded ring) at one rate, filled with
// values of every kind, and the taps set up the way the model does it.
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
        history.resize (2 * size + 16);
        companded.resize (2 * size + 16);
        for (int i = 0; i < size; ++i)
        {
            double v = 0.8 * unit (rng);
            if (i % 17 == 0)
                v = 0.0;
            else if (i % 23 == 0)
                v = -0.0;
            else if (i % 13 == 0)
                v *= 1.0e-9;
            history[static_cast<std::size_t> (i)] = history[static_cast<std::size_t> (i + size)] = v;
            companded[static_cast<std::size_t> (i)] = companded[static_cast<std::size_t> (i + size)] = reference (v);
        }
    }

    // The frame whose newest sample would be stored at ring index p.
    kernels::TapSource source (int p, double newest) const
    {
        return { history.data() + p + size, companded.data() + p + size, newest, reference (newest) };
    }

    static constexpr int size = kernels::historySize;
    kernels::TapPlan plan;
    std::vector<double> history;
    std::vector<float> companded;
};

const double rates[] = { 32000.0, 44100.0, 48000.0, 64000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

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
    if (! kernels::avx512::available())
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
    kernels::avx512::approximateCompand (v.data(), q.data(), static_cast<int> (v.size()));

    std::int64_t worst = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        const double library = std::asinh (256.0 * v[i]) / 6.0;
        const auto fast = static_cast<std::int64_t> (kernels::math::toBits (q[i]));
        const auto exact = static_cast<std::int64_t> (kernels::math::toBits (library));
        worst = std::max (worst, std::abs (fast - exact));
    }
    EXPECT_LT (worst * 16, kernels::avx512::approximateCompandMargin()) << "worst " << worst << " units in the last place";
}

TEST (DriveKernels, CompandingMatchesTheLibraryBitForBit)
{
    const auto inputs = compandInputs();
    auto all = implementations();
    all.push_back ({ "dispatched", true, nullptr, nullptr, &kernels::compandPair, nullptr, nullptr, &kernels::compand, nullptr });

    for (const auto& impl : all)
    {
        if (! impl.available)
            continue;

        int mismatches = 0;
        for (std::size_t start = 0; start + 38 <= inputs.size(); start += 38)
        {
            float out[38];
            impl.compand (inputs.data() + start, out, 38);
            for (int i = 0; i < 38; ++i)
            {
                const double v = inputs[start + static_cast<std::size_t> (i)];
                if (! sameFloat (out[i], reference (v)) && ++mismatches < 5)
                    ADD_FAILURE() << impl.name << ": input " << v << " gives " << out[i] << ", the library " << reference (v);
            }
        }
        EXPECT_EQ (mismatches, 0) << impl.name;

        // Short groups exercise the tails of the vector loops.
        for (int count = 0; count <= 9; ++count)
        {
            float out[9] {};
            impl.compand (inputs.data() + 1000, out, count);
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE (sameFloat (out[i], reference (inputs[1000 + static_cast<std::size_t> (i)])))
                    << impl.name << " count " << count;
        }

        // The pair for the stored companded history.
        for (std::size_t i = 0; i + 1 < inputs.size(); i += 7)
        {
            float c0 = 0.0f, c1 = 0.0f;
            impl.compandPair (inputs[i], inputs[i + 1], c0, c1);
            ASSERT_TRUE (sameFloat (c0, reference (inputs[i])) && sameFloat (c1, reference (inputs[i + 1])))
                << impl.name << ": inputs " << inputs[i] << ", " << inputs[i + 1];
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

    for (const auto& impl : implementations())
    {
        if (! impl.available)
            continue;

        std::vector<float> y (x.size());
        impl.activate (x.data(), y.data(), static_cast<int> (x.size()));
        int mismatches = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (! sameFloat (y[i], expected[i]) && ++mismatches < 5)
                ADD_FAILURE() << impl.name << ": activation of " << x[i] << " gives " << y[i] << ", the table " << expected[i];
        EXPECT_EQ (mismatches, 0) << impl.name;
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

    for (const auto& impl : vectorImplementations())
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
                impl.activate (x.data(), y.data(), static_cast<int> (n));
                for (std::size_t i = 0; i < n; ++i)
                    if (! sameFloat (y[i], expected[i]) && ++mismatches < 5)
                        ADD_FAILURE() << impl.name << ": activation of " << x[i] << " gives " << y[i] << ", the table " << expected[i];
            }
        }
        EXPECT_EQ (mismatches, 0) << impl.name;
    }
}

TEST (DriveKernels, VectorNetworksEqualThePortableNetwork)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);

    for (int trial = 0; trial < 3000; ++trial)
    {
        // From quiet to far beyond the table (sums of 8 and more).
        const float scale = std::pow (10.0f, -4.0f + 6.0f * static_cast<float> (trial % 100) / 100.0f);
        float a[kernels::numFeatures], b[kernels::numFeatures], paired[2 * kernels::numFeatures];
        for (int i = 0; i < kernels::numFeatures; ++i)
        {
            a[i] = scale * unit (rng);
            b[i] = scale * unit (rng);
        }
        if (trial == 7)
            a[3] = std::numeric_limits<float>::quiet_NaN();
        kernels::interleave (a, b, paired);

        float p0 = 0.0f, p1 = 0.0f;
        kernels::portable::networkPaired (paired, p0, p1);
        ASSERT_TRUE (sameFloat (kernels::portable::network (a), p0) && sameFloat (kernels::portable::network (b), p1))
            << "trial " << trial << ": the paired portable network differs from the single one";

        for (const auto& impl : vectorImplementations())
        {
            float v0 = 0.0f, v1 = 0.0f;
            impl.networkPaired (paired, v0, v1);
            ASSERT_TRUE (sameFloat (v0, p0) && sameFloat (v1, p1)) << impl.name << " paired, trial " << trial;
            ASSERT_TRUE (sameFloat (impl.network (b), p1)) << impl.name << " single, trial " << trial;
        }
    }
}

TEST (DriveKernels, FeaturesFollowTheTapFormula)
{
    // Tap i reads the sample `delay` frames back and, with a fraction, moves
    // towards the one before it; the companded input is asinh (256 raw) / 6
    // of that, or of the sample itself for a whole tap.
    for (const double rate : rates)
    {
        const Rings rings (rate);
        const int p = 1234;
        const double newest = 0.3125;

        // The ring as it looks once the newest sample is stored.
        std::vector<double> stored = rings.history;
        stored[static_cast<std::size_t> (p)] = stored[static_cast<std::size_t> (p + Rings::size)] = newest;
        const double* at = stored.data() + p + Rings::size;

        float features[kernels::numFeatures];
        kernels::portable::features (rings.source (p, newest), rings.plan, features);

        for (int i = 0; i < kernels::numTaps; ++i)
        {
            const int d = rings.plan.delays[i];
            const double f = rings.plan.fractions[i];
            const double raw = rings.plan.wholeTaps ? at[-d] : at[-d] + (at[-d - 1] - at[-d]) * f;
            const double companding = f == 0.0 ? at[-d] : raw;
            ASSERT_TRUE (sameFloat (features[i], static_cast<float> (raw))) << rate << " Hz, tap " << i;
            ASSERT_TRUE (sameFloat (features[kernels::numTaps + i], reference (companding))) << rate << " Hz, companded tap " << i;
        }
    }
}

TEST (DriveKernels, VectorFeaturesEqualThePortableFeatures)
{
    for (const double rate : rates)
    {
        const Rings first (rate, 5), second (rate, 6);

        for (int p = 0; p < Rings::size; p += 37)
        {
            const double newest0 = p % 3 == 0 ? -0.0 : 0.001 * p;
            const double newest1 = p % 5 == 0 ? 0.0 : -0.0007 * p;
            const auto s0 = first.source (p, newest0);
            const auto s1 = second.source (p, newest1);

            float expected0[kernels::numFeatures], expected1[kernels::numFeatures], expectedPaired[2 * kernels::numFeatures];
            kernels::portable::features (s0, first.plan, expected0);
            kernels::portable::features (s1, first.plan, expected1);
            kernels::interleave (expected0, expected1, expectedPaired);

            for (const auto& impl : vectorImplementations())
            {
                float single[kernels::numFeatures], paired[2 * kernels::numFeatures];
                impl.features (s0, first.plan, single);
                impl.pairedFeatures (s0, s1, first.plan, paired);
                for (int i = 0; i < kernels::numFeatures; ++i)
                    ASSERT_TRUE (sameFloat (single[i], expected0[i])) << impl.name << ", " << rate << " Hz, p " << p << ", feature " << i;
                for (int i = 0; i < 2 * kernels::numFeatures; ++i)
                    ASSERT_TRUE (sameFloat (paired[i], expectedPaired[i])) << impl.name << " paired, " << rate << " Hz, p " << p << ", entry " << i;
            }
        }
    }
}
