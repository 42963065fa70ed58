#pragma once

#include "dsp/CosPi.h"

#include <algorithm>
#include <cmath>

// The pulse's geometry, shared by the engine and the editor's envelope view so
// that the picture and the sound come from the same formulas.
namespace pulse::shape
{

inline double frac (double v) noexcept { return v - std::floor (v); }

inline double beatsPerBar (int numerator, int denominator) noexcept
{
    return 4.0 * std::clamp (numerator, 1, 64) / std::clamp (denominator, 1, 64);
}

// Length of one cycle in beats for the rate pair and the timing modifier.
inline double cycleBeats (int rate, int extraRate, int timing, int numerator, int denominator) noexcept
{
    const double bar = beatsPerBar (numerator, denominator);
    double base = 0.0;

    if (extraRate >= 1)
    {
        switch (std::min (extraRate, 5))
        {
            case 1: base = 4.0 * bar; break;
            case 2: base = 2.0 * bar; break;
            case 3: base = bar; break;
            case 4: base = 2.0; break;
            default: base = 0.125; break;
        }
    }
    else
    {
        constexpr double straight[] = { 1.0, 0.5, 0.25 };
        base = straight[std::clamp (rate, 0, 2)];
    }

    if (timing == 1) return base * 1.5;
    if (timing == 2) return base * 2.0 / 3.0;
    return base;
}

// The audible window in ms. With the one-bar cap, cycles longer than a bar
// sound for at most one bar and rest for the remainder.
inline double windowMs (double lengthPct, double cycleMs, double barMs, bool capAtOneBar) noexcept
{
    if (capAtOneBar && barMs < cycleMs)
        return std::min (lengthPct, 100.0 * barMs / cycleMs) * cycleMs / 100.0;

    return lengthPct * cycleMs / 100.0;
}

// Half a raised cosine: 0 below 0, rising to 1 at x = 1 and staying there.
inline double raisedCosine (double x) noexcept
{
    if (x < 0.0)
        return 0.0;

    if (x >= 1.0)
        return 1.0; // 0.5 - 0.5 cos (pi) is exactly 1; skip the cosine on the hold

    return 0.5 - 0.5 * cosPi (x);
}

// Attack and release fitted into the window; when they do not fit, both
// shrink by the same factor.
struct Fit
{
    double window = 0.0;
    double attack = 1.0e-6;
    double release = 1.0e-6;
};

inline Fit fit (double window, double attackMs, double releaseMs) noexcept
{
    const double k = std::min (window / (attackMs + releaseMs), 1.0);
    return { window, std::max (1.0e-6, k * attackMs), std::max (1.0e-6, k * releaseMs) };
}

// Envelope at cycle phase `phase` (0 <= phase < 1).
inline double envelope (double phase, double cycleMs, const Fit& f) noexcept
{
    const double t = phase * cycleMs;

    if (t >= f.window)
        return 0.0;

    // A quotient of at least 1 holds the curve at 1; when the numerator
    // reaches the denominator the rounded quotient is at least 1 too, so the
    // division (and the cosine) can be left out.
    const double u = f.window - t;
    const double rise = t >= f.attack ? 1.0 : raisedCosine (t / f.attack);
    const double fall = u >= f.release ? 1.0 : raisedCosine (u / f.release);
    return std::min (rise, fall);
}

// Gain of a pulse at depth 0 ... 100 % for envelope value e.
inline double pulseGain (double depthPct, double e) noexcept
{
    return 1.0 - (depthPct / 100.0) * (1.0 - e);
}

} // namespace pulse::shape
