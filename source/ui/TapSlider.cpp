#include "ui/TapSlider.h"

namespace ui
{
void TapSlider::mouseDown (const juce::MouseEvent& e)
{
    dragged = false;
    juce::Slider::mouseDown (e);
}

void TapSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (e.position.getDistanceFrom (e.mouseDownPosition) > tapRadius)
        dragged = true;

    // On a tap-enabled slider a small wobble during a click must not nudge
    // the value; once the pointer has clearly left, the drag takes over.
    if (onTap == nullptr || dragged)
        juce::Slider::mouseDrag (e);
}

void TapSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    const auto& mods = e.mods;
    const bool plainLeftClick = mods.isLeftButtonDown()
                             && ! mods.isShiftDown() && ! mods.isCtrlDown()
                             && ! mods.isAltDown() && ! mods.isCommandDown();

    if (onTap != nullptr && ! dragged && e.getNumberOfClicks() == 1 && plainLeftClick)
        onTap();
}

bool TapSlider::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
        return false;

    return juce::Slider::keyPressed (key);
}
}
