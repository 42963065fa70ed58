#pragma once

#include "render/SignalSource.h"

#include <array>

namespace render
{

// The built-in input: a sustained A minor chord of soft sawtooth voices with a
// little noise, in stereo, so that the pulse, the drive and the tone sweep
// all have something to work on. The same every time (fixed noise seed).
class DemoSignal final : public SignalSource
{
public:
    static constexpr double defaultSeconds = 8.0;

    DemoSignal (double sampleRate, juce::int64 lengthInSamples);

    int numChannels() const override { return 2; }
    double sampleRate() const override { return rate; }
    juce::int64 lengthInSamples() const override { return length; }
    void read (juce::AudioBuffer<float>& destination, int numSamples) override;

private:
    static constexpr int voices = 5;
    static constexpr int harmonics = 6;

    double rate;
    juce::int64 length;
    juce::int64 position = 0;
    std::array<std::array<double, voices>, 2> phase {};
    std::array<std::array<double, voices>, 2> increment {};
    std::array<double, 2> noiseState {};
    juce::Random noise { 0x7468726e };
};

} // namespace render
