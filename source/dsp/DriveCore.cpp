#include "dsp/DriveCore.h"

#include "dsp/DriveKernelMath.h"
#include "dsp/DriveKernels.h"
#include "dsp/DriveWeights.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace ostrawen::drive
{

double Core::compand (double v) noexcept
{
    return kernels::math::compandedValue (v);
}

Core::Core()
{
    prepare (48000.0);
}

void Core::prepare (double sampleRate) noexcept
{
    // The kernels are chosen on first use; that first use is here, on the
    // preparing thread, never on the audio thread.
    kernels::chosen();

    const double r = std::max (std::min (sampleRate, 192000.0), 32000.0);

    reset();
    warmUpLength = static_cast<std::uint64_t> (std::ceil (512.0 * r / 48000.0));

    std::int32_t delays[numTaps];
    double fractions[numTaps];
    for (int i = 0; i < numTaps; ++i)
    {
        const double d = data::delays[i] * r / 48000.0;
        delays[i] = static_cast<std::int32_t> (d);
        fractions[i] = d - delays[i];
    }
    kernels::planTaps (taps, delays, fractions);

    // 100 Hz, Q = 1/sqrt(2): the cookbook low-pass and high-pass, each used twice.
    const double w = 628.3185307179587 / r;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;

    Biquad lp;
    lp.b0 = (1.0 - cosW) / (2.0 * a0);
    lp.b1 = (1.0 - cosW) / a0;
    lp.b2 = lp.b0;
    lp.a1 = -2.0 * cosW / a0;
    lp.a2 = (1.0 - alpha) / a0;

    Biquad hp = lp;
    hp.b0 = (1.0 + cosW) / (2.0 * a0);
    hp.b1 = -(1.0 + cosW) / a0;
    hp.b2 = hp.b0;

    lowpass[0] = lowpass[1] = lp;
    highpass[0] = highpass[1] = hp;
}

void Core::reset() noexcept
{
    for (auto* section : { &lowpass[0], &lowpass[1], &highpass[0], &highpass[1] })
        section->s1 = section->s2 = 0.0;

    std::fill (std::begin (history), std::end (history), 0.0);
    std::fill (std::begin (raw), std::end (raw), 0.0f);
    std::fill (std::begin (companded), std::end (companded), 0.0f);
    writePosition = 0;
    filled = 0;
}

void Core::crossover (const double* x, double* low, double* high, int frames) noexcept
{
    // The sections are copied in and out, so that their states stay in
    // registers from frame to frame.
    Biquad lp0 = lowpass[0], lp1 = lowpass[1], hp0 = highpass[0], hp1 = highpass[1];
    for (int f = 0; f < frames; ++f)
    {
        high[f] = hp1.process (hp0.process (x[f]));
        low[f] = lp1.process (lp0.process (x[f]));
    }
    lowpass[0] = lp0;
    lowpass[1] = lp1;
    highpass[0] = hp0;
    highpass[1] = hp1;
}

void Core::store (const double* high, const float* compandedHigh, int frames) noexcept
{
    // Every slot at its index and again historySize later, the first
    // laneFrames slots a third time. The floats are kept only where every
    // tap is whole (the network reads them there).
    for (int f = 0; f < frames; ++f)
    {
        const int p = writePosition;
        history[p] = history[p + historySize] = high[f];
        if (p < kernels::laneFrames)
            history[p + 2 * historySize] = high[f];

        if (taps.wholeTaps)
        {
            const float rawHigh = static_cast<float> (high[f]);
            raw[p] = raw[p + historySize] = rawHigh;
            companded[p] = companded[p + historySize] = compandedHigh[f];
            if (p < kernels::laneFrames)
            {
                raw[p + 2 * historySize] = rawHigh;
                companded[p + 2 * historySize] = compandedHigh[f];
            }
        }

        writePosition = p + 1 == historySize ? 0 : p + 1;
    }
}

double Core::tapValue (int tap) const noexcept
{
    // The newest sample of the last frame sits just before the write position.
    const int newest = (writePosition == 0 ? historySize - 1 : writePosition - 1) + historySize;
    const double a = history[newest - taps.delays[tap]];
    const double b = history[newest - taps.delays[tap] - 1];
    return a + (b - a) * taps.fractions[tap];
}

double Core::processSample (double x) noexcept
{
    double y = 0.0;
    processBlock (&x, &y, 1);
    return y;
}

void Core::processBlock (const double* x, double* y, int frames) noexcept
{
    const auto& implementation = kernels::chosen();

    // Where every tap is whole the network reads the rings themselves;
    // otherwise the interpolated features are worked out into `features`,
    // whose rows are set up once for the whole block.
    kernels::Features features;
    kernels::FeatureRows featureRows;
    if (! taps.wholeTaps)
        featureRows = kernels::rowsOf (features);

    for (int done = 0; done < frames;)
    {
        // A group ends where the warm-up does, so the network joins at its
        // exact frame.
        const bool ready = filled >= warmUpLength;
        int n = std::min (frames - done, kernels::laneFrames);
        if (! ready)
            n = static_cast<int> (std::min<std::uint64_t> (static_cast<std::uint64_t> (n), warmUpLength - filled));

        double low[kernels::laneFrames], high[kernels::laneFrames];
        crossover (x + done, low, high, n);

        // Only whole taps read the stored companded value; with fractional
        // taps every companded input is computed from its interpolated sample.
        float compandedHigh[kernels::laneFrames] {};
        if (taps.wholeTaps)
            implementation.compand (high, compandedHigh, n);

        // The whole group is stored before its taps are read: each lane's
        // newest sample is the one after the previous lane's.
        const int first = writePosition + historySize;
        store (high, compandedHigh, n);

        double part[kernels::laneFrames] {};
        if (ready)
        {
            if (taps.wholeTaps)
                featureRows = kernels::wholeTapRows (raw + first, companded + first, taps);
            else
                implementation.features (history + first, taps, n, features);

            float sums[kernels::laneFrames];
            implementation.network (featureRows, n, sums);
            implementation.outputStage (sums, part, n);
        }
        else
        {
            filled += static_cast<std::uint64_t> (n);
        }

        for (int f = 0; f < n; ++f)
            y[done + f] = low[f] + part[f];
        done += n;
    }
}

void Core::processPair (Core& first, Core& second, double x0, double x1, double& y0, double& y1) noexcept
{
    y0 = first.processSample (x0);
    y1 = second.processSample (x1);
}

} // namespace ostrawen::drive
