#pragma once

#include "render/Failure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{

// The WAV file a render writes. Everything goes into a hidden temporary file
// beside the target, which replaces the target only in commit(); if the
// render fails or the object goes away before that, the temporary file is
// deleted and the target is left as it was. Every write is checked, the
// header the writer completes at the end included, so a full disk fails the
// render instead of passing off a truncated file.
class OutputFile
{
public:
    // Checks that `target` can be written, by creating the temporary file.
    static std::unique_ptr<OutputFile> create (const juce::File& target, Failure& failure);

    ~OutputFile();

    // Starts the WAV data: 24-bit integer or 32-bit float.
    MaybeFailure start (double sampleRate, int numChannels, int bitDepth);

    MaybeFailure write (const juce::AudioBuffer<float>& block, int numSamples);

    // Finishes the file and moves it into place.
    MaybeFailure commit();

    const juce::File& target() const noexcept { return targetFile; }

private:
    class LentStream;

    explicit OutputFile (const juce::File& target);

    Failure writeFailure (const juce::String& reason) const;
    juce::String streamError() const;

    // Destroyed in reverse order: the writer finishes its header into the
    // stream, the stream closes, then the temporary file goes.
    juce::File targetFile;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream; // unbuffered, so every short write shows
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool writeFailed = false; // set by the stream lent to the writer
};

} // namespace render
