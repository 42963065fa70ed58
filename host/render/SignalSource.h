#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace render
{

// Where the audio that goes into the plug-in comes from: an input file or the
// demo signal, read block by block so that long files need little memory.
class SignalSource
{
public:
    virtual ~SignalSource() = default;

    virtual int numChannels() const = 0;   // 1 or 2
    virtual double sampleRate() const = 0; // the rate the blocks come at
    virtual juce::int64 lengthInSamples() const = 0;

    // Writes the next numSamples frames into the first numChannels() channels
    // of `destination`, from sample 0.
    virtual void read (juce::AudioBuffer<float>& destination, int numSamples) = 0;
};

} // namespace render
