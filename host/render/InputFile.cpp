#include "render/InputFile.h"

#include <cmath>

namespace render
{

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

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<InputFile> input (new InputFile());
    input->reader.reset (formats.createReaderFor (file));

    if (input->reader == nullptr)
    {
        failure = fail (Exit::input, "cannot read input " + name + ": not a WAV, AIFF or FLAC file");
        return nullptr;
    }

    const auto& reader = *input->reader;
    const auto fileChannels = static_cast<int> (reader.numChannels);

    if (fileChannels < 1 || fileChannels > 2)
    {
        failure = fail (Exit::input, "cannot use input " + name + ": it has " + juce::String (fileChannels)
                                         + " channels; only mono and stereo files can be rendered");
        return nullptr;
    }

    if (reader.lengthInSamples <= 0 || ! (reader.sampleRate > 0.0))
    {
        failure = fail (Exit::input, "cannot use input " + name + ": it holds no audio");
        return nullptr;
    }

    input->channels = fileChannels;
    input->rate = renderRate.value_or (reader.sampleRate);

    const double ratio = reader.sampleRate / input->rate;
    input->length = static_cast<juce::int64> (std::ceil (static_cast<double> (reader.lengthInSamples) / ratio - 1.0e-9));

    if (maxSeconds)
        input->length = std::min (input->length, static_cast<juce::int64> (std::llround (*maxSeconds * input->rate)));

    if (input->length <= 0)
    {
        failure = fail (Exit::input, "cannot use input " + name + ": it holds no audio");
        return nullptr;
    }

    if (reader.sampleRate != input->rate)
    {
        input->readerSource = std::make_unique<juce::AudioFormatReaderSource> (input->reader.get(), false);
        input->resampler = std::make_unique<juce::ResamplingAudioSource> (input->readerSource.get(), false, fileChannels);
        input->resampler->setResamplingRatio (ratio);
        input->resampler->prepareToPlay (8192, input->rate);
    }

    return input;
}

void InputFile::read (juce::AudioBuffer<float>& destination, int numSamples)
{
    if (resampler != nullptr)
    {
        juce::AudioBuffer<float> view (destination.getArrayOfWritePointers(), channels, numSamples);
        resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (&view, 0, numSamples));
    }
    else
    {
        // Past the end of the file the framework fills in silence.
        reader->read (&destination, 0, numSamples, position, true, channels > 1);
    }

    position += numSamples;
}

} // namespace render
