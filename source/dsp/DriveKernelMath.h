#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Scalar building blocks shared by the portable and the AVX2 kernels; the
// vector code repeats these operations in the same order, lane by lane.
namespace ostrawen::drive::kernels::math
{

inline std::uint64_t toBits (double v) noexcept
{
    std::uint64_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

inline double fromBits (std::uint64_t b) noexcept
{
    double v;
    std::memcpy (&v, &b, sizeof v);
    return v;
}

// Coefficients of the classic minimax logarithm (log(1 + f) via s = f / (2 + f)).
constexpr double lg1 = 6.666666666666735130e-01;
constexpr double lg2 = 3.999999999940941908e-01;
constexpr double lg3 = 2.857142874366239149e-01;
constexpr double lg4 = 2.222219843214978396e-01;
constexpr double lg5 = 1.818357216161805012e-01;
constexpr double lg6 = 1.531383769920937332e-01;
constexpr double lg7 = 1.479819860511658591e-01;
constexpr double ln2Hi = 6.93147180369123816490e-01;
constexpr double ln2Lo = 1.90821492927058770002e-10;

// The odd series of asinh up to a^11, for a below 1/16.
constexpr double s3 = -1.0 / 6.0;
constexpr double s5 = 3.0 / 40.0;
constexpr double s7 = -15.0 / 336.0;
constexpr double s9 = 105.0 / 3456.0;
constexpr double s11 = -945.0 / 42240.0;

constexpr double seriesLimit = 0.0625;
constexpr double largest = 67108864.0;             // 2^26: beyond, the library is asked
constexpr double tiny = 3.7252902984619140625e-09; // 2^-28: asinh(a) rounds to a
constexpr std::int64_t margin = 4096;              // see compandedFeature

// asinh(a) for 0 <= a <= 2^26, a few dozen units in the last place from exact:
// the series below 1/16, log(a + sqrt(a^2 + 1)) above, with the logarithm
// split into exponent and a mantissa in [sqrt(1/2), sqrt(2)).
inline double asinhOfMagnitude (double a) noexcept
{
    const double w = a + std::sqrt (a * a + 1.0);

    std::uint64_t ix = toBits (w) + (std::uint64_t (0x3ff00000 - 0x3fe6a09e) << 32);
    const double k = fromBits (0x4330000000000000ull | (ix >> 52)) - (4503599627370496.0 + 1023.0);
    ix = (ix & 0x000fffffffffffffull) + (std::uint64_t (0x3fe6a09e) << 32);

    const double f = fromBits (ix) - 1.0;
    const double hfsq = 0.5 * f * f;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double z2 = z * z;
    const double t1 = z2 * (lg2 + z2 * (lg4 + z2 * lg6));
    const double t2 = z * (lg1 + z2 * (lg3 + z2 * (lg5 + z2 * lg7)));
    const double logW = s * (hfsq + (t2 + t1)) + k * ln2Lo - hfsq + f + k * ln2Hi;

    const double a2 = a * a;
    const double series = a + a * a2 * (s3 + a2 * (s5 + a2 * (s7 + a2 * (s9 + a2 * s11))));

    return a < seriesLimit ? series : logW;
}

// Whether the float nearest to q is certainly the float nearest to the
// library's value: q must lie more than `margin` units in its last place away
// from every midpoint between two floats.
inline bool clearOfMidpoint (double q) noexcept
{
    const std::int64_t fromMidpoint = std::int64_t (toBits (q) & 0x1fffffffull) - 0x10000000;
    return fromMidpoint > margin || fromMidpoint < -margin;
}

// asinh (256 v) / 6 for the companded history: the fast asinh, or the
// library's where the two could round to different floats, so that the float
// the network reads from it is always the one std::asinh gives.
inline double compandedValue (double v) noexcept
{
    const double y = 256.0 * v;
    const double a = std::abs (y);

    if (a < tiny)
        return y / 6.0;

    if (a <= largest)
    {
        const double q = std::copysign (asinhOfMagnitude (a), y) * (1.0 / 6.0);
        if (clearOfMidpoint (q))
            return q;
    }

    return std::asinh (y) / 6.0;
}

// float (asinh (256 v) / 6), exactly as with std::asinh. Tiny arguments,
// whose asinh is the argument itself, are divided directly.
inline float compandedFeature (double v) noexcept
{
    const double y = 256.0 * v;
    const double a = std::abs (y);

    if (a < tiny)
        return static_cast<float> (y / 6.0);

    if (a <= largest)
    {
        const double q = std::copysign (asinhOfMagnitude (a), y) * (1.0 / 6.0);
        if (clearOfMidpoint (q))
            return static_cast<float> (q);
    }

    return static_cast<float> (std::asinh (y) / 6.0);
}

} // namespace ostrawen::drive::kernels::math
