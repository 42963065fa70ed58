#pragma once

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

    // Clears every signal state (and resets the drive models); keeps the
    // coefficients, the harmonic mix and the harmonic-active flag.
    void reset() noexcept;

    // True once process has run since construction, preparation or reset.
    bool hasRun() const noexcept { return ran; }

    // 0 = the broad peak, 1 = the harmonic series.
    double harmonicMixAmount() const noexcept { return harmonicMix; }

private:
    static constexpr int numPartials = 6;

    void updateCoefficients (double build, const double* filterWeights, bool harmonic) noexcept;
    double warm (int channel, double x, double drive) noexcept;
    double grit (int channel, double x, double drive) noexcept;
    double tone (int channel, double x, double build, const double* filterWeights) noexcept;
    double excite (int channel, double y, const double* filterWeights) noexcept;

    double toneStates[2][3][2] {};                // channel, low-pass / high-pass / peak, s1 s2
    double resonatorStates[2][numPartials][2] {};
    ostrawen::drive::Core driveModels[2];
    double sampleRate = 48000.0;
    double powerCoeff = 0.0;
    double gainCoeff = 0.0;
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
    double previousShaperInputs[2][2] {};          // channel, Warm / Grit
    double dcPreviousInput[2] {};
    double dcPreviousOutput[2] {};
    double dcPole = 0.0;
    double gritEmphasis[2] {};
    double gritCoeff = 0.0;
    double shelfCoeffs[2] {};                      // 150 Hz, 2500 Hz
    double shelfStates[2][2] {};                   // channel, 150 Hz / 2500 Hz
    double excitement = 0.0;
    std::int32_t coefficientCounter = 0;
    bool ran = false;
    bool heavyActive = false;
    bool firstGain = true;
    bool harmonicActive = false;
};

} // namespace pulse
