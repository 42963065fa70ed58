#include "dsp/DriveCore.h"

#include "dsp/DriveActivation.h"
#include "dsp/DriveKernelMath.h"
#include "dsp/DriveKernels.h"
#include "dsp/DriveWeights.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace ostrawen::drive
{

namespace
{
    constexpr int numInputs = 2 * Core::numTaps;
    constexpr double preScale = 15.962098519751036;
    constexpr double postScale = 0.0632455532;

    inline double outputStage (float o) noexcept
    {
        return postScale * activation (preScale * static_cast<double> (o));
    }
}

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
    const double r = std::max (std::min (sampleRate, 192000.0), 32000.0);

    reset();
    warmUpLength = static_cast<std::uint64_t> (std::ceil (512.0 * r / 48000.0));

    wholeTaps = true;
    for (int i = 0; i < numTaps; ++i)
    {
        const double d = data::delays[i] * r / 48000.0;
        tapDelays[i] = static_cast<std::int32_t> (d);
        tapFractions[i] = d - tapDelays[i];
        wholeTaps = wholeTaps && tapFractions[i] == 0.0;
    }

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
    std::fill (std::begin (companded), std::end (companded), 0.0);
    writePosition = 0;
    filled = 0;
}

double Core::split (double x) noexcept
{
    const double low = lowpass[1].process (lowpass[0].process (x));
    const double high = highpass[1].process (highpass[0].process (x));

    history[writePosition] = high;
    companded[writePosition] = compand (high);
    return low;
}

bool Core::networkReady() noexcept
{
    if (filled < warmUpLength)
    {
        ++filled;
        return false;
    }

    return true;
}

void Core::advance() noexcept
{
    writePosition = writePosition + 1 == historySize ? 0 : writePosition + 1;
}

double Core::tapValue (int tap) const noexcept
{
    // The newest sample of the last frame sits just before the write position.
    int a = static_cast<int> (writePosition) - 1 - tapDelays[tap];
    while (a < 0)
        a += historySize;

    const int b = a == 0 ? historySize - 1 : a - 1;
    return history[a] + (history[b] - history[a]) * tapFractions[tap];
}

void Core::gatherFeatures (float* features) const noexcept
{
    const int newest = static_cast<int> (writePosition);

    if (wholeTaps)
    {
        int first = 0;

        // At 48 kHz the first 32 taps are the newest 32 samples: one
        // contiguous (vectorisable) run unless the ring wraps inside it.
        if (tapDelays[31] == 31 && newest >= 31)
        {
            const double* h = history + newest;
            const double* c = companded + newest;
            for (int i = 0; i < 32; ++i)
            {
                features[i] = static_cast<float> (h[-i]);
                features[numTaps + i] = static_cast<float> (c[-i]);
            }
            first = 32;
        }

        for (int i = first; i < numTaps; ++i)
        {
            int a = newest - tapDelays[i];
            a += a < 0 ? historySize : 0;
            features[i] = static_cast<float> (history[a]);
            features[numTaps + i] = static_cast<float> (companded[a]);
        }
        return;
    }

    double raw[numTaps];
    for (int i = 0; i < numTaps; ++i)
    {
        int a = newest - tapDelays[i];
        a += a < 0 ? historySize : 0;
        const int b = a == 0 ? historySize - 1 : a - 1;
        raw[i] = history[a] + (history[b] - history[a]) * tapFractions[i];
        features[i] = static_cast<float> (raw[i]);
    }

    kernels::compand (raw, features + numTaps, numTaps);

    // Whole taps read the stored companded value (the same float).
    for (int i = 0; i < numTaps; ++i)
        if (tapFractions[i] == 0.0)
        {
            int a = newest - tapDelays[i];
            a += a < 0 ? historySize : 0;
            features[numTaps + i] = static_cast<float> (companded[a]);
        }
}

double Core::processSample (double x) noexcept
{
    const double low = split (x);
    double part = 0.0;

    if (networkReady())
    {
        float features[numInputs];
        gatherFeatures (features);
        part = outputStage (kernels::network (features));
    }

    advance();
    return low + part;
}

void Core::processPair (Core& first, Core& second, double x0, double x1, double& y0, double& y1) noexcept
{
    const double low0 = first.split (x0);
    const double low1 = second.split (x1);
    const bool ready0 = first.networkReady();
    const bool ready1 = second.networkReady();
    double part0 = 0.0;
    double part1 = 0.0;

    if (ready0 && ready1)
    {
        float f0[numInputs], f1[numInputs];
        float o0 = 0.0f, o1 = 0.0f;

        first.gatherFeatures (f0);
        second.gatherFeatures (f1);
        kernels::networkPair (f0, f1, o0, o1);
        part0 = outputStage (o0);
        part1 = outputStage (o1);
    }
    else if (ready0 || ready1)
    {
        float f[numInputs];
        (ready0 ? first : second).gatherFeatures (f);
        (ready0 ? part0 : part1) = outputStage (kernels::network (f));
    }

    first.advance();
    second.advance();
    y0 = low0 + part0;
    y1 = low1 + part1;
}

} // namespace ostrawen::drive
