#pragma once

#include "dsp/ChannelLanes.h"
#include "dsp/DriveCore.h"

#include <cstdint>

namespace pulse
{

// The signal stage behind the Build section: a drive with three characters
// (Warm, Grit, Heavy) and automatic level compensation, then a tone sweep
// (Low-pass, High-pass or Peak, the last with a harmonic series) and a late
// excitement shelf, all steered by one Build amount. One sample frame per
// call, one or two channels. No limiting: strong settings exceed 0 dBFS.
// Allocates nothing; audio thread only.
class BuildTone
{
public:
    BuildTone();

    // Returns the stage to its constructed state, then sets it up for the rate.
    void prepare (double sampleRate);

    // One frame: reads input[0 .. channels - 1] before writing output.
    // build and drive are 0 ... 1; the weights are Warm, Grit, Heavy and
    // Low-pass, High-pass, Peak.
    void process (const double* input, double* output, int channels, double build, double drive,
                  const double* characterWeights, const double* filterWeights, bool harmonic) noexcept;

    // What process takes for one frame, besides the samples.
    struct FrameControls
    {
        double build = 0.0;
        double drive = 0.0;
        double characterWeights[3] {};
        double filterWeights[3] {};
    };

    // Consecutive frames, each with its own controls: exactly what a call of
    // process per frame gives, but the Heavy models run over whole runs of
    // frames. input[c] and output[c] hold channel c's frames (and may be the
    // same arrays).
    void processBlock (const double* const* input, double* const* output, int channels, int frames,
                       const FrameControls* controls, bool harmonic) noexcept;

    // Clears every signal state (and resets the drive models); keeps the
    // coefficients, the harmonic mix and the harmonic-active flag.
    void reset() noexcept;

    // True once process has run since construction, preparation or reset.
    bool hasRun() const noexcept { return ran; }

    // 0 = the broad peak, 1 = the harmonic series.
    double harmonicMixAmount() const noexcept { return harmonicMix; }

private:
    using Lanes = lanes::Lanes;
    static constexpr int numPartials = 6;

    // Every per-channel state, lane c for channel c.
    enum State
    {
        lowpassS1, lowpassS2, highpassS1, highpassS2, peakS1, peakS2,
        resonatorStates,                                  // s1 s2 of each partial in turn
        warmInput = resonatorStates + 2 * numPartials,    // previous Warm shaper input
        warmAntiderivative,                               // the Warm antiderivative at that input
        gritInput,                                        // previous Grit shaper input
        gritAntiderivative,                               // the Grit antiderivative at that input
        dcInput, dcOutput,                                // DC blocker after the Warm shaper
        gritEmphasis,
        shelf150, shelf2500,
        numStates
    };

    // Frames processed per pass: the Heavy models' outputs for them are
    // worked out first.
    static constexpr int passFrames = 64;

    void runHeavyModels (const double* const* input, double (*heavy)[passFrames], int channels, int frames,
                         const FrameControls* controls) noexcept;
    Lanes processFrame (Lanes x, Lanes heavy, const FrameControls& controls, bool harmonic, int channels) noexcept;
    void updateCoefficients (double build, const double* filterWeights, bool harmonic) noexcept;
    void clearStates() noexcept;
    void clearResonators() noexcept;

    Lanes states[numStates] {};
    ostrawen::drive::Core driveModels[2];
    double sampleRate = 48000.0;
    double powerCoeff = 0.0;
    double gainCoeff = 0.0;
    double mixStep = 0.0;
    double inputPower = 0.0;
    double outputPower = 0.0;
    double compensationGain = 1.0;
    double lowpassG = 0.0;
    double highpassG = 0.0;
    double peakG = 0.0;
    double resonatorG[numPartials] {};
    double partialAmplitudes[numPartials] {};
    double partialFades[numPartials] {};
    double harmonicMix = 0.0;
    double dcPole = 0.0;
    double gritCoeff = 0.0;
    double shelfCoeffs[2] {};                      // 150 Hz, 2500 Hz
    double excitement = 0.0;

    // Values that follow from the coefficients (or the last frame's Build)
    // alone, kept so that each frame does not work them out again.
    double lowpassDenominator = 1.0;
    double highpassDenominator = 1.0;
    double peakDenominator = 1.0;
    double resonatorDenominator[numPartials] {};
    double blendBuild = 0.0;
    double dryBlend = 0.0;
    double coefficientBuild = 0.0;                 // the Build the coefficients were last worked out for
    double resonatorBuild = 0.0;                   // and the resonators' tunings
    bool coefficientsValid = false;
    bool resonatorsValid = false;

    std::int32_t coefficientCounter = 0;
    bool ran = false;
    bool heavyActive = false;
    bool firstGain = true;
    bool harmonicActive = false;
};

} // namespace pulse
