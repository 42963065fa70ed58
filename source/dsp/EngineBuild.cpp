// The Build section of pulse::Engine: the processing of its samples, by the
// Build tone stage in the current sound revision and by the engine's own
// shapers and one-pole filters in the earlier one. (Its controls, a step of
// the sample loop, are in Engine.cpp with the loop.)
#include "dsp/Engine.h"

#include "dsp/WideClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pulse
{

namespace
{
    constexpr double heavyGain = 2.8183829312644537; // +9 dB

    // A rational soft clip that reaches exactly +-1 at +-3, fed a clipped input.
    inline double softClip (double u) noexcept
    {
        u = std::clamp (u, -3.0, 3.0);
        const double u2 = u * u;
        return u * (u2 + 27.0) / (9.0 * u2 + 27.0);
    }

    inline double fourthRoot (double v) noexcept { return std::sqrt (std::sqrt (v)); }
}

bool Engine::buildIsIdle (const Parameters& parameters, bool sectionOn) const noexcept
{
    // Off, faded out and with every slewed control at its target, a block's
    // controls cannot move, so the section's per-sample work can be skipped.
    if (sectionOn || buildFade != 0.0 || firstSample || legacyDriveActive || buildTone.hasRun())
        return false;

    if (driveAmount != std::clamp (parameters.drivePct / 100.0, 0.0, 1.0)
        || driveLinkMix != (parameters.driveLink ? 1.0 : 0.0)
        || buildAmount != std::clamp (parameters.buildPct / 100.0, 0.0, 1.0))
        return false;

    for (int k = 0; k < 3; ++k)
        if (characterWeights[k] != (parameters.driveCharacter == k ? 1.0 : 0.0)
            || filterWeights[k] != (parameters.filterType == k ? 1.0 : 0.0))
            return false;

    return true;
}

void Engine::trackInputWhileIdle (const double* lastInput, int numChannels) noexcept
{
    // While off, the earlier revision's filter states follow the input; each
    // sample overwrites them, so the block's last input frame decides.
    for (int c = 0; c < std::min (numChannels, 2); ++c)
    {
        legacyHighpass1[c] = legacyPresence[c] = legacyLowpass2[c] = legacyLowpass1[c] = lastInput[c];
        legacyHighpass2[c] = 0.0;
    }
}

OSTRAWEN_WIDE_CLONES
void Engine::processLegacyBuild (double (*dry)[passFrames], double (*wet)[passFrames], int numChannels, int frames,
                                 const Frame* frame, const BuildTone::FrameControls* tone,
                                 const Parameters& parameters) noexcept
{
    // The drive models first, over each run of samples where they are
    // engaged; they depend only on the input.
    double heavy[2][passFrames];
    for (int f = 0; f < frames;)
    {
        if (frame[f].build.resetModels)
            for (auto& model : legacyDrive)
                model.reset();

        if (! frame[f].build.modelsEngaged)
        {
            ++f;
            continue;
        }

        int end = f + 1;
        while (end < frames && frame[end].build.modelsEngaged)
            ++end;

        // (Without channels the left model still sees the silent frame.)
        for (int c = 0; c < std::max (numChannels, 1); ++c)
            legacyDrive[c].processBlock (dry[c] + f, heavy[c] + f, end - f);
        f = end;
    }

    for (int f = 0; f < frames; ++f)
    {
        const BuildSample& s = frame[f].build;
        const double* characterWeights = tone[f].characterWeights;
        const double* filterWeights = tone[f].filterWeights;

        if (frame[f].fade <= 0.0)
        {
            // Off: the filters follow the input, so switching on starts cleanly.
            for (int c = 0; c < numChannels; ++c)
            {
                legacyHighpass1[c] = legacyPresence[c] = legacyLowpass2[c] = legacyLowpass1[c] = dry[c][f];
                legacyHighpass2[c] = 0.0;
                wet[c][f] = dry[c][f];
            }
            continue;
        }

        const double d = s.drive;
        const double L = s.late;

        for (int c = 0; c < numChannels; ++c)
        {
            const double x = dry[c][f];
            const double h = s.modelsEngaged ? heavy[c][f] * heavyGain : softClip (s.heavyGain * x) * s.heavyMakeUp;

            double mix = h;
            if (characterWeights[2] < 1.0)
            {
                const double warm = softClip (x * (1.0 + 3.0 * d)) / std::sqrt (1.0 + 3.0 * d);
                const double grit = softClip (x * (1.0 + 11.0 * d)) / fourthRoot (1.0 + 11.0 * d);
                mix = characterWeights[0] * warm + characterWeights[1] * grit + characterWeights[2] * h;
            }

            const double y = x + (mix - x) * d;

            // Two one-pole low-passes; near the top of the Build travel they open to y.
            const double k = frame[f].legacyLowpassCoeff;
            double& s1 = legacyLowpass1[c];
            double& s2 = legacyLowpass2[c];
            s1 = s1 + (y - s1) * k;
            s2 = s2 + (s1 - s2) * k;
            double lp = s2 + (y - s2) * L;

            // Presence: a trapezoidal one-pole low-pass; without the drive model
            // the content above it is lifted by up to 10 dB as Build reaches 1.
            const double g = frame[f].legacyPresenceG;
            double& z = legacyPresence[c];
            const double v = (g * lp + z) / (1.0 + g);
            z = 2.0 * v - z;
            if (! parameters.driveModel)
                lp = lp + (lp - v) * L * L * 2.16227766016838;

            if (filterWeights[0] >= 1.0)
            {
                wet[c][f] = lp;
                continue;
            }

            const double hCoeff = frame[f].legacyHighpassCoeff;
            double& h1 = legacyHighpass1[c];
            double& h2 = legacyHighpass2[c];
            const double e1 = y - h1;
            h1 = h1 + hCoeff * e1;
            const double e2 = e1 - h2;
            h2 = h2 + hCoeff * e2;
            const double hp = e2 + (y - e2) * L;

            const double band = s1 - s2;
            const double peak = 2.0 * band + (y - 2.0 * band) * L;

            wet[c][f] = filterWeights[0] * lp + filterWeights[1] * hp + filterWeights[2] * peak;
        }
    }
}

OSTRAWEN_WIDE_CLONES
void Engine::writeBuildPass (float* const* channels, int numChannels, int start, int frames, const Frame* frame,
                             const BuildTone::FrameControls* tone, const Parameters& parameters) noexcept
{
    const int buildChannels = std::min (numChannels, 2);
    double dry[2][passFrames], wet[2][passFrames];

    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < frames; ++f)
            dry[c][f] = wet[c][f] = c < buildChannels ? static_cast<double> (channels[c][start + f]) : 0.0;

    if (parameters.soundRevision)
    {
        // The stage runs over each run of samples with the section faded
        // in, and is reset once after it.
        const double* in[2] = { dry[0], dry[1] };
        double* out[2] = { wet[0], wet[1] };

        for (int f = 0; f < frames;)
        {
            if (frame[f].fade <= 0.0)
            {
                if (buildTone.hasRun())
                    buildTone.reset();
                ++f;
                continue;
            }

            int end = f + 1;
            while (end < frames && frame[end].fade > 0.0)
                ++end;

            const double* runIn[2] = { in[0] + f, in[1] + f };
            double* runOut[2] = { out[0] + f, out[1] + f };
            buildTone.processBlock (runIn, runOut, buildChannels, end - f, tone + f, parameters.harmonicMode);
            f = end;
        }
    }
    else
    {
        processLegacyBuild (dry, wet, buildChannels, frames, frame, tone, parameters);
    }

    for (int c = 0; c < numChannels; ++c)
        for (int f = 0; f < frames; ++f)
        {
            const double x = c < 2 ? dry[c][f] : static_cast<double> (channels[c][start + f]);
            const double w = c < 2 ? wet[c][f] : x;
            const double gain = passGain[c == 0 ? 0 : 1][f];
            channels[c][start + f] = static_cast<float> ((x + (w - x) * frame[f].fade) * gain);
        }
}

} // namespace pulse
