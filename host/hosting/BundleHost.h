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

// The parameter declared with `parameterId`, on a hosted instance or on an
// in-process processor; null when there is none. The VST3 wrapper publishes
// each parameter under a number derived from its ID, so that number matches
// as well as the ID itself.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& parameterId);

// Restores a hosted VST3 instance from a block in the plug-in's own state
// format (what the plug-in's getStateInformation writes), as its component
// state, the way a host reloads a project. Message thread only.
void restorePluginState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState);

// The plug-in's own state block inside what a hosted VST3 instance saves for
// the project (its component state); empty when there is none.
juce::MemoryBlock savedPluginState (juce::AudioPluginInstance& instance);

} // namespace hosting
