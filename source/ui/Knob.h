#pragma once

#include "ui/KnobKind.h"
#include "ui/TapSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Processor;

namespace ui
{
class Style;

// One of the editor's large rotary controls: a parameter-bound
// TapSlider, its caption and its editable value box. The knob owns the
// rules that make the eight controls read and behave alike: value texts
// and typed values, where caption and value sit for each kind of knob,
// the Rate knob's Sync and Hz bindings, and the dimmed state.
//
// The dial itself is drawn by ui::Style from the slider's properties
// (`knobKind`, `driveVisual`, `inactive`, `hzMode`; the editor adds
// `pulseOff` and `appliedDrive`). Kind and layout follow the display
// name: "Rate"; "Attack", "Release", "Length", "Depth" (standard);
// "Build", "Drive" (tone section); "Output" (see ui::KnobKind).
class Knob : public juce::Component
{
public:
    // Binds the knob to `parameterId` of the processor's tree. `style`
    // gives the caption font only; the owner sets the slider's
    // look-and-feel, whose font(size) then serves the value box.
    Knob (Processor& processor, Style& style, const char* parameterId, const char* name,
          const char* unit, double defaultValue, const char* tooltip);
    ~Knob() override;

    // Rate knob only: binds it to `rate_hz` (hzMode) or `rate_dial`, with
    // that mode's texts, suffix and double-click value. Each mode has its
    // own parameter, so each keeps its value while the other is shown.
    void bindRate (Processor& processor, bool hzMode);

    // Dims or restores the knob; does nothing when the state is unchanged.
    // Only tap-enabled knobs (Depth, Rate) recolour caption and value.
    void setInactive (bool shouldBeInactive);
    bool isInactive() const noexcept { return inactive; }

    // Places slider, caption and value box for the knob's kind. Call it
    // again whenever the slider's colours change: the framework then
    // rebuilds the value box at its own default place and font.
    void resized() override;
    void paint (juce::Graphics&) override;

    // The value box (the framework's text box inside the slider), if any.
    juce::Label* valueBox() const;

    TapSlider slider;
    juce::Label label;

private:
    KnobKind kind;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    bool inactive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
}
