/*
 * Gathers the peak and the sum of squares block by block, and turns them into decibels only when
 * asked. The figures can be read at any point between calls to add(), and cover what has been
 * added so far.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace render
{

// Peak and RMS level over everything rendered, all channels together.
class Levels
{
public:
    void add (const juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto* samples = block.getReadPointer (c);

            for (int i = 0; i < numSamples; ++i)
            {
                // Summing in double keeps small squares from being lost in the total of a long
                // render.
                const double x = samples[i];
                peak = std::max (peak, std::abs (x));
                sumOfSquares += x * x;
            }
        }

        // Counts every channel's samples, so the RMS is a mean across channels: a constant 0.5 on
        // the left with a silent right gives about -9.03 dB, not -6.02.
        count += static_cast<juce::int64> (numChannels) * numSamples;
    }

    double peakDb() const noexcept { return toDb (peak); }
    double rmsDb() const noexcept { return toDb (count > 0 ? std::sqrt (sumOfSquares / static_cast<double> (count)) : 0.0); }

private:
    static double toDb (double level) noexcept
    {
        // Silence, or no samples at all, gives minus infinity.
        return level > 0.0 ? 20.0 * std::log10 (level) : -std::numeric_limits<double>::infinity();
    }

    double peak = 0.0;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;
};

} // namespace render
