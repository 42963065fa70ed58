#pragma once

#include "ui/Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
// The panel that asks for a preset's name: a dimmed cover over the whole
// design canvas with a card holding the name field, "Cancel" and "Save".
// The editor owns it while it is open and keeps it modal; closing it
// ends the modal state, whose end lets the editor destroy it.
class PresetSavePanel final : public juce::Component,
                              private juce::FocusChangeListener
{
public:
    PresetSavePanel (const Style& style, const juce::String& startText);
    ~PresetSavePanel() override;

    // Saves under the entered text (as typed, surrounding blanks and all);
    // true when a preset was written.
    std::function<bool (const juce::String& name)> onSave;

    // "Save" and Return: an empty name or a failed save keeps the panel
    // open with a message; a successful save closes it.
    void submit();

    // "Cancel" and Escape: hides the panel and ends its modal state.
    void close();

    // Gives the name field the keyboard, and the window it is in the
    // system's keyboard focus. While the panel is open it keeps it there.
    void focusNameField();

    const juce::String& getMessage() const noexcept { return message; }
    juce::TextEditor& nameField() noexcept { return nameEditor; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // Canvas geometry, in the editor's 1200 x 750 design units.
    static constexpr int cardX = 270, cardY = 115, cardWidth = 420, cardHeight = 200;

private:
    void showMessage (const juce::String& text);
    void globalFocusChanged (juce::Component* focusedComponent) override;

    const Style& style;
    juce::TextEditor nameEditor;
    juce::TextButton saveButton { "Save" }, cancelButton { "Cancel" };
    juce::String message;
    juce::Rectangle<int> card { cardX, cardY, cardWidth, cardHeight };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSavePanel)
};
}
