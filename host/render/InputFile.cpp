/*
 * Opens a sound file through libsndfile and serves it as blocks of separate channels at the
 * render's rate. open() checks the file, works out the length in render samples and adds a
 * resampler only if the rates differ. read() then pulls interleaved frames, either from the
 * resampler, which calls back into readFrames(), or from readFrames() directly, and splits them by
 * channel. The file position only moves forward, so blocks must be read in order.
 */
#include "render/InputFile.h"

#include <sndfile.h>

#include <cmath>

namespace render
{

void InputFile::Close::operator() (sf_private_tag* sound) const noexcept
{
    sf_close (sound);
}

std::unique_ptr<InputFile> InputFile::open (const juce::File& file, std::optional<double> renderRate,
                                            std::optional<double> maxSeconds, Failure& failure)
{
    const auto name = file.getFullPathName();

    if (file.isDirectory())
    {
        failure = fail (Exit::input, "cannot read input " + name + ": it is a folder");
        return nullptr;
    }

    if (! file.existsAsFile())
    {
        failure = fail (Exit::input, "cannot read input " + name + ": no such file");
        return nullptr;
    }

    // The constructor is private, so std::make_unique cannot be used here. From this point each
    // early return also closes the file through the Close deleter.
    std::unique_ptr<InputFile> input (new InputFile());
    SF_INFO info {};
    input->sound.reset (sf_open (name.toRawUTF8(), SFM_READ, &info));

    if (input->sound == nullptr)
    {
        failure = fail (Exit::input, "cannot read input " + name + ": not a WAV, AIFF, FLAC, Ogg Vorbis, Opus or MP3 file");
        return nullptr;
    }

    if (info.channels < 1 || info.channels > 2)
    {
        failure = fail (Exit::input, "cannot use input " + name + ": it has " + juce::String (info.channels)
                                         + " channels; only mono and stereo files can be rendered");
        return nullptr;
    }

    if (info.frames <= 0 || info.samplerate <= 0)
    {
        failure = fail (Exit::input, "cannot use input " + name + ": it holds no audio");
        return nullptr;
    }

    const double fileRate = info.samplerate;
    input->channels = info.channels;
    input->rate = renderRate.value_or (fileRate);

    const double ratio = input->rate / fileRate;
    // A partly filled last sample is kept by rounding up: 100 frames from 44100 to 48000 Hz make
    // 108.84, so 109. The small subtraction stops a rounding error just above a whole number, as
    // in 48000.0000000001, from adding a sample.
    input->length = static_cast<juce::int64> (std::ceil (static_cast<double> (info.frames) * ratio - 1.0e-9));

    if (maxSeconds)
        input->length = std::min (input->length, static_cast<juce::int64> (std::llround (*maxSeconds * input->rate)));

    // Checked again because a very short time limit can round to zero samples.
    if (input->length <= 0)
    {
        failure = fail (Exit::input, "cannot use input " + name + ": it holds no audio");
        return nullptr;
    }

    // Exact comparison works because the rate is a plain copy of the file's own when none was
    // asked for.
    if (input->rate != fileRate)
    {
        juce::String error;
        auto* self = input.get();
        // The callback holds a raw pointer to this object. That stays valid because the object
        // lives on the heap, where moving the unique_ptr does not move it, and because it owns the
        // resampler. The resampler is declared after the sound handle, so it is destroyed before
        // the file closes.
        input->resampler = Resampler::create (
            fileRate, input->rate, input->channels,
            [self] (float* frames, int maxFrames) { return self->readFrames (frames, maxFrames); },
            error);

        if (input->resampler == nullptr)
        {
            failure = fail (Exit::input, "cannot use input " + name + ": " + error);
            return nullptr;
        }
    }

    return input;
}

int InputFile::readFrames (float* frames, int maxFrames)
{
    // A read error ends the input like its end does.
    const auto got = sf_readf_float (sound.get(), frames, maxFrames);
    // The count is in frames, not single values, and may be less than asked for near the end.
    return got > 0 ? static_cast<int> (got) : 0;
}

void InputFile::read (juce::AudioBuffer<float>& destination, int numSamples)
{
    // The buffer is kept between calls, so blocks of equal size reuse its memory.
    interleaved.resize (static_cast<size_t> (numSamples * channels));

    const int got = resampler != nullptr ? resampler->read (interleaved.data(), numSamples)
                                         : readFrames (interleaved.data(), numSamples);

    // Past the end of the input comes silence.
    for (int c = 0; c < channels; ++c)
    {
        auto* out = destination.getWritePointer (c);

        // Frames are interleaved: in stereo, frame 3 of the right channel is at index 3 * 2 + 1 =
        // 7.
        for (int i = 0; i < got; ++i)
            out[i] = interleaved[static_cast<size_t> (i * channels + c)];

        std::fill (out + got, out + numSamples, 0.0f);
    }
}

} // namespace render
