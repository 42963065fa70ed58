#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
    // The preset drop-down: a combo box that lets its owner rebuild the list
    // every time it opens, so files added or removed meanwhile show up.
    class PresetMenu : public juce::ComboBox
    {
    public:
        std::function<void()> onBeforePopup;

        void showPopup() override
        {
            if (onBeforePopup)
                onBeforePopup();

            juce::ComboBox::showPopup();
        }
    };
}
