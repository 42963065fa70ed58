#pragma once

#include "render/Failure.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class Processor;

namespace render
{

// Paints the plug-in's own window into a PNG file, without any display. A
// hosted VST3 view lives in a native window of its own, so the picture comes
// from the plug-in's code in this process: `processor` (already given the
// sound settings) first plays one silent block under `playHead`, so that its
// tempo, time signature and transport state are what a host would have left
// there; then its editor is opened, as a host opens it, at `width` or, when
// that is not given, at the width the state remembers, and painted after its
// first refresh. The target is replaced only by a complete picture.
MaybeFailure writeEditorPicture (Processor& processor, juce::AudioPlayHead& playHead, double sampleRate,
                                 std::optional<int> width, const juce::File& target);

} // namespace render
