#pragma once

#include "render/Failure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{

// The WAV file a render writes. Everything goes into a hidden temporary file
// beside the target, which replaces the target only in commit(); if the
// render fails or the object goes away before that, the temporary file is
// deleted and the target is left as it was.
class OutputFile
{
public:
    // Checks that `target` can be written, by creating the temporary file.
    static std::unique_ptr<OutputFile> create (const juce::File& target, Failure& failure);

    // Starts the WAV data: 24-bit integer or 32-bit float.
    MaybeFailure start (double sampleRate, int numChannels, int bitDepth);

    MaybeFailure write (const juce::AudioBuffer<float>& block, int numSamples);

    // Finishes the file and moves it into place.
    MaybeFailure commit();

    const juce::File& target() const noexcept { return targetFile; }

private:
    explicit OutputFile (const juce::File& target);

    Failure writeFailure() const;

    juce::File targetFile;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> pendingStream;   // until the writer takes it over
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* stream = nullptr;                // the open stream, whoever owns it
};

} // namespace render
