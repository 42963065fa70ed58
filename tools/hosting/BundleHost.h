#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hosting
{

// Loads a .vst3 bundle through the framework's VST3 hosting, as a DAW does.
// Message thread only. On failure returns null and sets `error` to one line.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error);

// Asks the instance for the bus layout with `channels` (1 or 2) on the main
// input and output; true when the plug-in accepted it.
bool useChannels (juce::AudioPluginInstance& instance, int channels);

} // namespace hosting
