#include "dsp/BuildTone.h"

#include "dsp/WideClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pulse
{

namespace
{
    using lanes::Lanes;
    using lanes::splat;

    constexpr double pi = 3.14159265358979323846;
    constexpr double sqrt2 = 1.4142135623730951;
    constexpr double heavyGain = 2.8183829312644537;   // +9 dB
    constexpr double warmOffset = 0.24253562503633297; // 0.25 / sqrt(1.0625), so that w(0) = 0

    inline double clamp01 (double x) noexcept { return std::clamp (x, 0.0, 1.0); }
    inline double smoothstep (double x) noexcept { return (3.0 - 2.0 * x) * x * x; }

    // The drive shapers work on one sample at a time: the loops over a
    // pass's frames apply them to every frame at once (vectorised).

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

    // Grit: the cubic soft clip and its antiderivative. Inside and outside
    // |v| < 1 share one division, each with its own operands.
    inline double gritShape (double v) noexcept
    {
        const bool inside = (v < 1.0) & (v > -1.0);
        const double cubic = v - v * v * v / 3.0;
        return inside ? cubic : (v < 0.0 ? -2.0 / 3.0 : 2.0 / 3.0);
    }

    inline double gritIntegral (double v) noexcept
    {
        const bool inside = (v < 1.0) & (v > -1.0);
        const double v2 = v * v;
        const double q = (inside ? v2 * v2 : 2.0 * std::fabs (v)) / (inside ? 12.0 : 3.0);
        return inside ? v2 / 2.0 - q : q - 0.25;
    }

    // First-order antiderivative anti-aliasing: the mean of the shaper over
    // the step from the previous input, or the shaper at the midpoint when
    // the step is too small for the difference quotient.
    template <typename Shape>
    inline double antialiased (double u, double previous, double integralU, double integralPrevious, Shape shape) noexcept
    {
        const double step = u - previous;
        const double quotient = (integralU - integralPrevious) / step;
        const double midpoint = shape ((u + previous) / 2.0);
        return (step > 1.0e-5) | (step < -1.0e-5) ? quotient : midpoint;
    }

    // One step of `count` trapezoidal state-variable filters fed the same x,
    // each with its gain g and the denominator 1 + g (g + k) of its damping
    // k: band[i] and low[i] are filter i's band-pass and low-pass outputs.
    template <int count>
    inline void runFilters (double* __restrict s1, double* __restrict s2, const double* __restrict g,
                            const double* __restrict denominator, double x, double* __restrict band,
                            double* __restrict low) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const double b = (s1[i] + g[i] * (x - s2[i])) / denominator[i];
            const double l = s2[i] + g[i] * b;
            s1[i] = 2.0 * b - s1[i];
            s2[i] = 2.0 * l - s2[i];
            band[i] = b;
            low[i] = l;
        }
    }

    inline double svfDenominator (double g, double k) noexcept { return 1.0 + g * (g + k); }

    inline bool sameBits (double a, double b) noexcept { return std::memcmp (&a, &b, sizeof a) == 0; }
}

BuildTone::BuildTone()
{
    mixStep = 1.0 / (0.02 * sampleRate);
    for (auto& d : filterDenominator)
        d = 1.0;
    clearStates();
}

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
    mixStep = 1.0 / (0.02 * fs);
    dcPole = std::exp (-2.0 * pi * 12.0 / fs);
    gritCoeff = 1.0 - std::exp (-2.0 * pi * 1600.0 / fs);
    shelfCoeffs[0] = 1.0 - std::exp (-2.0 * pi * std::min (150.0, 0.4 * fs) / fs);
    shelfCoeffs[1] = 1.0 - std::exp (-2.0 * pi * std::min (2500.0, 0.4 * fs) / fs);

    for (int k = 0; k < numPartials; ++k)
        partialAmplitudes[k] = std::pow (static_cast<double> (k + 1), -1.3);

    for (auto& model : driveModels)
        model.prepare (fs);
}

void BuildTone::clearResonators() noexcept
{
    for (int c = 0; c < 2; ++c)
        for (int i = firstResonatorSlot; i < numSlots; ++i)
            filterS1[c][i] = filterS2[c][i] = 0.0;
}

void BuildTone::setFilter (int slot, double g, double damping) noexcept
{
    filterG[slot] = g;
    filterDenominator[slot] = svfDenominator (g, damping);
}

void BuildTone::clearStates() noexcept
{
    for (auto& s : states)
        s = Lanes {};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSlots; ++i)
            filterS1[c][i] = filterS2[c][i] = 0.0;

    // The antiderivatives at the cleared previous inputs (0).
    states[warmAntiderivative] = splat (warmIntegral (0.0));
    states[gritAntiderivative] = splat (gritIntegral (0.0));
}

void BuildTone::reset() noexcept
{
    clearStates();
    inputPower = outputPower = 0.0;

    for (auto& model : driveModels)
        model.reset();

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
    const bool resonators = filterWeights[2] > 0.0 && (harmonic || harmonicMix > 0.0);

    // Every coefficient is a function of Build alone (at the prepared rate):
    // while Build stands still, the update would set each to what it holds.
    if (coefficientsValid && sameBits (build, coefficientBuild)
        && (! resonators || (resonatorsValid && sameBits (build, resonatorBuild))))
        return;

    coefficientsValid = true;
    coefficientBuild = build;

    const double t = clamp01 (build / 0.78);
    setFilter (lowpassSlot, gain (180.0 * std::pow (std::min (ceiling, 18000.0) / 180.0, t)), sqrt2);
    setFilter (highpassSlot, gain (12000.0 * std::pow (0.005, t)), sqrt2);
    setFilter (peakSlot, gain (100.0 * std::pow (90.0, build)), 1.1);

    // The resonators follow Build only while they can be heard.
    if (resonators)
    {
        resonatorsValid = true;
        resonatorBuild = build;
        const double fundamental = 60.0 * std::pow (150.0, build);

        for (int k = 0; k < numPartials; ++k)
        {
            const double f = (k + 1) * fundamental;
            setFilter (firstResonatorSlot + k, gain (f), 0.04);
            partialFades[k] = 1.0 - smoothstep (clamp01 ((f - 0.32 * fs) / (0.08 * fs)));
        }
    }

    excitement = smoothstep (clamp01 ((build - 0.75) * 4.0));
}

void BuildTone::process (const double* input, double* output, int channels, double build, double drive,
                         const double* characterWeights, const double* filterWeights, bool harmonic) noexcept
{
    FrameControls controls;
    controls.build = build;
    controls.drive = drive;
    std::copy (characterWeights, characterWeights + 3, controls.characterWeights);
    std::copy (filterWeights, filterWeights + 3, controls.filterWeights);

    const double* in[2] = { input, input + 1 };
    double* out[2] = { output, output + 1 };
    processBlock (in, out, channels, 1, &controls, harmonic);
}

void BuildTone::runHeavyModels (const double* const* input, double (*heavy)[passFrames], int channels, int frames,
                                const FrameControls* controls) noexcept
{
    // Heavy is active while drive and the Heavy weight are above 0; the
    // models run over each run of active frames and are reset where Heavy
    // stops, so the next activation starts from silence and a fresh warm-up.
    for (int f = 0; f < frames;)
    {
        const auto active = [controls] (int k) { return controls[k].drive > 0.0 && controls[k].characterWeights[2] > 0.0; };

        if (! active (f))
        {
            if (heavyActive)
                for (auto& model : driveModels)
                    model.reset();
            heavyActive = false;
            ++f;
            continue;
        }

        int end = f + 1;
        while (end < frames && active (end))
            ++end;

        for (int c = 0; c < channels; ++c)
            driveModels[c].processBlock (input[c] + f, heavy[c] + f, end - f);

        heavyActive = true;
        f = end;
    }
}

OSTRAWEN_SAMPLE_STEP void BuildTone::driveChannel (int ch, const double* x, const double* heavy, const PassControls& controls,
                                                   int frames, double* driven) noexcept
{
    const double* drive = controls.drive;

    // Warm, with a DC blocker at 12 Hz: the biased curve leaves an offset.
    // Index 0 of each array holds the last frame's value, kept in the states.
    double u[passFrames + 1], integral[passFrames + 1], m[passFrames + 1], warm[passFrames];
    u[0] = states[warmInput][ch];
    integral[0] = states[warmAntiderivative][ch];
    m[0] = states[dcInput][ch];

    for (int f = 0; f < frames; ++f)
        u[f + 1] = x[f] * (1.0 + 28.0 * drive[f]);
    for (int f = 1; f <= frames; ++f)
        integral[f] = warmIntegral (u[f]);
    for (int f = 1; f <= frames; ++f)
        m[f] = antialiased (u[f], u[f - 1], integral[f], integral[f - 1], warmShape);

    double r = states[dcOutput][ch];
    for (int f = 0; f < frames; ++f)
        warm[f] = r = dcPole * r + (m[f + 1] - m[f]);

    states[warmInput][ch] = u[frames];
    states[warmAntiderivative][ch] = integral[frames];
    states[dcInput][ch] = m[frames];
    states[dcOutput][ch] = r;

    // Grit: a high-frequency tilt and gain into the cubic clip.
    double emphasis[passFrames], v[passFrames + 1], grit[passFrames];
    double e = states[gritEmphasis][ch];
    for (int f = 0; f < frames; ++f)
        emphasis[f] = e = e + (x[f] - e) * gritCoeff;
    states[gritEmphasis][ch] = e;

    v[0] = states[gritInput][ch];
    integral[0] = states[gritAntiderivative][ch];
    for (int f = 0; f < frames; ++f)
        v[f + 1] = (x[f] + 0.5 * drive[f] * (x[f] - emphasis[f])) * (1.0 + 40.0 * drive[f]);
    for (int f = 1; f <= frames; ++f)
        integral[f] = gritIntegral (v[f]);
    for (int f = 0; f < frames; ++f)
        grit[f] = antialiased (v[f + 1], v[f], integral[f + 1], integral[f], gritShape);

    states[gritInput][ch] = v[frames];
    states[gritAntiderivative][ch] = integral[frames];

    for (int f = 0; f < frames; ++f)
    {
        const double heavyOut = controls.heavy[f] ? heavy[f] * heavyGain : x[f];
        const double mixed = controls.warm[f] * warm[f] + controls.grit[f] * grit[f] + controls.heavyWeight[f] * heavyOut;
        driven[f] = x[f] + (mixed - x[f]) * drive[f];
    }
}

OSTRAWEN_SAMPLE_STEP void BuildTone::compensate (const double* const* x, const double (*driven)[passFrames], int channels,
                                                 int frames, double (*y)[passFrames]) noexcept
{
    // Level compensation: the driven signal is brought back to the input's
    // smoothed power. The first frame that carries signal sets the gain at once.
    double inputSum[passFrames], outputSum[passFrames];
    for (int f = 0; f < frames; ++f)
    {
        inputSum[f] = 0.0 + x[0][f] * x[0][f];
        outputSum[f] = 0.0 + driven[0][f] * driven[0][f];
    }
    if (channels > 1)
        for (int f = 0; f < frames; ++f)
        {
            inputSum[f] += x[1][f] * x[1][f];
            outputSum[f] += driven[1][f] * driven[1][f];
        }

    double inputPowers[passFrames], outputPowers[passFrames];
    for (int f = 0; f < frames; ++f)
    {
        inputPowers[f] = inputPower = inputPower + (inputSum[f] - inputPower) * powerCoeff;
        outputPowers[f] = outputPower = outputPower + (outputSum[f] - outputPower) * powerCoeff;
    }

    double target[passFrames];
    for (int f = 0; f < frames; ++f)
        target[f] = outputPowers[f] > 1.0e-14 ? std::clamp (std::sqrt (inputPowers[f] / outputPowers[f]), 0.0078125, 2.0) : 1.0;

    double gain[passFrames];
    for (int f = 0; f < frames; ++f)
    {
        if (firstGain && inputSum[f] > 1.0e-10)
        {
            compensationGain = target[f];
            firstGain = false;
        }
        else
        {
            compensationGain = compensationGain + (target[f] - compensationGain) * gainCoeff;
        }
        gain[f] = compensationGain;
    }

    for (int ch = 0; ch < channels; ++ch)
        for (int f = 0; f < frames; ++f)
            y[ch][f] = driven[ch][f] * gain[f];
}

OSTRAWEN_SAMPLE_STEP void BuildTone::toneFilters (Lanes y, const FrameControls& controls, bool harmonic, int channels,
                                                  ToneFrame& frame) noexcept
{
    const double build = controls.build;
    const double* filterWeights = controls.filterWeights;

    if (coefficientCounter == 0)
        updateCoefficients (build, filterWeights, harmonic);
    coefficientCounter = (coefficientCounter + 1) % 32;

    harmonicMix += std::clamp ((harmonic ? 1.0 : 0.0) - harmonicMix, -mixStep, mixStep);
    if (harmonicMix == 0.0 && harmonicActive)
        clearResonators();
    harmonicActive = harmonicMix > 0.0;

    // Tone: all three filters run every frame whatever their weights.
    if (! sameBits (build, blendBuild))
    {
        blendBuild = build;
        dryBlend = smoothstep (clamp01 ((build - 0.55) / 0.23));
    }

    // The three tone filters, and the resonators while they can be heard.
    frame.resonators = filterWeights[2] > 0.0 && harmonicMix > 0.0;
    frame.series = Lanes {};
    frame.dryBlend = dryBlend;
    frame.harmonicMix = harmonicMix;
    frame.excitement = excitement;
    for (int c = 0; c < channels; ++c)
    {
        runFilters<toneSlots> (filterS1[c], filterS2[c], filterG, filterDenominator, y[c], frame.bands[c], frame.lows[c]);

        if (frame.resonators)
        {
            constexpr int r = firstResonatorSlot;
            runFilters<resonatorSlots> (filterS1[c] + r, filterS2[c] + r, filterG + r, filterDenominator + r, y[c],
                                        frame.bands[c] + r, frame.lows[c] + r);

            // The partials' fades can change with the next frame's coefficients.
            alignas (64) double terms[resonatorSlots];
            for (int k = 0; k < resonatorSlots; ++k)
                terms[k] = 0.04 * frame.bands[c][r + k] * partialFades[k] * partialAmplitudes[k];

            double sum = 0.0;
            for (int k = 0; k < numPartials; ++k)
                sum += terms[k];
            frame.series[c] = sum;
        }
    }
}

OSTRAWEN_SAMPLE_STEP BuildTone::Lanes BuildTone::toneOutput (Lanes y, const FrameControls& controls, const ToneFrame& frame,
                                                             int channels) noexcept
{
    const double* filterWeights = controls.filterWeights;
    const double s = frame.dryBlend;
    const double mix = frame.harmonicMix;

    const Lanes series = frame.series;

    const auto both = [channels] (const double (*values)[numSlots], int slot) {
        return Lanes { values[0][slot], channels > 1 ? values[1][slot] : 0.0 };
    };
    const Lanes lpLow = both (frame.lows, lowpassSlot);
    const Lanes lowpassOut = lpLow + s * (y - lpLow);
    const Lanes hp = y - sqrt2 * both (frame.bands, highpassSlot) - both (frame.lows, highpassSlot);
    const Lanes highpassOut = hp + s * (y - hp);
    const Lanes band = 1.1 * both (frame.bands, peakSlot);

    const Lanes peakOut = y + 1.51188643150958 * (1.0 - mix) * band + 2.8 * mix * series;
    const Lanes tone = filterWeights[0] * lowpassOut + filterWeights[1] * highpassOut + filterWeights[2] * peakOut;

    // Excitement shelf.
    Lanes& low150 = states[shelf150];
    Lanes& low2500 = states[shelf2500];
    low150 = low150 + (tone - low150) * shelfCoeffs[0];
    low2500 = low2500 + (tone - low2500) * shelfCoeffs[1];

    const Lanes high = tone - low2500;
    const Lanes addition = filterWeights[0] * 2.16227766016838 * high
                         + filterWeights[1] * (0.5848931924611136 * high + 0.9952623149688795 * low150)
                         + filterWeights[2] * 0.5848931924611136 * high;
    return tone + addition * frame.excitement;
}

OSTRAWEN_WIDE_CLONES
void BuildTone::processBlock (const double* const* input, double* const* output, int channels, int frames,
                              const FrameControls* controls, bool harmonic) noexcept
{
    channels = std::clamp (channels, 1, 2);
    const bool stereo = channels > 1;
    if (frames <= 0)
        return;
    ran = true;

    // With one channel, lane 1 computes on a zero input and its states are
    // put back afterwards: channel 1 stays untouched.
    Lanes kept[numStates];
    if (! stereo)
        std::memcpy (kept, states, sizeof kept);

    for (int start = 0; start < frames; start += passFrames)
    {
        const int n = std::min (passFrames, frames - start);
        const FrameControls* c = controls + start;
        const double* in[2] = { input[0] + start, stereo ? input[1] + start : nullptr };

        // The Heavy models depend only on the input: their outputs for the
        // whole pass come first.
        double heavy[2][passFrames];
        runHeavyModels (in, heavy, channels, n, c);

        // The drive stage's controls side by side, as its loops read them.
        PassControls pass;
        for (int f = 0; f < n; ++f)
        {
            pass.drive[f] = c[f].drive;
            pass.warm[f] = c[f].characterWeights[0];
            pass.grit[f] = c[f].characterWeights[1];
            pass.heavyWeight[f] = c[f].characterWeights[2];
            pass.heavy[f] = c[f].drive > 0.0 && c[f].characterWeights[2] > 0.0;
        }

        double driven[2][passFrames];
        for (int ch = 0; ch < channels; ++ch)
            driveChannel (ch, in[ch], heavy[ch], pass, n, driven[ch]);

        double y[2][passFrames];
        compensate (in, driven, channels, n, y);

        // The filters' recursion runs over the pass first, on its own, so
        // that the outputs built from its results do not hold it up.
        for (int f = 0; f < n; ++f)
            toneFilters (Lanes { y[0][f], stereo ? y[1][f] : 0.0 }, c[f], harmonic, channels, toneFrames[f]);

        for (int f = 0; f < n; ++f)
        {
            const Lanes result = toneOutput (Lanes { y[0][f], stereo ? y[1][f] : 0.0 }, c[f], toneFrames[f], channels);
            output[0][start + f] = result[0];
            if (stereo)
                output[1][start + f] = result[1];
        }
    }

    if (! stereo)
        for (int i = 0; i < numStates; ++i)
            states[i][1] = kept[i][1];
}

} // namespace pulse
