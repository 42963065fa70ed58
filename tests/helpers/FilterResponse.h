#pragma once

#include <cmath>
#include <complex>

// Frequency responses of the filter forms the signal path is built from,
// evaluated on the unit circle. Tests compare a gain measured from the output
// with the one the filter's own formula gives at that frequency.
namespace helpers::response
{

using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

// z^-1 at frequency f.
inline Complex unitDelay (double f, double sampleRate) { return std::polar (1.0, -2.0 * pi * f / sampleRate); }

// The one-pole smoother s <- s + (x - s) a, read after its update.
inline Complex onePole (double a, Complex z1) { return a / (1.0 - (1.0 - a) * z1); }

// The trapezoidal one-pole low-pass with gain g = tan (pi fc / fs).
inline Complex trapezoidalLowpass (double g, Complex z1) { return g * (1.0 + z1) / ((1.0 + g) + (g - 1.0) * z1); }

// The trapezoidal state-variable filter with gain g and damping k: the
// bilinear image of 1 / (s^2 + k s + 1) tuned to the frequency g is warped for.
struct StateVariable
{
    Complex low, band, high;
};

inline StateVariable stateVariable (double g, double k, Complex z1)
{
    const Complex s = (1.0 - z1) / (g * (1.0 + z1));
    const Complex d = s * s + k * s + 1.0;
    return { 1.0 / d, s / d, s * s / d };
}

inline double smoothstep (double x)
{
    x = std::fmin (std::fmax (x, 0.0), 1.0);
    return (3.0 - 2.0 * x) * x * x;
}

inline double decibelsToGain (double dB) { return std::pow (10.0, dB / 20.0); }

} // namespace helpers::response
