#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// Small measurement helpers for signal tests.
namespace helpers
{

// Amplitude of the component at `frequency` in `signal` (one DFT bin),
// measured over `frames` frames ending at the signal's end. Exact for a
// component that completes a whole number of periods in that span.
inline double amplitude (const std::vector<double>& signal, double frequency, double sampleRate,
                         std::size_t frames)
{
    constexpr double pi = 3.14159265358979323846;
    const std::size_t start = signal.size() - frames;
    double re = 0.0, im = 0.0;

    for (std::size_t n = 0; n < frames; ++n)
    {
        const double phase = 2.0 * pi * frequency * static_cast<double> (n) / sampleRate;
        re += signal[start + n] * std::cos (phase);
        im -= signal[start + n] * std::sin (phase);
    }

    return 2.0 * std::sqrt (re * re + im * im) / static_cast<double> (frames);
}

inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

inline std::vector<double> sine (double frequency, double amplitude, double sampleRate, std::size_t frames)
{
    constexpr double pi = 3.14159265358979323846;
    std::vector<double> x (frames);
    for (std::size_t n = 0; n < frames; ++n)
        x[n] = amplitude * std::sin (2.0 * pi * frequency * static_cast<double> (n) / sampleRate);
    return x;
}

} // namespace helpers
