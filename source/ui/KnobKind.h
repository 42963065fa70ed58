#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Slider;
}

namespace ui
{
// What a knob is. The kind decides the knob's layout (ui::Knob), its cap
// image (ui::materials::dial), the proportions of its dial and where its
// pointer stands for a value (ui::Style). A ui::Knob stores its kind on
// its slider; a slider without one is taken by its name, so a plain
// slider named like a knob draws like that knob.
enum class KnobKind
{
    rate,     // "Rate"
    standard, // "Attack", "Release", "Length", "Depth"
    build,    // "Build"
    drive,    // "Drive"
    output,   // "Output"
    other     // any other name
};

// The kind of the knob with this display name (exact, case-sensitive).
KnobKind knobKindNamed (const juce::String& displayName);

void setKnobKind (juce::Slider& slider, KnobKind kind);
KnobKind knobKindOf (const juce::Slider& slider);

// Where the knob's pointer stands (0 ... 1) for the slider's value, given
// the slider's own proportional position: Output spreads -24 ... 0 dB over
// the first half of the travel and 0 ... +6 dB over the second; Rate in
// Sync mode spaces steps 0 ... 5 evenly over the first 0.574074 and
// divides the rest between steps 6 and 7; every other knob, and Rate in
// Hz mode, stands at the proportional position.
double pointerPosition (const juce::Slider& slider, double proportional);
}
