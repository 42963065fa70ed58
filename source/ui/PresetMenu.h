#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
// The preset drop-down. Two things set it apart from the framework's
// combo box: the list is rebuilt every time it opens, so files added or
// removed meanwhile show up; and every entry picked counts as a choice,
// the one already shown included, so picking it again applies it again
// (the framework's box reports only a change to another entry).
class PresetMenu : public juce::ComboBox
{
public:
    std::function<void()> onBeforePopup;

    // Rebuilds the list, then opens it as the framework's box does (the
    // shown entry ticked and highlighted), answering through pick().
    void showPopup() override;

    // What the open list does with the entry picked in it, by mouse or
    // by keyboard (0 when it was dismissed): selects it and reports the
    // change, even when that entry was selected already.
    void pick (int itemId);

    // Selects an entry and reports it as a change the way `notification`
    // says, whatever was selected before.
    void choose (int itemId, juce::NotificationType notification);

    // Shows a text with nothing selected, whatever the entries are
    // called (ComboBox::setText would select an entry of the same text).
    void showUnselected (const juce::String& text);

private:
    juce::Label* textLabel() const;
};
}
