#include "dsp/BuildTone.h"

#include <algorithm>
#include <cmath>

namespace pulse
{

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double sqrt2 = 1.4142135623730951;
    constexpr double heavyGain = 2.8183829312644537;      // +9 dB
    constexpr double warmOffset = 0.24253562503633297;    // 0.25 / sqrt(1.0625), so that w(0) = 0

    inline double clamp01 (double x) noexcept { return std::clamp (x, 0.0, 1.0); }
    inline double smoothstep (double x) noexcept { return (3.0 - 2.0 * x) * x * x; }

    // Warm: a biased soft clip and its antiderivative.
    inline double warmShape (double v) noexcept
    {
        const double b = v + 0.25;
        return b / std::sqrt (b * b + 1.0) - warmOffset;
    }

    inline double warmIntegral (double v) noexcept
    {
        const double b = v + 0.25;
        return std::sqrt (b * b + 1.0) - warmOffset * v;
    }

    // Grit: the cubic soft clip and its antiderivative.
    inline double gritShape (double v) noexcept
    {
        if (std::abs (v) < 1.0)
            return v - v * v * v / 3.0;
        return v < 0.0 ? -2.0 / 3.0 : 2.0 / 3.0;
    }

    inline double gritIntegral (double v) noexcept
    {
        if (std::abs (v) < 1.0)
        {
            const double v2 = v * v;
            return v2 / 2.0 - v2 * v2 / 12.0;
        }
        return 2.0 * std::abs (v) / 3.0 - 0.25;
    }

    // First-order antiderivative anti-aliasing: the mean of the shaper over
    // the step from the previous input, or the shaper at the midpoint when
    // the step is too small for the difference quotient.
    template <typename Shape, typename Integral>
    inline double antialiased (double u, double previous, Shape shape, Integral integral) noexcept
    {
        if (std::abs (u - previous) > 1.0e-5)
            return (integral (u) - integral (previous)) / (u - previous);
        return shape ((u + previous) / 2.0);
    }

    struct Outputs
    {
        double low, band;
    };

    // Trapezoidal state-variable filter with gain g and damping k.
    inline Outputs stateVariable (double* s, double g, double k, double x) noexcept
    {
        const double band = (s[0] + g * (x - s[1])) / (1.0 + g * (g + k));
        const double low = s[1] + g * band;
        s[0] = 2.0 * band - s[0];
        s[1] = 2.0 * low - s[1];
        return { low, band };
    }
}

BuildTone::BuildTone() = default;

void BuildTone::prepare (double newSampleRate)
{
    // A fresh copy comes from static storage: the stage is too large to
    // build on the stack of whatever thread prepares it.
    static const BuildTone fresh;
    *this = fresh;

    const double fs = newSampleRate;
    sampleRate = fs;
    powerCoeff = 1.0 - std::exp (-1.0 / (0.04 * fs));
    gainCoeff = 1.0 - std::exp (-1.0 / (0.008 * fs));
    dcPole = std::exp (-2.0 * pi * 12.0 / fs);
    gritCoeff = 1.0 - std::exp (-2.0 * pi * 1600.0 / fs);
    shelfCoeffs[0] = 1.0 - std::exp (-2.0 * pi * std::min (150.0, 0.4 * fs) / fs);
    shelfCoeffs[1] = 1.0 - std::exp (-2.0 * pi * std::min (2500.0, 0.4 * fs) / fs);

    for (int k = 0; k < numPartials; ++k)
        partialAmplitudes[k] = std::pow (static_cast<double> (k + 1), -1.3);

    for (auto& model : driveModels)
        model.prepare (fs);
}

void BuildTone::reset() noexcept
{
    for (auto& channel : toneStates)
        for (auto& filter : channel)
            filter[0] = filter[1] = 0.0;

    for (auto& channel : resonatorStates)
        for (auto& partial : channel)
            partial[0] = partial[1] = 0.0;

    inputPower = outputPower = 0.0;

    for (int c = 0; c < 2; ++c)
    {
        previousShaperInputs[c][0] = previousShaperInputs[c][1] = 0.0;
        dcPreviousInput[c] = dcPreviousOutput[c] = 0.0;
        gritEmphasis[c] = 0.0;
        shelfStates[c][0] = shelfStates[c][1] = 0.0;
        driveModels[c].reset();
    }

    compensationGain = 1.0;
    coefficientCounter = 0;
    firstGain = true;
    ran = false;
    heavyActive = false;
}

void BuildTone::updateCoefficients (double build, const double* filterWeights, bool harmonic) noexcept
{
    const double fs = sampleRate;
    const double ceiling = 0.4 * fs;
    const auto gain = [fs, ceiling] (double f) { return std::tan (pi * std::min (f, ceiling) / fs); };
    const double t = clamp01 (build / 0.78);

    lowpassG = gain (180.0 * std::pow (std::min (ceiling, 18000.0) / 180.0, t));
    highpassG = gain (12000.0 * std::pow (0.005, t));
    peakG = gain (100.0 * std::pow (90.0, build));

    // The resonators follow Build only while they can be heard.
    if (filterWeights[2] > 0.0 && (harmonic || harmonicMix > 0.0))
    {
        const double fundamental = 60.0 * std::pow (150.0, build);

        for (int k = 0; k < numPartials; ++k)
        {
            const double f = (k + 1) * fundamental;
            resonatorG[k] = gain (f);
            partialFades[k] = 1.0 - smoothstep (clamp01 ((f - 0.32 * fs) / (0.08 * fs)));
        }
    }

    excitement = smoothstep (clamp01 ((build - 0.75) * 4.0));
}

double BuildTone::warm (int c, double x, double drive) noexcept
{
    const double u = x * (1.0 + 28.0 * drive);
    double& p = previousShaperInputs[c][0];
    const double m = antialiased (u, p, warmShape, warmIntegral);
    p = u;

    // DC blocker at 12 Hz: the biased curve leaves an offset.
    const double r = dcPole * dcPreviousOutput[c] + (m - dcPreviousInput[c]);
    dcPreviousInput[c] = m;
    dcPreviousOutput[c] = r;
    return r;
}

double BuildTone::grit (int c, double x, double drive) noexcept
{
    double& e = gritEmphasis[c];
    e = e + (x - e) * gritCoeff;

    const double v = (x + 0.5 * drive * (x - e)) * (1.0 + 40.0 * drive);
    double& q = previousShaperInputs[c][1];
    const double shaped = antialiased (v, q, gritShape, gritIntegral);
    q = v;
    return shaped;
}

double BuildTone::tone (int c, double x, double build, const double* filterWeights) noexcept
{
    const double s = smoothstep (clamp01 ((build - 0.55) / 0.23));

    const Outputs lp = stateVariable (toneStates[c][0], lowpassG, sqrt2, x);
    const Outputs hpFilter = stateVariable (toneStates[c][1], highpassG, sqrt2, x);
    const Outputs peakFilter = stateVariable (toneStates[c][2], peakG, 1.1, x);

    const double lowpassOut = lp.low + s * (x - lp.low);
    const double hp = x - sqrt2 * hpFilter.band - hpFilter.low;
    const double highpassOut = hp + s * (x - hp);
    const double band = 1.1 * peakFilter.band;

    double series = 0.0;
    if (filterWeights[2] > 0.0 && harmonicMix > 0.0)
        for (int k = 0; k < numPartials; ++k)
            series += 0.04 * stateVariable (resonatorStates[c][k], resonatorG[k], 0.04, x).band
                      * partialFades[k] * partialAmplitudes[k];

    const double peakOut = x + 1.51188643150958 * (1.0 - harmonicMix) * band + 2.8 * harmonicMix * series;

    return filterWeights[0] * lowpassOut + filterWeights[1] * highpassOut + filterWeights[2] * peakOut;
}

double BuildTone::excite (int c, double y, const double* filterWeights) noexcept
{
    double& low150 = shelfStates[c][0];
    double& low2500 = shelfStates[c][1];
    low150 = low150 + (y - low150) * shelfCoeffs[0];
    low2500 = low2500 + (y - low2500) * shelfCoeffs[1];

    const double high = y - low2500;
    const double addition = filterWeights[0] * 2.16227766016838 * high
                          + filterWeights[1] * (0.5848931924611136 * high + 0.9952623149688795 * low150)
                          + filterWeights[2] * 0.5848931924611136 * high;

    return y + addition * excitement;
}

void BuildTone::process (const double* input, double* output, int channels, double build, double drive,
                         const double* characterWeights, const double* filterWeights, bool harmonic) noexcept
{
    channels = std::clamp (channels, 1, 2);
    ran = true;

    if (coefficientCounter == 0)
        updateCoefficients (build, filterWeights, harmonic);
    coefficientCounter = (coefficientCounter + 1) % 32;

    const double mixStep = 1.0 / (0.02 * sampleRate);
    harmonicMix += std::clamp ((harmonic ? 1.0 : 0.0) - harmonicMix, -mixStep, mixStep);
    if (harmonicMix == 0.0 && harmonicActive)
        for (auto& channel : resonatorStates)
            for (auto& partial : channel)
                partial[0] = partial[1] = 0.0;
    harmonicActive = harmonicMix > 0.0;

    const bool heavy = drive > 0.0 && characterWeights[2] > 0.0;
    if (! heavy && heavyActive)
        for (auto& model : driveModels)
            model.reset();
    heavyActive = heavy;

    // The Heavy models of both channels run first (side by side when there
    // are two); they depend only on the input.
    double heavyOut[2] = { input[0], channels > 1 ? input[1] : 0.0 };
    if (heavy)
    {
        if (channels > 1)
            ostrawen::drive::Core::processPair (driveModels[0], driveModels[1], input[0], input[1], heavyOut[0], heavyOut[1]);
        else
            heavyOut[0] = driveModels[0].processSample (input[0]);

        for (int c = 0; c < channels; ++c)
            heavyOut[c] *= heavyGain;
    }

    double driven[2] {};
    double inputSum = 0.0;
    double outputSum = 0.0;

    for (int c = 0; c < channels; ++c)
    {
        const double x = input[c];
        const double mixed = characterWeights[0] * warm (c, x, drive)
                           + characterWeights[1] * grit (c, x, drive)
                           + characterWeights[2] * heavyOut[c];
        driven[c] = x + (mixed - x) * drive;
        inputSum += x * x;
        outputSum += driven[c] * driven[c];
    }

    // Level compensation: the driven signal is brought back to the input's
    // smoothed power. The first frame that carries signal sets the gain at once.
    inputPower = inputPower + (inputSum - inputPower) * powerCoeff;
    outputPower = outputPower + (outputSum - outputPower) * powerCoeff;
    const double target = outputPower > 1.0e-14 ? std::clamp (std::sqrt (inputPower / outputPower), 0.0078125, 2.0) : 1.0;

    if (firstGain && inputSum > 1.0e-10)
    {
        compensationGain = target;
        firstGain = false;
    }
    else
    {
        compensationGain = compensationGain + (target - compensationGain) * gainCoeff;
    }

    double result[2] {};
    for (int c = 0; c < channels; ++c)
        result[c] = excite (c, tone (c, driven[c] * compensationGain, build, filterWeights), filterWeights);

    for (int c = 0; c < channels; ++c)
        output[c] = result[c];
}

} // namespace pulse
