#pragma once

#include <cmath>

namespace pulse
{

// The largest input magnitude the engine takes: far beyond any signal
// (+600 dBFS) and far inside single precision, so that no square, gain or
// resonance the stages apply to it can overflow.
inline constexpr float largestInput = 0x1p100f;

// Makes a block of input safe for the engine's recursive states (filters,
// level detectors, drive histories), where one sample that is not a finite
// number would otherwise stay for good: a NaN or an infinity becomes silence,
// a finite sample beyond +-largestInput that bound. Ordinary samples are not
// touched, and a block without any other costs one pass of comparisons.
inline void guardInput (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        float* x = channels[c];

        // Counted rather than branched on, so that the pass vectorises; the
        // comparison is false for NaN as well.
        int outside = 0;
        for (int i = 0; i < numSamples; ++i)
            outside += ! (std::abs (x[i]) <= largestInput);

        if (outside == 0)
            continue;

        for (int i = 0; i < numSamples; ++i)
            if (! (std::abs (x[i]) <= largestInput))
                x[i] = std::isfinite (x[i]) ? std::copysign (largestInput, x[i]) : 0.0f;
    }
}

} // namespace pulse
