#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Two channels side by side, one per lane: every operation works on both
// lanes exactly as the one-channel arithmetic would, so a stereo frame costs
// one pass instead of two. On GCC and Clang the lanes are a vector of the
// compiler's; elsewhere (or with OSTRAWEN_PLAIN_LANES) a plain pair with the
// same operations.
namespace pulse::lanes
{

#if defined(__GNUC__) && ! defined(OSTRAWEN_PLAIN_LANES)

typedef double Lanes __attribute__ ((vector_size (16)));
typedef long long Mask __attribute__ ((vector_size (16))); // all ones where a comparison holds

inline Lanes select (Mask m, Lanes a, Lanes b) noexcept { return m ? a : b; }
inline bool any (Mask m) noexcept { return (m[0] | m[1]) != 0; }
inline bool all (Mask m) noexcept { return (m[0] & m[1]) != 0; }

inline Lanes abs (Lanes v) noexcept
{
    return reinterpret_cast<Lanes> (reinterpret_cast<Mask> (v) & Mask { 0x7fffffffffffffffll, 0x7fffffffffffffffll });
}

inline Lanes sqrt (Lanes v) noexcept
{
#if defined(__SSE2__)
    return _mm_sqrt_pd (v);
#else
    return Lanes { std::sqrt (v[0]), std::sqrt (v[1]) };
#endif
}

#else

struct Lanes
{
    double v[2];

    constexpr Lanes() noexcept : v { 0.0, 0.0 } {}
    constexpr Lanes (double a, double b) noexcept : v { a, b } {}
    double& operator[] (int i) noexcept { return v[i]; }
    double operator[] (int i) const noexcept { return v[i]; }
};

struct Mask
{
    bool v[2];
};

#define OSTRAWEN_LANES_OPERATOR(op)                                                                         \
    inline Lanes operator op (Lanes a, Lanes b) noexcept { return { a.v[0] op b.v[0], a.v[1] op b.v[1] }; } \
    inline Lanes operator op (Lanes a, double b) noexcept { return { a.v[0] op b, a.v[1] op b }; }          \
    inline Lanes operator op (double a, Lanes b) noexcept { return { a op b.v[0], a op b.v[1] }; }

OSTRAWEN_LANES_OPERATOR (+)
OSTRAWEN_LANES_OPERATOR (-)
OSTRAWEN_LANES_OPERATOR (*)
OSTRAWEN_LANES_OPERATOR (/)
#undef OSTRAWEN_LANES_OPERATOR

inline Lanes& operator+= (Lanes& a, Lanes b) noexcept
{
    return a = a + b;
}
inline Mask operator<(Lanes a, double b) noexcept { return { { a.v[0] < b, a.v[1] < b } }; }
inline Mask operator> (Lanes a, double b) noexcept { return { { a.v[0] > b, a.v[1] > b } }; }
inline Mask operator& (Mask a, Mask b) noexcept { return { { a.v[0] && b.v[0], a.v[1] && b.v[1] } }; }
inline Mask operator| (Mask a, Mask b) noexcept { return { { a.v[0] || b.v[0], a.v[1] || b.v[1] } }; }

inline Lanes select (Mask m, Lanes a, Lanes b) noexcept { return { m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1] }; }
inline bool any (Mask m) noexcept { return m.v[0] || m.v[1]; }
inline bool all (Mask m) noexcept { return m.v[0] && m.v[1]; }
inline Lanes abs (Lanes v) noexcept { return { std::fabs (v.v[0]), std::fabs (v.v[1]) }; }
inline Lanes sqrt (Lanes v) noexcept { return { std::sqrt (v.v[0]), std::sqrt (v.v[1]) }; }

#endif

inline Lanes splat (double v) noexcept
{
    return Lanes { v, v };
}

} // namespace pulse::lanes
