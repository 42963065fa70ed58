#pragma once

#include "render/Failure.h"
#include "render/Options.h"

#include <juce_audio_processors/juce_audio_processors.h>

class Processor;

namespace render
{

// The sound settings of a render go first to an in-process Processor, which
// checks them the way the plug-in itself would (a preset by name, a state
// block through restoreState, every --set against the parameter's range), and
// only then to the hosted bundle. So a refused setting is reported before
// anything is rendered, and the hosted instance gets exactly the state the
// in-process Processor accepted.
MaybeFailure applyToReference (const Options& options, Processor& reference);

// Hands the reference's state (when a preset or a state file was given) and
// then every --set value to the hosted instance.
MaybeFailure applyToHosted (const Options& options, Processor& reference, juce::AudioPluginInstance& hosted);

// The display names of the factory presets, sorted.
juce::StringArray factoryPresetNames();

} // namespace render
