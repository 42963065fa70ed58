#include "dsp/Engine.h"

#include "dsp/CosPi.h"
#include "dsp/InputGuard.h"
#include "dsp/PulseShape.h"
#include "dsp/WideClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace pulse
{

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Beats between a block's start and where the previous one ended that
    // still count as continuous playback (see Engine::startBlock).
    constexpr double jumpTolerance = 1.0 / 64.0;

    inline double slew (double x, double target, double step) noexcept
    {
        return x + std::clamp (target - x, -step, step);
    }

    inline double fourthRoot (double v) noexcept { return std::sqrt (std::sqrt (v)); }
}

// Per-block values fixed before the first sample.
struct Engine::Block
{
    bool synced = false;
    bool freeRunning = false;
    bool clockRuns = false;
    bool resync = false;
    double start = 0.0; // position of the first sample, beats
    double step = 0.0;  // beats per sample
    double msPerBeat = 0.0;
    double beatsPerBar = 4.0;
    double barMs = 0.0;
    double targetCycleBeats = 0.5; // the cycle the rate settings ask for

    // What the smoothed envelope controls and the stereo slews move towards.
    double attackTarget = 5.0, releaseTarget = 40.0, lengthTarget = 65.0, depthTarget = 100.0, outputTarget = 0.0;
    double phaseTarget = 0.0, panTarget = 0.0;
};

// Where the clock stands at one sample.
struct Engine::Clock
{
    double phase = 0.0; // cycle phase 0 <= phase < 1
    double cycleMs = 0.0;
    double lfo = 0.0; // unwrapped cycle count, drives the Pan movement
};

void Engine::prepare (double newSampleRate)
{
    // The fresh state is copied from static storage: with its drive models
    // the engine is too large to build on the stack of the preparing thread.
    static const Engine fresh;
    *this = fresh;
    sampleRate = newSampleRate;
    buildTone.prepare (sampleRate);
    for (auto& model : legacyDrive)
        model.prepare (sampleRate);
    smoothingCoeff = 1.0 - std::exp (-1.0 / (0.005 * sampleRate));
    fastStep = 1.0 / (0.001 * sampleRate);
    slowStep = 1.0 / (0.01 * sampleRate);
}

Engine::Block Engine::startBlock (const Parameters& parameters, const Timing& timing) const noexcept
{
    Block b;
    const bool tempoValid = std::isfinite (timing.bpm) && timing.bpm > 0.0;
    const double tempo = tempoValid ? timing.bpm : 120.0;

    b.synced = timing.isPlaying && timing.positionValid && std::isfinite (timing.ppqPosition) && tempoValid;
    b.freeRunning = ! parameters.rateModeHz && parameters.runWhileStopped && ! timing.isPlaying;
    b.clockRuns = parameters.rateModeHz || b.synced || b.freeRunning;
    b.beatsPerBar = shape::beatsPerBar (timing.timeSigNumerator, timing.timeSigDenominator);
    b.targetCycleBeats = shape::cycleBeats (parameters.rate, parameters.extraRate, parameters.timing,
                                            timing.timeSigNumerator, timing.timeSigDenominator);

    if (b.freeRunning)
    {
        // A free run continues from where playback stopped, else from the
        // host's reported position, else from 0.
        double from = freeRunPosition;

        if (! lastFreeRunning)
            from = lastSynced ? lastPosition
                              : (timing.positionValid && std::isfinite (timing.ppqPosition) ? timing.ppqPosition : 0.0);

        b.start = from;
        b.step = tempo / (60.0 * sampleRate);
    }
    else if (b.synced)
    {
        b.start = timing.ppqPosition;
        b.step = tempo / (60.0 * sampleRate);
    }

    // A host relocation or loop shows as a position that is not where the
    // previous block ended. Hosts count time in ticks and report each block's
    // start rounded to them (1/1920 or 1/960 of a quarter note in common
    // DAWs), so two starts can disagree with the clock's own count by up to
    // one tick; a tempo ramp inside a block adds the drift of this block's
    // constant step (30 BPM a second over 8192 samples: about 1/120 of a
    // quarter note). Neither is a jump. The tolerance of 1/64 of a quarter
    // note covers ticks up to that size and such ramps, while the shortest
    // loop that must restart, a 1/64 note (1/16 of a quarter note), jumps
    // back four times as far.
    const bool jumped = b.clockRuns && wasRunning
                     && std::abs (b.start - lastPosition) > std::max (jumpTolerance, 2.0 * b.step);
    b.resync = (parameters.runWhileStopped
                && ((b.synced && ! lastSynced) || b.freeRunning != lastFreeRunning))
            || jumped;

    const double samplesPerBeat = b.clockRuns ? 60.0 * sampleRate / tempo : 0.5 * sampleRate;
    b.msPerBeat = std::max (1.0, samplesPerBeat) * 1000.0 / sampleRate;
    b.barMs = b.beatsPerBar * b.msPerBeat;

    b.attackTarget = std::clamp (parameters.attackMs, 0.5, 250.0);
    b.releaseTarget = std::clamp (parameters.releaseMs, 0.5, 500.0);
    b.lengthTarget = std::clamp (parameters.lengthPct, 5.0, 100.0);
    b.depthTarget = std::clamp (parameters.depthPct, 0.0, 100.0);
    b.outputTarget = std::clamp (parameters.outputDb, -24.0, 6.0);
    b.phaseTarget = std::clamp (parameters.stereoPhaseDeg, 0.0, 180.0) / 360.0;
    b.panTarget = parameters.stereoMode == 1 ? 1.0 : 0.0;
    return b;
}

OSTRAWEN_SAMPLE_STEP bool Engine::smoothControls (const Block& block) noexcept
{
    const double before[] = { attackSmoothed, releaseSmoothed, lengthSmoothed, depthSmoothed, outputDbSmoothed };
    const auto smooth = [this] (double& x, double target) { x += (target - x) * smoothingCoeff; };

    smooth (attackSmoothed, block.attackTarget);
    smooth (releaseSmoothed, block.releaseTarget);
    smooth (lengthSmoothed, block.lengthTarget);
    smooth (depthSmoothed, block.depthTarget);
    smooth (outputDbSmoothed, block.outputTarget);

    const double after[] = { attackSmoothed, releaseSmoothed, lengthSmoothed, depthSmoothed, outputDbSmoothed };
    return std::memcmp (before, after, sizeof before) == 0;
}

OSTRAWEN_SAMPLE_STEP bool Engine::slewStereo (const Block& block) noexcept
{
    const double before[] = { stereoPhase, panMix };
    stereoPhase = slew (stereoPhase, block.phaseTarget, fastStep);
    panMix = slew (panMix, block.panTarget, slowStep);
    const double after[] = { stereoPhase, panMix };
    return std::memcmp (before, after, sizeof before) == 0;
}

OSTRAWEN_SAMPLE_STEP Engine::Clock Engine::advanceClock (const Parameters& parameters, const Block& block, double p, bool firstOfBlock) noexcept
{
    const double bar = block.beatsPerBar;
    const double target = block.targetCycleBeats;
    const double beatFraction = shape::frac (p);
    double relative = 0.0;
    double cycles = 0.0;

    if (parameters.soundRevision)
    {
        if (! block.clockRuns || ! wasRunning || (firstOfBlock && block.resync))
        {
            // Restart: cycles up to one bar stay on the grid from position 0,
            // longer ones start where playback (or the jump) starts.
            cycleBeats = target;
            cycleOrigin = target > bar ? p : 0.0;
            snapPending = false;
        }
        else if (target == cycleBeats)
        {
            snapPending = false;
        }
        else if (! parameters.snapRate)
        {
            cycleBeats = target;
            cycleOrigin = p;
            snapPending = false;
        }
        else
        {
            if (! (snapPending && pendingCycleBeats == target))
            {
                pendingCycleBeats = target;
                pendingSnapPosition = std::ceil ((p - 1.0e-9) / target) * target;
                snapPending = true;
            }

            if (p + 1.0e-9 >= pendingSnapPosition)
            {
                cycleBeats = target;
                cycleOrigin = pendingSnapPosition;
                snapPending = false;
            }
        }

        legacyStraight = false;
        lastBeatFraction = beatFraction;
        wasRunning = block.clockRuns;
        relative = p - cycleOrigin;
        cycles = relative / cycleBeats;
    }
    else
    {
        // Earlier revision: a rate change waits for the next beat boundary.
        if (! block.clockRuns || ! wasRunning || lastBeatFraction > beatFraction)
        {
            legacySubdivisions = 1 << std::clamp (parameters.rate, 0, 2);
            cycleBeats = target;
            legacyStraight = parameters.extraRate == 0 && parameters.timing == 0;
        }

        lastBeatFraction = beatFraction;
        wasRunning = block.clockRuns;
        relative = p;
        cycles = legacyStraight ? beatFraction * legacySubdivisions : p / cycleBeats;
    }

    Clock clock;

    if (parameters.rateModeHz)
    {
        const double rateTarget = std::clamp (parameters.rateHz, 0.01, 40.0);
        double a = 0.0;

        if (! hzRunning)
        {
            hzRate = rateTarget;
            a = cycles; // the free-running phase starts from the tempo clock
        }
        else
        {
            hzRate += (rateTarget - hzRate) * smoothingCoeff;
            a = hzPhase;
        }

        const double x = a + hzRate / sampleRate;
        hzPhase = x < 2.0 ? x : x - 2.0 * std::floor (x / 2.0);
        hzRunning = true;
        clock.phase = shape::frac (a);
        clock.cycleMs = 1000.0 / hzRate;
        clock.lfo = a;
    }
    else
    {
        hzRunning = false;
        clock.phase = shape::frac (cycles);
        clock.cycleMs = cycleBeats * block.msPerBeat;
        clock.lfo = relative / cycleBeats;
    }

    return clock;
}

// The Build section's controls: the fade, the smoothed amounts, the drive
// link and the crossfaded character and filter choices.
OSTRAWEN_SAMPLE_STEP Engine::BuildSample Engine::buildControls (const Parameters& parameters, bool sectionOn, bool& settled) noexcept
{
    // A prepared instance starts with the chosen character and filter rather
    // than crossfading from the constructed Heavy and Low-pass.
    if (firstSample && parameters.soundRevision)
        for (int k = 0; k < 3; ++k)
        {
            characterWeights[k] = parameters.driveCharacter == k ? 1.0 : 0.0;
            filterWeights[k] = parameters.filterType == k ? 1.0 : 0.0;
        }
    firstSample = false;

    const double before[] = { driveAmount, driveLinkMix, characterWeights[0], characterWeights[1], characterWeights[2],
                              filterWeights[0], filterWeights[1], filterWeights[2], buildFade, buildAmount,
                              legacyLowpassCoeff, legacyHighpassCoeff };

    driveAmount = slew (driveAmount, std::clamp (parameters.drivePct / 100.0, 0.0, 1.0), slowStep);
    driveLinkMix = slew (driveLinkMix, parameters.driveLink ? 1.0 : 0.0, slowStep);
    for (int k = 0; k < 3; ++k)
    {
        characterWeights[k] = slew (characterWeights[k], parameters.driveCharacter == k ? 1.0 : 0.0, slowStep);
        filterWeights[k] = slew (filterWeights[k], parameters.filterType == k ? 1.0 : 0.0, slowStep);
    }
    buildFade = slew (buildFade, sectionOn ? 1.0 : 0.0, slowStep);
    buildAmount = slew (buildAmount, std::clamp (parameters.buildPct / 100.0, 0.0, 1.0), slowStep);

    BuildSample s;

    if (buildFade > 0.0)
    {
        // The earlier revision's coefficients, every 32 samples and at once
        // when the section comes on.
        // They follow from the Build amount alone: while it stands still they
        // are left as they are.
        if (coefficientCounter == 0)
        {
            const double fs = sampleRate;
            const bool highpass = filterWeights[0] < 1.0;

            if (! legacyTargetsValid || std::memcmp (&buildAmount, &legacyTargetsBuild, sizeof buildAmount) != 0)
            {
                const double lowCut = 180.0 * std::pow (std::min (0.4 * fs, 16000.0) / 180.0, buildAmount);
                legacyPresenceG = std::tan (pi * std::min (0.1 * fs, 2500.0) / fs);
                legacyLowpassTarget = 1.0 - std::exp (-2.0 * pi * lowCut / fs);
                legacyTargetsValid = true;
                legacyTargetsBuild = buildAmount;
                legacyHighpassValid = false;
            }

            if (highpass && ! legacyHighpassValid)
            {
                const double highCut = std::min (0.4 * fs, 8000.0 * std::pow (0.0025, buildAmount));
                legacyHighpassTarget = 1.0 - std::exp (-2.0 * pi * highCut / fs);
                legacyHighpassValid = true;
            }
        }
        coefficientCounter = (coefficientCounter + 1) % 32;

        legacyLowpassCoeff += (legacyLowpassTarget - legacyLowpassCoeff) * slowStep;
        legacyHighpassCoeff += (legacyHighpassTarget - legacyHighpassCoeff) * slowStep;

        // With the link on, Build ramps Drive along its square.
        s.drive = driveAmount * (driveLinkMix * buildAmount * buildAmount + (1.0 - driveLinkMix));
        s.heavyGain = 1.0 + 31.0 * s.drive;
        s.heavyMakeUp = parameters.soundRevision ? 1.0 : 1.0 / fourthRoot (s.heavyGain);
        s.late = std::clamp ((buildAmount - 0.85) / 0.15, 0.0, 1.0);
    }
    else
    {
        coefficientCounter = 0;
    }

    // The earlier revision's drive models start from silence (and a fresh
    // warm-up) every time they are engaged again; the audio of this sample
    // resets them.
    s.modelsEngaged = parameters.driveModel && buildFade > 0.0 && characterWeights[2] > 0.0 && s.drive > 0.0;
    if (s.modelsEngaged)
    {
        legacyDriveActive = true;
    }
    else if (legacyDriveActive)
    {
        s.resetModels = true;
        legacyDriveActive = false;
    }

    // Once a step changes nothing, every later step of the block repeats
    // it, the block's parameters being fixed, except the coefficient update
    // every 32 samples, which the caller runs in full (see process).
    const double after[] = { driveAmount, driveLinkMix, characterWeights[0], characterWeights[1], characterWeights[2],
                             filterWeights[0], filterWeights[1], filterWeights[2], buildFade, buildAmount,
                             legacyLowpassCoeff, legacyHighpassCoeff };
    settled = std::memcmp (before, after, sizeof before) == 0;
    return s;
}

OSTRAWEN_SAMPLE_STEP bool Engine::settledBuildControls() noexcept
{
    // What buildControls does once settled, between coefficient updates: the
    // coefficient counter alone moves. False when an update is due.
    if (buildFade > 0.0)
    {
        if (coefficientCounter == 0)
            return false;
        coefficientCounter = (coefficientCounter + 1) % 32;
    }
    return true;
}

OSTRAWEN_SAMPLE_STEP double Engine::outputGain() noexcept
{
    if (outputDbSmoothed != outputTrimDb)
    {
        outputTrimDb = outputDbSmoothed;
        outputTrim = std::pow (10.0, outputDbSmoothed / 20.0);
    }

    return outputTrim;
}

OSTRAWEN_SAMPLE_STEP const shape::Fit& Engine::envelopeFit (double cycleMs, double barMs, bool cap) noexcept
{
    const double inputs[5] = { lengthSmoothed, cycleMs, barMs, attackSmoothed, releaseSmoothed };

    if (! fitValid || cap != fitCap || std::memcmp (inputs, fitInputs, sizeof inputs) != 0)
    {
        std::memcpy (fitInputs, inputs, sizeof inputs);
        fitCap = cap;
        fitValid = true;
        fitted = shape::fit (shape::windowMs (lengthSmoothed, cycleMs, barMs, cap), attackSmoothed, releaseSmoothed);
    }

    return fitted;
}

OSTRAWEN_SAMPLE_STEP double Engine::depthFraction() noexcept
{
    if (std::memcmp (&depthSmoothed, &depthFor, sizeof depthFor) != 0)
    {
        depthFor = depthSmoothed;
        depthAsFraction = depthSmoothed / 100.0;
    }

    return depthAsFraction;
}

OSTRAWEN_SAMPLE_STEP void Engine::slewGains (const Parameters& parameters, const Block& block, const Clock& clock,
                                             int numChannels, bool bypassed) noexcept
{
    double targetLeft = 1.0;
    double targetRight = 1.0;

    if (block.clockRuns && ! bypassed)
    {
        const bool cap = parameters.soundRevision && ! parameters.rateModeHz;
        const auto& f = envelopeFit (clock.cycleMs, block.barMs, cap);

        const double eL = shape::envelope (clock.phase, clock.cycleMs, f);
        const double eR = stereoPhase == 0.0 ? eL
                                             : shape::envelope (shape::frac (clock.phase + stereoPhase), clock.cycleMs, f);

        // shape::pulseGain, with the depth fraction kept.
        const double depth = depthFraction();
        const double gL = 1.0 - depth * (1.0 - eL);
        const double gR = 1.0 - depth * (1.0 - eR);
        const double out = outputGain();
        const double m = panMix;

        if (m == 0.0)
        {
            targetLeft = gL * out;
            targetRight = gR * out;
        }
        else
        {
            const double spread = 2.0 * stereoPhase;
            double x = 0.0;

            if (parameters.independentPan)
                x = spread * cosPi (clock.lfo);
            else if (parameters.soundRevision)
                x = spread * cosPi (clock.lfo) * depthSmoothed / 100.0;
            else
                x = (eR - eL) * depthSmoothed / 100.0;

            const double panGain = parameters.independentPan || parameters.soundRevision ? gL : 1.0;

            targetRight = ((1.0 - m) * gR + m * panGain * std::sqrt (std::max (0.0, 1.0 + x))) * out;
            targetLeft = numChannels >= 2
                           ? ((1.0 - m) * gL + m * panGain * std::sqrt (std::max (0.0, 1.0 - x))) * out
                           : gL * out;
        }
    }

    gainLeft = slew (gainLeft, targetLeft, fastStep);
    gainRight = slew (gainRight, targetRight, fastStep);
}

// The sample loop with its per-sample steps inlined.
OSTRAWEN_WIDE_CLONES
void Engine::process (float* const* channels, int numChannels, int numSamples,
                      const Parameters& parameters, Timing timing, bool bypassed) noexcept
{
    // Everything below, every state included, only ever sees finite input.
    guardInput (channels, numChannels, numSamples);

    const Block block = startBlock (parameters, timing);
    const bool buildOn = parameters.buildEnabled && block.clockRuns && ! bypassed;
    double p = block.start;

    const bool buildIdle = buildIsIdle (parameters, buildOn);
    double lastInput[2] {};
    if (buildIdle && numSamples > 0)
        for (int c = 0; c < std::min (numChannels, 2); ++c)
            lastInput[c] = channels[c][numSamples - 1];

    // Slewed and smoothed controls stop moving once they reach their
    // block's targets (or a value they cannot leave): from then on their
    // steps are skipped.
    bool envelopeSettled = false, stereoSettled = false, buildSettled = false;
    BuildSample settledBuild;

    for (int start = 0; start < numSamples; start += passFrames)
    {
        const int n = std::min (passFrames, numSamples - start);

        for (int f = 0; f < n; ++f)
        {
            Frame& frame = passFrame[f];
            if (buildSettled && settledBuildControls())
            {
                frame.build = settledBuild;
            }
            else if (! buildIdle)
            {
                frame.build = buildControls (parameters, buildOn, buildSettled);
                settledBuild = frame.build;
                settledBuild.resetModels = false;
            }

            if (! stereoSettled)
                stereoSettled = slewStereo (block);
            if (! envelopeSettled)
                envelopeSettled = smoothControls (block);

            const Clock clock = advanceClock (parameters, block, p, start + f == 0);
            slewGains (parameters, block, clock, numChannels, bypassed);
            passGain[0][f] = gainLeft;
            passGain[1][f] = gainRight;
            p += block.step;

            if (buildIdle)
                continue;

            frame.fade = buildFade;
            frame.legacyLowpassCoeff = legacyLowpassCoeff;
            frame.legacyHighpassCoeff = legacyHighpassCoeff;
            frame.legacyPresenceG = legacyPresenceG;

            auto& tone = passTone[f];
            tone.build = buildAmount;
            tone.drive = frame.build.drive;
            std::copy (std::begin (characterWeights), std::end (characterWeights), tone.characterWeights);
            std::copy (std::begin (filterWeights), std::end (filterWeights), tone.filterWeights);
        }

        if (buildIdle)
        {
            // With the section faded out the output is the input times the gain.
            for (int c = 0; c < numChannels; ++c)
            {
                const double* gain = passGain[c == 0 ? 0 : 1];
                float* out = channels[c] + start;
                for (int f = 0; f < n; ++f)
                    out[f] = static_cast<float> (static_cast<double> (out[f]) * gain[f]);
            }
        }
        else
        {
            writeBuildPass (channels, numChannels, start, n, passFrame, passTone, parameters);
        }
    }

    if (buildIdle && numSamples > 0 && ! parameters.soundRevision)
        trackInputWhileIdle (lastInput, numChannels);

    lastPosition = p;
    if (block.freeRunning)
        freeRunPosition = p;
    lastSynced = block.synced;
    lastFreeRunning = block.freeRunning;
}

} // namespace pulse
