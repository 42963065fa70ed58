#pragma once

#include "dsp/BuildTone.h"
#include "dsp/DriveCore.h"
#include "dsp/Parameters.h"
#include "dsp/PulseShape.h"
#include "dsp/Timing.h"

#include <cstdint>

namespace pulse
{

// The whole signal path: clock, pulse envelope, stereo stage and output gain,
// processed in place one sample frame at a time in double precision.
// Allocates nothing after construction; audio thread only.
class Engine
{
public:
    Engine() = default;

    // Returns the engine to its constructed state and sets it up for the rate.
    void prepare (double sampleRate);

    // Processes numSamples frames of one or two channels in place. A block of
    // zero samples still runs the block bookkeeping (position, sync flags).
    // Input that is not finite is taken as silence, and input beyond
    // +-largestInput as that bound (see InputGuard.h).
    void process (float* const* channels, int numChannels, int numSamples,
                  const Parameters& parameters, Timing timing, bool bypassed) noexcept;

private:
    struct Block;
    struct Clock;

    // Values of the Build section computed with its controls and used by the
    // same sample's processing: effective drive, the earlier revision's Heavy
    // gain and make-up, the late factor and whether its drive models run.
    struct BuildSample
    {
        double drive = 0.0;
        double heavyGain = 1.0;
        double heavyMakeUp = 1.0;
        double late = 0.0;
        bool modelsEngaged = false;
        bool resetModels = false; // the earlier revision's models stop here and start afresh next time
    };

    // The sample loop runs in passes: first every control, clock and gain
    // step of up to passFrames samples (none of them depends on the audio),
    // then the audio of those samples, the Build section's drive models over
    // whole runs of samples.
    static constexpr int passFrames = 64;

    // What the control steps leave for one sample's audio.
    struct Frame
    {
        double fade = 0.0;
        BuildSample build;
        double legacyLowpassCoeff = 0.0;
        double legacyHighpassCoeff = 0.0;
        double legacyPresenceG = 0.0;
    };

    Block startBlock (const Parameters& parameters, const Timing& timing) const noexcept;
    Clock advanceClock (const Parameters& parameters, const Block& block, double p, bool firstOfBlock) noexcept;
    // Each step reports whether it changed nothing.
    bool smoothControls (const Block& block) noexcept;
    bool slewStereo (const Block& block) noexcept;
    void slewGains (const Parameters& parameters, const Block& block, const Clock& clock,
                    int numChannels, bool bypassed) noexcept;
    double outputGain() noexcept;
    const shape::Fit& envelopeFit (double cycleMs, double barMs, bool cap) noexcept;
    double depthFraction() noexcept;

    // The Build section (EngineBuild.cpp): its controls at the start of each
    // sample, and the processed samples of a pass with the fade and the
    // gains applied.
    BuildSample buildControls (const Parameters& parameters, bool sectionOn, bool& settled) noexcept;
    bool settledBuildControls() noexcept;
    bool buildIsIdle (const Parameters& parameters, bool sectionOn) const noexcept;
    void trackInputWhileIdle (const double* lastInput, int numChannels) noexcept;
    void writeBuildPass (float* const* channels, int numChannels, int start, int frames, const Frame* frame,
                         const BuildTone::FrameControls* tone, const Parameters& parameters) noexcept;
    void processLegacyBuild (double (*dry)[passFrames], double (*wet)[passFrames], int numChannels, int frames,
                             const Frame* frame, const BuildTone::FrameControls* tone,
                             const Parameters& parameters) noexcept;

    BuildTone buildTone;
    bool firstSample = true;
    ostrawen::drive::Core legacyDrive[2];
    bool legacyDriveActive = false;
    double cycleOrigin = 0.0;
    double lastPosition = 0.0;
    double pendingCycleBeats = 0.0;
    double pendingSnapPosition = 0.0;
    bool snapPending = false;
    double freeRunPosition = 0.0;
    bool lastSynced = false;
    bool lastFreeRunning = false;
    double hzPhase = 0.0;
    double hzRate = 2.0;
    bool hzRunning = false;
    double sampleRate = 48000.0;
    double smoothingCoeff = 0.0;
    double fastStep = 0.0;
    double slowStep = 0.0;
    double lastBeatFraction = 0.0;
    bool wasRunning = false;
    bool legacyStraight = true;
    int legacySubdivisions = 2;
    double attackSmoothed = 5.0;
    double releaseSmoothed = 40.0;
    double lengthSmoothed = 65.0;
    double depthSmoothed = 100.0;
    double outputDbSmoothed = 0.0;
    double gainLeft = 1.0;
    double buildFade = 0.0;
    double buildAmount = 0.0;
    double driveAmount = 0.35;
    double legacyLowpassCoeff = 0.05;
    double legacyLowpassTarget = 0.05;
    double legacyPresenceG = 0.16;
    double stereoPhase = 0.0;
    double panMix = 0.0;
    double driveLinkMix = 1.0;
    double characterWeights[3] = { 0.0, 0.0, 1.0 }; // Warm, Grit, Heavy
    double filterWeights[3] = { 1.0, 0.0, 0.0 };    // Low-pass, High-pass, Peak
    double gainRight = 1.0;
    double cycleBeats = 0.5;
    double legacyHighpassCoeff = 0.05;
    double legacyHighpassTarget = 0.05;
    double legacyHighpass1[2] {};
    double legacyHighpass2[2] {};
    double legacyLowpass1[2] {};
    double legacyLowpass2[2] {};
    double legacyPresence[2] {};
    std::int32_t coefficientCounter = 0;

    // The Build amount the earlier revision's targets were last worked out
    // for, and whether the high-pass target is from that amount too.
    double legacyTargetsBuild = 0.0;
    bool legacyTargetsValid = false;
    bool legacyHighpassValid = false;

    // 10^(dB/20) of the last smoothed trim, so the power is taken only while
    // the trim moves.
    double outputTrimDb = 0.0;
    double outputTrim = 1.0;

    // The envelope's fitted times and the depth as a fraction, kept with the
    // inputs they were worked out from: once the smoothing has settled they
    // stay the same from sample to sample.
    double fitInputs[5] {};
    bool fitCap = false;
    bool fitValid = false;
    shape::Fit fitted;
    double depthFor = 0.0;
    double depthAsFraction = 0.0;

    // The current pass's samples, from the control steps to the audio.
    double passGain[2][passFrames] {}; // gainLeft and gainRight of each sample
    Frame passFrame[passFrames];
    BuildTone::FrameControls passTone[passFrames];
};

} // namespace pulse
