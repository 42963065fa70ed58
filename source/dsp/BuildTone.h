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

    // The per-channel states besides the filters', lane c for channel c.
    enum State
    {
        warmInput,          // previous Warm shaper input
        warmAntiderivative, // the Warm antiderivative at that input
        gritInput,          // previous Grit shaper input
        gritAntiderivative, // the Grit antiderivative at that input
        dcInput,
        dcOutput, // DC blocker after the Warm shaper
        gritEmphasis,
        shelf150,
        shelf2500,
        numStates
    };

    // The tone filters and the harmonic resonators are one kind of filter,
    // run side by side in slots: the low-pass, high-pass and peak filters and
    // a spare, then the six resonators and two spares, so that each group
    // fills whole vectors. A spare slot has gain 0 and stays at rest.
    enum Slot
    {
        lowpassSlot,
        highpassSlot,
        peakSlot,
        firstResonatorSlot = 4,
        numSlots = 12
    };
    static constexpr int toneSlots = 4;
    static constexpr int resonatorSlots = numSlots - firstResonatorSlot;

    // Frames processed per pass: the Heavy models' outputs for them are
    // worked out first.
    static constexpr int passFrames = 64;

    void runHeavyModels (const double* const* input, double (*heavy)[passFrames], int channels, int frames,
                         const FrameControls* controls) noexcept;
    // A pass's drive controls, one array per control.
    struct PassControls
    {
        double drive[passFrames];
        double warm[passFrames];
        double grit[passFrames];
        double heavyWeight[passFrames];
        bool heavy[passFrames]; // the Heavy models ran for the frame
    };

    void driveChannel (int channel, const double* x, const double* heavy, const PassControls& controls, int frames,
                       double* driven) noexcept;
    void compensate (const double* const* x, const double (*driven)[passFrames], int channels, int frames,
                     double (*y)[passFrames]) noexcept;
    // One frame of the tone filters' results and the controls the frame's
    // output is built with.
    struct ToneFrame
    {
        alignas (64) double bands[2][numSlots] {};
        alignas (64) double lows[2][numSlots] {};
        Lanes series {}; // the harmonic series' sum, while the resonators run
        double dryBlend = 0.0, harmonicMix = 0.0, excitement = 0.0;
        bool resonators = false;
    };
    // A frame's coefficient, harmonic-mix and filter steps...
    void toneFilters (Lanes y, const FrameControls& controls, bool harmonic, int channels, ToneFrame& frame) noexcept;
    // ... and its output from them: the sweep's mix and the excitement shelf.
    Lanes toneOutput (Lanes y, const FrameControls& controls, const ToneFrame& frame, int channels) noexcept;
    void setFilter (int slot, double g, double damping) noexcept;
    void updateCoefficients (double build, const double* filterWeights, bool harmonic) noexcept;
    void clearStates() noexcept;
    void clearResonators() noexcept;

    Lanes states[numStates] {};
    alignas (64) double filterS1[2][numSlots] {}; // per channel, the integrator states of each slot
    alignas (64) double filterS2[2][numSlots] {};
    alignas (64) double filterG[numSlots] {};           // tan (pi f / fs) of each slot
    alignas (64) double filterDenominator[numSlots] {}; // 1 + g (g + k) for the slot's damping k
    ostrawen::drive::Core driveModels[2];
    ToneFrame toneFrames[passFrames] {}; // the current pass's, between its two loops
    double sampleRate = 48000.0;
    double powerCoeff = 0.0;
    double gainCoeff = 0.0;
    double mixStep = 0.0;
    double inputPower = 0.0;
    double outputPower = 0.0;
    double compensationGain = 1.0;
    alignas (64) double partialAmplitudes[resonatorSlots] {}; // one per resonator slot (spares 0)
    alignas (64) double partialFades[resonatorSlots] {};
    double harmonicMix = 0.0;
    double dcPole = 0.0;
    double gritCoeff = 0.0;
    double shelfCoeffs[2] {}; // 150 Hz, 2500 Hz
    double excitement = 0.0;

    // Values that follow from the coefficients (or the last frame's Build)
    // alone, kept so that each frame does not work them out again.
    double blendBuild = 0.0;
    double dryBlend = 0.0;
    double coefficientBuild = 0.0; // the Build the coefficients were last worked out for
    double resonatorBuild = 0.0;   // and the resonators' tunings
    bool coefficientsValid = false;
    bool resonatorsValid = false;

    std::int32_t coefficientCounter = 0;
    bool ran = false;
    bool heavyActive = false;
    bool firstGain = true;
    bool harmonicActive = false;
};

} // namespace pulse
