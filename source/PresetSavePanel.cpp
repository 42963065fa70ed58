#include "PresetSavePanel.h"

namespace ui
{
namespace
{
    constexpr const char* emptyNameMessage = "Enter a name for your preset.";
    constexpr const char* saveFailedMessage = "Couldn't save. Check your user folder permissions.";

    const juce::Rectangle<int> titleBox { 294, 139, 372, 30 };
    const juce::Rectangle<int> nameBox { 294, 185, 372, 40 };
    const juce::Rectangle<int> messageBox { 294, 231, 372, 20 };
    const juce::Rectangle<int> cancelBox { 456, 259, 100, 32 };
    const juce::Rectangle<int> saveBox { 566, 259, 100, 32 };
}

PresetSavePanel::PresetSavePanel (const Style& editorStyle, const juce::String& startText)
    : style (editorStyle)
{
    setName ("Save preset dialog");
    setWantsKeyboardFocus (true);

    // The font first: a text editor gives its font only to text added later.
    nameEditor.setName ("Preset name");
    nameEditor.setFont (style.font (16.0f));
    nameEditor.setIndents (12, 10);
    nameEditor.setColour (juce::TextEditor::outlineColourId, palette::dialog::outline);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setText (startText, false);
    nameEditor.onReturnKey = [this] { submit(); };
    nameEditor.onEscapeKey = [this] { close(); };
    addAndMakeVisible (nameEditor);

    saveButton.setToggleState (true, juce::dontSendNotification);
    saveButton.setColour (juce::TextButton::buttonColourId, palette::accent);
    saveButton.onClick = [this] { submit(); };
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);

    juce::Desktop::getInstance().addFocusChangeListener (this);
}

PresetSavePanel::~PresetSavePanel()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void PresetSavePanel::submit()
{
    if (nameEditor.getText().trim().isEmpty())
    {
        showMessage (emptyNameMessage);
        nameEditor.grabKeyboardFocus();
        return;
    }

    // The library cleans the name itself; it gets the text as typed.
    if (onSave != nullptr && onSave (nameEditor.getText()))
    {
        close();
        return;
    }

    showMessage (saveFailedMessage);
}

void PresetSavePanel::close()
{
    setVisible (false);
    exitModalState (0);
}

void PresetSavePanel::focusNameField()
{
    if (! isShowing())
        return;

    // The field may hold the framework's focus while the window itself does
    // not have the system's keyboard (a popup just closed over it).
    if (auto* peer = getPeer(); peer != nullptr && ! peer->isFocused())
        peer->grabFocus();

    nameEditor.grabKeyboardFocus();
}

void PresetSavePanel::globalFocusChanged (juce::Component* focusedComponent)
{
    // A window that gets the system's focus back hands the keyboard to the
    // component that had it when the window lost it. When that news comes
    // late (the list the panel was opened from took the focus away), it
    // lands on the drop-down behind the panel, and typed names would be
    // lost. While the panel is open, the keyboard belongs inside it.
    if (focusedComponent == nullptr || focusedComponent == this || isParentOf (focusedComponent)
        || ! isShowing() || ! isCurrentlyModal (false))
        return;

    if (auto* window = getTopLevelComponent(); window != nullptr && window->isParentOf (focusedComponent))
        focusNameField();
}

void PresetSavePanel::showMessage (const juce::String& text)
{
    message = text;
    repaint();
}

bool PresetSavePanel::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        close();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        submit();
        return true;
    }

    // The framework hands the open panel the keys meant for a control behind
    // it, which is where a late focus change of the window can leave the
    // keyboard: what is typed belongs in the name field.
    if (! key.isKeyCode (juce::KeyPress::tabKey) && ! nameEditor.hasKeyboardFocus (false))
    {
        focusNameField();
        return nameEditor.keyPressed (key);
    }

    return false;
}

void PresetSavePanel::resized()
{
    nameEditor.setBounds (nameBox);
    cancelButton.setBounds (cancelBox);
    saveButton.setBounds (saveBox);
}

void PresetSavePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.48f));

    const auto cardArea = card.toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (palette::dialog::cardTop, cardArea.getY(),
                                                       palette::dialog::cardBottom, cardArea.getBottom()));
    g.fillRoundedRectangle (cardArea, 10.0f);

    g.setColour (palette::dialog::cardOutline);
    g.drawRoundedRectangle (cardArea.reduced (0.5f), 10.0f, 1.0f);

    g.setColour (palette::brightText);
    g.setFont (style.font (24.0f));
    g.drawText ("Save preset", titleBox, juce::Justification::centredLeft, false);

    if (message.isNotEmpty())
    {
        g.setColour (palette::dialog::message);
        g.setFont (style.font (12.0f));
        g.drawText (message, messageBox, juce::Justification::centredLeft, false);
    }
}
}
