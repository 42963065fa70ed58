#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Processor;

namespace render
{

// The table that --list-parameters prints: ID, name, range and default from
// the plug-in's own parameter set, the current value as the hosted instance
// holds it after the sound settings.
juce::String parameterTable (Processor& reference, juce::AudioPluginInstance& hosted);

} // namespace render
