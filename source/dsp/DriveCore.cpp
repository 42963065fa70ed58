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
    rate = r;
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
    std::fill (std::begin (companded), std::end (companded), 0.0f);
    writePosition = 0;
    filled = 0;
}

double Core::crossover (double x, double& high) noexcept
{
    high = highpass[1].process (highpass[0].process (x));
    return lowpass[1].process (lowpass[0].process (x));
}

void Core::store (double high, float compandedHigh) noexcept
{
    history[writePosition] = history[writePosition + historySize] = high;
    companded[writePosition] = companded[writePosition + historySize] = compandedHigh;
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
    const int newest = (writePosition == 0 ? historySize - 1 : writePosition - 1) + historySize;
    const double a = history[newest - taps.delays[tap]];
    const double b = history[newest - taps.delays[tap] - 1];
    return a + (b - a) * taps.fractions[tap];
}

kernels::TapSource Core::tapSource (double high, float compandedHigh) const noexcept
{
    const int newest = writePosition + historySize;
    return { history + newest, companded + newest, high, compandedHigh };
}

double Core::processSample (double x) noexcept
{
    double high = 0.0;
    const double low = crossover (x, high);

    // Only whole taps read the stored companded value; with fractional taps
    // every companded input is computed from its interpolated sample.
    float compandedHigh = 0.0f, unused = 0.0f;
    if (taps.wholeTaps)
        kernels::compandPair (high, high, compandedHigh, unused);

    // The taps are read before the new sample is stored (it comes along in
    // a register): no read waits for that store.
    double part = 0.0;
    if (networkReady())
    {
        float features[numInputs];
        kernels::features (tapSource (high, compandedHigh), taps, features);
        store (high, compandedHigh);
        part = outputStage (kernels::network (features));
    }
    else
    {
        store (high, compandedHigh);
    }

    advance();
    return low + part;
}

void Core::processPair (Core& first, Core& second, double x0, double x1, double& y0, double& y1) noexcept
{
    // Models prepared for different rates read different taps; they take
    // their turns one after the other.
    if (first.rate != second.rate)
    {
        y0 = first.processSample (x0);
        y1 = second.processSample (x1);
        return;
    }

    double high0 = 0.0, high1 = 0.0;
    const double low0 = first.crossover (x0, high0);
    const double low1 = second.crossover (x1, high1);

    float companded0 = 0.0f, companded1 = 0.0f;
    if (first.taps.wholeTaps)
        kernels::compandPair (high0, high1, companded0, companded1);

    const bool ready0 = first.networkReady();
    const bool ready1 = second.networkReady();
    double part0 = 0.0;
    double part1 = 0.0;

    if (ready0 && ready1)
    {
        // Both models' features side by side, as the paired network reads them.
        alignas (64) float paired[2 * numInputs];
        kernels::pairedFeatures (first.tapSource (high0, companded0), second.tapSource (high1, companded1), first.taps, paired);
        first.store (high0, companded0);
        second.store (high1, companded1);

        float o0 = 0.0f, o1 = 0.0f;
        kernels::networkPaired (paired, o0, o1);
        part0 = outputStage (o0);
        part1 = outputStage (o1);
    }
    else if (ready0 || ready1)
    {
        float features[numInputs];
        Core& ready = ready0 ? first : second;
        kernels::features (ready0 ? first.tapSource (high0, companded0) : second.tapSource (high1, companded1), ready.taps, features);
        first.store (high0, companded0);
        second.store (high1, companded1);
        (ready0 ? part0 : part1) = outputStage (kernels::network (features));
    }
    else
    {
        first.store (high0, companded0);
        second.store (high1, companded1);
    }

    first.advance();
    second.advance();
    y0 = low0 + part0;
    y1 = low1 + part1;
}

} // namespace ostrawen::drive
