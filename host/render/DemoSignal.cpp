#include "render/DemoSignal.h"

#include <algorithm>
#include <cmath>

namespace render
{

namespace
{
    constexpr double twoPi = 6.283185307179586476925;

    // A2, E3, A3, C4, G4: open enough to hear each voice through the drive.
    constexpr double chord[] = { 110.0, 164.8138, 220.0, 261.6256, 391.9954 };

    // The right channel's voices are detuned a few cents for width.
    constexpr double rightDetune = 1.0035;

    constexpr double voiceLevel = 0.09;
    constexpr double noiseLevel = 0.03;
    constexpr double fadeInSeconds = 0.02;
    constexpr double fadeOutSeconds = 0.25;
}

DemoSignal::DemoSignal (double sampleRate, juce::int64 lengthInSamples)
    : rate (sampleRate), length (lengthInSamples)
{
    for (int v = 0; v < voices; ++v)
    {
        increment[0][(size_t) v] = chord[v] / rate;
        increment[1][(size_t) v] = chord[v] * rightDetune / rate;
        phase[1][(size_t) v] = 0.25 * v; // the voices do not all start in phase
    }
}

void DemoSignal::read (juce::AudioBuffer<float>& destination, int numSamples)
{
    const double fadeIn = std::max (1.0, fadeInSeconds * rate);
    const double fadeOut = std::max (1.0, fadeOutSeconds * rate);
    // A one-pole low-pass takes the hiss out of the noise.
    const double noiseCoeff = 1.0 - std::exp (-twoPi * 2500.0 / rate);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto n = static_cast<double> (position + i);
        const double envelope = std::clamp (std::min (n / fadeIn, (static_cast<double> (length) - n) / fadeOut), 0.0, 1.0);

        for (int c = 0; c < 2; ++c)
        {
            auto& phases = phase[(size_t) c];
            double sample = 0.0;

            for (int v = 0; v < voices; ++v)
            {
                // Band-limited sawtooth: the first harmonics at 1/k, each
                // sin(kx) from the two below it.
                const double x = twoPi * phases[(size_t) v];
                const double twoCos = 2.0 * std::cos (x);
                double below = 0.0, current = std::sin (x);

                for (int k = 1; k <= harmonics; ++k)
                {
                    sample += current / k;
                    const double next = twoCos * current - below;
                    below = current;
                    current = next;
                }

                phases[(size_t) v] += increment[(size_t) c][(size_t) v];
                phases[(size_t) v] -= std::floor (phases[(size_t) v]);
            }

            auto& state = noiseState[(size_t) c];
            state += (noise.nextDouble() * 2.0 - 1.0 - state) * noiseCoeff;

            const double value = (sample * voiceLevel + state * noiseLevel * 4.0) * envelope;
            destination.setSample (c, i, static_cast<float> (value));
        }
    }

    position += numSamples;
}

} // namespace render
