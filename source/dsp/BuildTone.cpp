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
    using lanes::Mask;
    using lanes::select;
    using lanes::splat;

    constexpr double pi = 3.14159265358979323846;
    constexpr double sqrt2 = 1.4142135623730951;
    constexpr double heavyGain = 2.8183829312644537;      // +9 dB
    constexpr double warmOffset = 0.24253562503633297;    // 0.25 / sqrt(1.0625), so that w(0) = 0

    inline double clamp01 (double x) noexcept { return std::clamp (x, 0.0, 1.0); }
    inline double smoothstep (double x) noexcept { return (3.0 - 2.0 * x) * x * x; }

    // Warm: a biased soft clip and its antiderivative.
    inline Lanes warmShape (Lanes v) noexcept
    {
        const Lanes b = v + 0.25;
        return b / lanes::sqrt (b * b + 1.0) - warmOffset;
    }

    inline Lanes warmIntegral (Lanes v) noexcept
    {
        const Lanes b = v + 0.25;
        return lanes::sqrt (b * b + 1.0) - warmOffset * v;
    }

    // Grit: the cubic soft clip and its antiderivative. Lanes inside and
    // outside |v| < 1 share one division, each with its own operands.
    inline Lanes gritShape (Lanes v) noexcept
    {
        const Mask inside = (v < 1.0) & (v > -1.0);
        const Lanes cubic = v - v * v * v / 3.0;
        return select (inside, cubic, select (v < 0.0, splat (-2.0 / 3.0), splat (2.0 / 3.0)));
    }

    inline Lanes gritIntegral (Lanes v) noexcept
    {
        const Mask inside = (v < 1.0) & (v > -1.0);
        const Lanes v2 = v * v;
        const Lanes q = select (inside, v2 * v2, 2.0 * lanes::abs (v)) / select (inside, splat (12.0), splat (3.0));
        return select (inside, v2 / 2.0 - q, q - 0.25);
    }

    // First-order antiderivative anti-aliasing: the mean of the shaper over
    // the step from the previous input, or the shaper at the midpoint when
    // the step is too small for the difference quotient. The antiderivative
    // at the previous input is the one kept from the last frame.
    template <typename Shape>
    inline Lanes antialiased (Lanes u, Lanes previous, Lanes integralU, Lanes integralPrevious, Shape shape) noexcept
    {
        const Lanes step = u - previous;
        const Mask wide = (step > 1.0e-5) | (step < -1.0e-5);

        Lanes quotient = Lanes {}, midpoint = Lanes {};
        if (lanes::any (wide))
            quotient = (integralU - integralPrevious) / step;
        if (! lanes::all (wide))
            midpoint = shape ((u + previous) / 2.0);
        return select (wide, quotient, midpoint);
    }

    struct Outputs
    {
        Lanes low, band;
    };

    // Trapezoidal state-variable filter with gain g; denominator is
    // 1 + g (g + k) for its damping k.
    inline Outputs stateVariable (Lanes* s, double g, double denominator, Lanes x) noexcept
    {
        const Lanes band = (s[0] + g * (x - s[1])) / denominator;
        const Lanes low = s[1] + g * band;
        s[0] = 2.0 * band - s[0];
        s[1] = 2.0 * low - s[1];
        return { low, band };
    }

    inline double svfDenominator (double g, double k) noexcept { return 1.0 + g * (g + k); }

    inline bool sameBits (double a, double b) noexcept { return std::memcmp (&a, &b, sizeof a) == 0; }
}

BuildTone::BuildTone()
{
    mixStep = 1.0 / (0.02 * sampleRate);
    for (auto& d : resonatorDenominator)
        d = svfDenominator (0.0, 0.04);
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
    for (int i = 0; i < 2 * numPartials; ++i)
        states[resonatorStates + i] = Lanes {};
}

void BuildTone::clearStates() noexcept
{
    for (auto& s : states)
        s = Lanes {};

    // The antiderivatives at the cleared previous inputs (0).
    states[warmAntiderivative] = warmIntegral (Lanes {});
    states[gritAntiderivative] = gritIntegral (Lanes {});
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
    lowpassG = gain (180.0 * std::pow (std::min (ceiling, 18000.0) / 180.0, t));
    highpassG = gain (12000.0 * std::pow (0.005, t));
    peakG = gain (100.0 * std::pow (90.0, build));
    lowpassDenominator = svfDenominator (lowpassG, sqrt2);
    highpassDenominator = svfDenominator (highpassG, sqrt2);
    peakDenominator = svfDenominator (peakG, 1.1);

    // The resonators follow Build only while they can be heard.
    if (resonators)
    {
        resonatorsValid = true;
        resonatorBuild = build;
        const double fundamental = 60.0 * std::pow (150.0, build);

        for (int k = 0; k < numPartials; ++k)
        {
            const double f = (k + 1) * fundamental;
            resonatorG[k] = gain (f);
            resonatorDenominator[k] = svfDenominator (resonatorG[k], 0.04);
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

OSTRAWEN_SAMPLE_STEP BuildTone::Lanes BuildTone::processFrame (Lanes x, Lanes heavyOut, const FrameControls& controls, bool harmonic,
                                          int channels) noexcept
{
    const double build = controls.build;
    const double drive = controls.drive;
    const double* characterWeights = controls.characterWeights;
    const double* filterWeights = controls.filterWeights;

    if (coefficientCounter == 0)
        updateCoefficients (build, filterWeights, harmonic);
    coefficientCounter = (coefficientCounter + 1) % 32;

    harmonicMix += std::clamp ((harmonic ? 1.0 : 0.0) - harmonicMix, -mixStep, mixStep);
    if (harmonicMix == 0.0 && harmonicActive)
        clearResonators();
    harmonicActive = harmonicMix > 0.0;

    // Warm, with a DC blocker at 12 Hz: the biased curve leaves an offset.
    const Lanes u = x * (1.0 + 28.0 * drive);
    const Lanes warmU = warmIntegral (u);
    const Lanes m = antialiased (u, states[warmInput], warmU, states[warmAntiderivative], warmShape);
    states[warmInput] = u;
    states[warmAntiderivative] = warmU;
    const Lanes warm = dcPole * states[dcOutput] + (m - states[dcInput]);
    states[dcInput] = m;
    states[dcOutput] = warm;

    // Grit: a high-frequency tilt and gain into the cubic clip.
    Lanes& e = states[gritEmphasis];
    e = e + (x - e) * gritCoeff;
    const Lanes v = (x + 0.5 * drive * (x - e)) * (1.0 + 40.0 * drive);
    const Lanes gritV = gritIntegral (v);
    const Lanes grit = antialiased (v, states[gritInput], gritV, states[gritAntiderivative], gritShape);
    states[gritInput] = v;
    states[gritAntiderivative] = gritV;

    const Lanes mixed = characterWeights[0] * warm + characterWeights[1] * grit + characterWeights[2] * heavyOut;
    const Lanes driven = x + (mixed - x) * drive;

    double inputSum = 0.0;
    double outputSum = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        inputSum += x[c] * x[c];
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

    // Tone: all three filters run every frame whatever their weights.
    const Lanes y = driven * compensationGain;

    if (! sameBits (build, blendBuild))
    {
        blendBuild = build;
        dryBlend = smoothstep (clamp01 ((build - 0.55) / 0.23));
    }
    const double s = dryBlend;

    const Outputs lp = stateVariable (states + lowpassS1, lowpassG, lowpassDenominator, y);
    const Outputs hpFilter = stateVariable (states + highpassS1, highpassG, highpassDenominator, y);
    const Outputs peakFilter = stateVariable (states + peakS1, peakG, peakDenominator, y);

    const Lanes lowpassOut = lp.low + s * (y - lp.low);
    const Lanes hp = y - sqrt2 * hpFilter.band - hpFilter.low;
    const Lanes highpassOut = hp + s * (y - hp);
    const Lanes band = 1.1 * peakFilter.band;

    Lanes series = Lanes {};
    if (filterWeights[2] > 0.0 && harmonicMix > 0.0)
        for (int k = 0; k < numPartials; ++k)
            series += 0.04 * stateVariable (states + resonatorStates + 2 * k, resonatorG[k], resonatorDenominator[k], y).band
                      * partialFades[k] * partialAmplitudes[k];

    const Lanes peakOut = y + 1.51188643150958 * (1.0 - harmonicMix) * band + 2.8 * harmonicMix * series;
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
    return tone + addition * excitement;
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

        for (int f = 0; f < n; ++f)
        {
            const Lanes x { in[0][f], stereo ? in[1][f] : 0.0 };
            const bool heavyRan = c[f].drive > 0.0 && c[f].characterWeights[2] > 0.0;
            const Lanes heavyOut = heavyRan ? Lanes { heavy[0][f], stereo ? heavy[1][f] : 0.0 } * heavyGain : x;
            const Lanes result = processFrame (x, heavyOut, c[f], harmonic, channels);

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
