#pragma once

// Input files for the render tool's tests in every format it reads, written
// through libsndfile (which writes all of them, MP3 through LAME).

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <sndfile.h>

#include <vector>

namespace rendertest
{

// `format` is a libsndfile major format with its encoding, e.g.
// SF_FORMAT_FLAC | SF_FORMAT_PCM_24. False when the file cannot be written.
inline bool writeSoundFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int format)
{
    file.deleteFile();

    SF_INFO info {};
    info.samplerate = static_cast<int> (sampleRate);
    info.channels = samples.getNumChannels();
    info.format = format;

    auto* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    if (sound == nullptr)
        return false;

    const int channels = samples.getNumChannels(), frames = samples.getNumSamples();
    std::vector<float> interleaved (static_cast<size_t> (channels * frames));

    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[static_cast<size_t> (i * channels + c)] = samples.getSample (c, i);

    const bool written = sf_writef_float (sound, interleaved.data(), frames) == frames;
    return sf_close (sound) == 0 && written;
}

} // namespace rendertest
