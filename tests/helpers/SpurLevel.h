#pragma once

// Spectral purity of a rendered tone: the strongest component apart from the
// tone itself, measured with a Kaiser window whose side lobes lie far below
// anything the checks look for, so that only the signal's own images and
// spurs show.

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace helpers
{

struct Purity
{
    double worstSpurDb = -400.0; // the strongest component apart from the tone
    double worstSpurFrequency = 0.0;
};

// Looks at `frames` samples of `signal` from `start`. `toneFrequency` below 0
// means no tone is expected (everything counts as a spur). Levels are in dB
// relative to a sine of `referenceAmplitude`.
inline Purity measurePurity (const float* signal, int start, int frames, double sampleRate,
                             double toneFrequency, double referenceAmplitude)
{
    // Kaiser window with beta 20: side lobes near -190 dB, main lobe about
    // 6.5 bins either side of a component.
    constexpr double beta = 20.0;
    constexpr int mainLobeBins = 10;

    std::vector<double> windowed (static_cast<size_t> (frames));
    double windowSum = 0.0;
    const double i0Beta = std::cyl_bessel_i (0.0, beta);

    for (int n = 0; n < frames; ++n)
    {
        const double x = 2.0 * n / (frames - 1) - 1.0;
        const double w = std::cyl_bessel_i (0.0, beta * std::sqrt (std::max (0.0, 1.0 - x * x))) / i0Beta;
        windowSum += w;
        windowed[static_cast<size_t> (n)] = w * signal[start + n];
    }

    const int bins = frames / 2 + 1;
    std::vector<std::complex<double>> spectrum (static_cast<size_t> (bins));
    auto* plan = fftw_plan_dft_r2c_1d (frames, windowed.data(), reinterpret_cast<fftw_complex*> (spectrum.data()),
                                       FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);

    // A sine of amplitude a on a bin gives a·sum(w)/2 there.
    const auto levelDb = [&] (int bin) {
        const double amplitude = 2.0 * std::abs (spectrum[static_cast<size_t> (bin)]) / windowSum;
        return 20.0 * std::log10 (std::max (amplitude, 1.0e-20) / referenceAmplitude);
    };

    const double binWidth = sampleRate / frames;
    const int toneBin = toneFrequency >= 0.0 ? static_cast<int> (std::lround (toneFrequency / binWidth)) : -1000;
    Purity purity;

    for (int bin = 0; bin < bins; ++bin)
    {
        const double db = levelDb (bin);

        if (std::abs (bin - toneBin) > mainLobeBins && db > purity.worstSpurDb)
        {
            purity.worstSpurDb = db;
            purity.worstSpurFrequency = bin * binWidth;
        }
    }

    return purity;
}

} // namespace helpers
