// The Pan movement's cosine against cos (pi t) worked out in long double.
// The reference folds t onto |u| <= 1/4 around the nearest multiple m/2 of
// 1/2, which is exact, and takes cos (pi u) or sin (pi u) from the library
// with the sign that m mod 4 gives: multiplying a large t, or one near a
// zero of the cosine, by pi first would lose more than a double's unit.
#include "dsp/CosPi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

constexpr long double piL = 3.141592653589793238462643383279502884L;

long double reference (double t)
{
    const long double m = std::nearbyint (2.0L * t);
    const long double u = static_cast<long double> (t) - 0.5L * m;
    switch (static_cast<int> (std::fmod (std::abs (m), 4.0L)))
    {
        case 0: return std::cos (piL * u);
        case 1: return (m > 0 ? -1.0L : 1.0L) * std::sin (piL * u);
        case 2: return -std::cos (piL * u);
        default: return (m > 0 ? 1.0L : -1.0L) * std::sin (piL * u);
    }
}

// Distance in units in the last place of the double nearest the reference.
double ulpsFromReference (double value, double t)
{
    const long double exact = reference (t);
    const double nearest = static_cast<double> (exact);
    // Below 2^-60 (only ever near a zero of the cosine) a unit of 2^-112 is
    // enough to tell a right result from a wrong one.
    const double magnitude = std::max (std::abs (nearest), 0x1p-60);
    const double unit = std::nextafter (magnitude, INFINITY) - magnitude;
    return static_cast<double> (std::abs (static_cast<long double> (value) - exact) / unit);
}

struct Stretch
{
    const char* name;
    double from, step;
    int count;
};

TEST (CosPi, StaysWithinTwoUnitsInTheLastPlaceOverTheWholeCycleAndALongSong)
{
    // Steps that are not fractions of 1/4 land on every fold (u near 0 and
    // near 1/4) and on both sides of each zero of the cosine.
    // clang-format off
    const Stretch stretches[] = {
        { "first cycle",               0.0,      1.0e-5 * 1.00731, 200000 },
        { "negative",                 -2.0,      1.0e-5 * 1.00731, 200000 },
        { "an hour at 1/32 notes",     57600.0,  3.1e-4,           100000 },
        { "a long free run in Hz",     1.0e7,    7.3e-3,           100000 },
    };
    // clang-format on

    for (const auto& s : stretches)
    {
        double worst = 0.0, worstAt = 0.0;
        for (int i = 0; i < s.count; ++i)
        {
            const double t = s.from + i * s.step;
            const double e = ulpsFromReference (pulse::cosPi (t), t);
            if (e > worst)
            {
                worst = e;
                worstAt = t;
            }
        }
        EXPECT_LE (worst, 2.0) << s.name << ": " << worst << " units at t = " << worstAt;
    }
}

TEST (CosPi, ExactAtTheHalfPointsAndEven)
{
    // At multiples of 1/2, where the pulse's raised cosine starts and ends
    // and the Pan movement turns, cos (pi t) is exactly 1, 0 or -1 (a zero of
    // either sign compares equal to 0); at odd multiples of 1/4 it is within
    // two units of sqrt(1/2). Either way the function is even.
    const double half = static_cast<double> (std::sqrt (0.5L));
    struct Point
    {
        double t, expected, tolerance;
    };
    // clang-format off
    const Point points[] = {
        { 0.0,    1.0,   0.0 },     { 0.5,  0.0,   0.0 },     { 1.0,  -1.0,  0.0 },     { 1.5,  0.0,  0.0 },
        { 2.0,    1.0,   0.0 },     { 1001.0, -1.0, 0.0 },    { -7.5, 0.0,   0.0 },
        { 0.25,   half,  2.3e-16 }, { 0.75, -half, 2.3e-16 }, { 1.25, -half, 2.3e-16 }, { 1.75, half, 2.3e-16 },
    };
    // clang-format on
    for (const auto& p : points)
    {
        if (p.tolerance == 0.0)
            EXPECT_EQ (pulse::cosPi (p.t), p.expected) << "t = " << p.t;
        else
            EXPECT_NEAR (pulse::cosPi (p.t), p.expected, p.tolerance) << "t = " << p.t;
        EXPECT_EQ (pulse::cosPi (p.t), pulse::cosPi (-p.t)) << "t = " << p.t;
    }
}

TEST (CosPi, DiffersFromTheLibraryCosineOfTheRoundedProductOnlyByThatRounding)
{
    // The engine used to take std::cos (pi * t). The two can differ by what
    // the product pi * t is off from the true angle (the double nearest pi
    // times t, and half a unit of the product) plus a unit of the result:
    // far below anything audible, about -300 dB of gain at the start of a
    // song, -210 dB after an hour of 1/32 notes and -170 dB after ten
    // million cycles.
    constexpr double pi = 3.14159265358979323846;
    constexpr double piError = 1.2246467991473532e-16; // pi - double (pi)
    for (const double from : { 0.0, 4096.0, 1.0e7 })
        for (int i = 0; i < 20000; ++i)
        {
            const double t = from + i * 1.2345e-4;
            const double product = pi * t;
            const double bound = std::abs (t) * piError + 0.5 * (std::nextafter (product, INFINITY) - product) + 2.3e-16;
            ASSERT_NEAR (pulse::cosPi (t), std::cos (product), bound) << "t = " << t;
        }
}

} // namespace
