#pragma once

#include <cmath>
#include <complex>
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

// Complex amplitude of the component at `frequency`, measured with a Hann
// window over `frames` frames starting at `start`. Unlike amplitude() it
// needs no whole number of periods, and other components (and the mirror
// image of this one) leak in only faintly. The phase is counted from `start`.
inline std::complex<double> phasor (const std::vector<double>& signal, double frequency, double sampleRate,
                                    std::size_t start, std::size_t frames)
{
    constexpr double pi = 3.14159265358979323846;
    std::complex<double> sum;
    double weights = 0.0;

    for (std::size_t n = 0; n < frames; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (static_cast<double> (n) + 0.5) / static_cast<double> (frames));
        const double phase = 2.0 * pi * frequency * static_cast<double> (n) / sampleRate;
        sum += w * signal[start + n] * std::polar (1.0, -phase);
        weights += w;
    }

    return 2.0 * sum / weights;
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
