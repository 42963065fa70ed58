#pragma once

#include "render/Failure.h"
#include "render/Resampler.h"
#include "render/SignalSource.h"

#include <memory>
#include <optional>
#include <vector>

struct sf_private_tag;

namespace render
{

// An input file read through libsndfile (WAV, AIFF, FLAC, Ogg Vorbis, Opus,
// MP3 and the other formats it knows), converted on the fly when the render
// runs at another rate.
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

    // Up to maxFrames interleaved frames straight from the file; 0 at its end.
    int readFrames (float* frames, int maxFrames);

    struct Close
    {
        void operator() (sf_private_tag*) const noexcept;
    };

    std::unique_ptr<sf_private_tag, Close> sound;
    std::unique_ptr<Resampler> resampler; // only when the rates differ
    std::vector<float> interleaved;
    int channels = 0;
    double rate = 0.0;
    juce::int64 length = 0;
};

} // namespace render
