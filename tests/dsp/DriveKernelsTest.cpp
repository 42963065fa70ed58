#include "dsp/DriveKernelMath.h"
#include "dsp/DriveKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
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

float reference (double v)
{
    return static_cast<float> (std::asinh (256.0 * v) / 6.0);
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
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min() };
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

void expectSameFeatures (void (*compand) (const double*, float*, int), const char* name)
{
    const auto inputs = compandInputs();
    int mismatches = 0;

    for (std::size_t start = 0; start + 38 <= inputs.size(); start += 38)
    {
        float out[38];
        compand (inputs.data() + start, out, 38);
        for (int i = 0; i < 38; ++i)
        {
            const float expected = reference (inputs[start + static_cast<std::size_t> (i)]);
            const bool same = std::isnan (expected) ? std::isnan (out[i]) : floatBits (out[i]) == floatBits (expected);
            if (! same && ++mismatches < 5)
                ADD_FAILURE() << name << ": input " << inputs[start + static_cast<std::size_t> (i)]
                              << " gives " << out[i] << ", the library " << expected;
        }
    }
    EXPECT_EQ (mismatches, 0) << name;

    // Short groups exercise the tails of the vector loops.
    for (int count = 0; count <= 9; ++count)
    {
        float out[9] {};
        compand (inputs.data() + 1000, out, count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (floatBits (out[i]), floatBits (reference (inputs[1000 + static_cast<std::size_t> (i)])))
                << name << " count " << count;
    }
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

TEST (DriveKernels, CompandingMatchesTheLibraryBitForBit)
{
    expectSameFeatures (&kernels::portable::compand, "portable");
    if (kernels::avx2::available())
        expectSameFeatures (&kernels::avx2::compand, "avx2");
    expectSameFeatures (&kernels::compand, "dispatched");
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
        const bool same = std::isnan (expected) ? std::isnan (stored) : floatBits (stored) == floatBits (expected);
        if (! same && ++mismatches < 5)
            ADD_FAILURE() << "input " << v << " stores " << stored << ", the library " << expected;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (DriveKernels, Avx2NetworkEqualsPortableNetwork)
{
    if (! kernels::avx2::available())
        GTEST_SKIP() << "no AVX2 on this processor";

    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);

    for (int trial = 0; trial < 3000; ++trial)
    {
        // From quiet to far beyond the table (sums of 8 and more).
        const float scale = std::pow (10.0f, -4.0f + 6.0f * static_cast<float> (trial % 100) / 100.0f);
        float a[76], b[76];
        for (int i = 0; i < 76; ++i)
        {
            a[i] = scale * unit (rng);
            b[i] = scale * unit (rng);
        }
        if (trial == 7)
            a[3] = std::numeric_limits<float>::quiet_NaN();

        float p0 = 0.0f, p1 = 0.0f, v0 = 0.0f, v1 = 0.0f;
        kernels::portable::networkPair (a, b, p0, p1);
        kernels::avx2::networkPair (a, b, v0, v1);
        const float single = kernels::avx2::network (b);
        const float portableSingle = kernels::portable::network (a);

        if (trial == 7)
        {
            EXPECT_TRUE (std::isnan (p0) && std::isnan (v0));
            continue;
        }
        ASSERT_EQ (floatBits (p0), floatBits (v0)) << "trial " << trial;
        ASSERT_EQ (floatBits (p1), floatBits (v1)) << "trial " << trial;
        ASSERT_EQ (floatBits (single), floatBits (p1)) << "trial " << trial;
        ASSERT_EQ (floatBits (portableSingle), floatBits (p0)) << "trial " << trial;
    }
}
