#pragma once

#include "render/Failure.h"
#include "render/SignalSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace render
{

// An input file read through the framework's readers (WAV, AIFF, FLAC),
// resampled on the fly when the render runs at another rate.
class InputFile final : public SignalSource
{
public:
    // Opens `file` for a render at `renderRate` (unset: the file's own rate),
    // cut after `maxSeconds` when set. Null with `failure` set when the file
    // cannot be read or is not mono or stereo.
    static std::unique_ptr<InputFile> open (const juce::File& file, std::optional<double> renderRate,
                                            std::optional<double> maxSeconds, Failure& failure);

    int numChannels() const override { return channels; }
    double sampleRate() const override { return rate; }
    juce::int64 lengthInSamples() const override { return length; }
    void read (juce::AudioBuffer<float>& destination, int numSamples) override;

private:
    InputFile() = default;

    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;   // only when the rates differ
    int channels = 0;
    double rate = 0.0;
    juce::int64 length = 0;
    juce::int64 position = 0;
};

} // namespace render
