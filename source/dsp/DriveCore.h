#pragma once

#include "dsp/DriveKernels.h"

#include <cstdint>

namespace ostrawen::drive
{

// One channel of the Heavy drive character. A 100 Hz crossover splits the
// input; the band below passes unshaped, the band above feeds 38 delayed taps
// (raw and companded) into a small fixed-weight network whose bounded output
// is added back to the low band. The taps are scaled to the sample rate, so
// the model needs no oversampling. Allocates nothing; audio thread only.
class Core
{
public:
    static constexpr int numTaps = kernels::numTaps;
    static constexpr int historySize = kernels::historySize; // ring slots: the longest tap at 192 kHz and its neighbour, plus a group of frames

    // Transposed direct form II.
    struct Biquad
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        double process (double x) noexcept
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    // The companding of the network's second set of inputs, asinh(256 v) / 6,
    // as stored in the companded history (see kernels::math::compandedValue).
    static double compand (double v) noexcept;

    // Ready for 48 kHz.
    Core();

    // Sets up the crossover, taps and warm-up for the rate (limited to
    // 32 ... 192 kHz) and resets the model.
    void prepare (double sampleRate) noexcept;

    // Clears every signal state and restarts the warm-up; keeps the set-up.
    void reset() noexcept;

    // One sample in, low band plus network part out.
    double processSample (double x) noexcept;

    // Consecutive samples x[0 ... frames - 1] in, y out: exactly what
    // processSample gives for each in turn, but the network evaluates up to
    // 16 frames at once, one per lane. x and y may be the same array.
    void processBlock (const double* x, double* y, int frames) noexcept;

    // One frame of two channels: processSample on each model.
    static void processPair (Core& first, Core& second, double x0, double x1,
                             double& y0, double& y1) noexcept;

    // The prepared set-up, for inspection.
    const Biquad& lowpassSection (int index) const noexcept { return lowpass[index]; }
    const Biquad& highpassSection (int index) const noexcept { return highpass[index]; }
    int tapDelay (int tap) const noexcept { return taps.delays[tap]; }
    double tapFraction (int tap) const noexcept { return taps.fractions[tap]; }
    std::uint64_t warmUpFrames() const noexcept { return warmUpLength; }

    // The interpolated high-band value a tap reads, counted from the newest
    // sample stored by the last processed frame.
    double tapValue (int tap) const noexcept;

private:
    // Runs the crossover over consecutive frames: low and high band.
    void crossover (const double* x, double* low, double* high, int frames) noexcept;
    // Stores consecutive frames' high band (and companded floats) in the
    // rings, moving on one slot each.
    void store (const double* high, const float* compandedHigh, int frames) noexcept;

    Biquad lowpass[2];
    Biquad highpass[2];

    // The high band and, at rates where every tap is whole, its floats and
    // its companded floats, laid out as kernels::ringLength describes.
    alignas (64) double history[kernels::ringLength] {};
    alignas (64) float raw[kernels::ringLength] {};
    alignas (64) float companded[kernels::ringLength] {};
    kernels::TapPlan taps;
    std::uint64_t warmUpLength = 512;
    std::int32_t writePosition = 0;
    std::uint64_t filled = 0;
};

} // namespace ostrawen::drive
