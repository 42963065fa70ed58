#pragma once

#include "render/Failure.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{

// Reads a --set value in the parameter's own units: a number in range for a
// float; an index, or the choice's text, for a choice; 0 or 1 (also off/on)
// for a switch. Anything else, or anything outside the range, is refused.
MaybeFailure parsePlainValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& plain);

// The parameter's range as the user types it: "0.5 to 250 ms",
// "0 to 2: Straight, Dotted, Triplet", "0 or 1: off, on".
juce::String rangeText (const juce::RangedAudioParameter& parameter);

// A value in the parameter's own units, with the choice's text or the unit:
// "5 ms", "5 (1/8)", "1 (on)".
juce::String valueText (const juce::RangedAudioParameter& parameter, float plain);

// A number with at most four decimals and no trailing zeros.
juce::String shortNumber (double value);

} // namespace render
