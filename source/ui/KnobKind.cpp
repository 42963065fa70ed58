/*
 * Sorts knobs into kinds and works out where their pointers stand: a kind stored in the slider's
 * properties wins over the slider's name, and pointerPosition() bends the scale for two of the
 * kinds.
 */
#include "ui/KnobKind.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
namespace
{
    const juce::Identifier kindProperty { "knobKind" };
}

KnobKind knobKindNamed (const juce::String& displayName)
{
    if (displayName == "Rate")
        return KnobKind::rate;

    if (displayName == "Attack" || displayName == "Release" || displayName == "Length" || displayName == "Depth")
        return KnobKind::standard;

    if (displayName == "Build")
        return KnobKind::build;

    if (displayName == "Drive")
        return KnobKind::drive;

    if (displayName == "Output")
        return KnobKind::output;

    return KnobKind::other;
}

void setKnobKind (juce::Slider& slider, KnobKind kind)
{
    slider.getProperties().set (kindProperty, static_cast<int> (kind));
}

KnobKind knobKindOf (const juce::Slider& slider)
{
    if (const auto* kind = slider.getProperties().getVarPointer (kindProperty))
        return static_cast<KnobKind> (static_cast<int> (*kind));

    return knobKindNamed (slider.getName());
}

double pointerPosition (const juce::Slider& slider, double proportional)
{
    const auto kind = knobKindOf (slider);
    const double v = slider.getValue();

    // Both halves meet at 0.5 for 0 dB; -12 gives 12 / 48 = 0.25 and +3 gives 0.5 + 0.25 = 0.75.
    if (kind == KnobKind::output)
        return v <= 0.0 ? (v + 24.0) / 48.0 : 0.5 + v / 12.0;

    // A slider without hzMode counts as Sync, since a missing property reads as false. Step 6
    // stands at 0.574074 + 0.212963 = 0.787037 and step 7 at 1.
    if (kind == KnobKind::rate && ! static_cast<bool> (slider.getProperties()["hzMode"]))
        return v <= 5.0 ? v * 0.574074 / 5.0 : 0.574074 + (v - 5.0) * 0.425926 / 2.0;

    return proportional;
}
}
