#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
// A slider that can also act as a button: a single left click that stays
// within 3 pixels of the press point runs `onTap` instead of moving the
// value. Without `onTap` it is an ordinary slider.
//
// The space bar is never consumed, so it reaches the host (which usually
// starts and stops its transport with it) even while a knob has focus.
class TapSlider : public juce::Slider
{
public:
    TapSlider() = default;

    // Run by a click without movement; empty means no tap action.
    std::function<void()> onTap;

    // The pointer left the 3-pixel circle around the press point during
    // the current press.
    bool dragged = false;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // How far the pointer may move before a press counts as a drag.
    static constexpr float tapRadius = 3.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapSlider)
};
}
