/*
 * Shows a copy of the box's menu and takes the answer itself: listClosed() hands the result to
 * pick(), which passes a real entry to choose(), where clearing the selection first turns even a
 * repeated pick into a change.
 */
#include "ui/PresetMenu.h"

namespace ui
{
namespace
{
    void listClosed (int result, PresetMenu* menu)
    {
        // The box was deleted while its list was open.
        if (menu == nullptr)
            return;

        menu->hidePopup();
        menu->pick (result);
    }
}

void PresetMenu::showPopup()
{
    // Runs first because the menu copy and the selected ID below must reflect the rebuilt entries.
    if (onBeforePopup)
        onBeforePopup();

    auto* textBox = textLabel();

    if (textBox == nullptr)
    {
        juce::ComboBox::showPopup();
        return;
    }

    // The framework's own list, but answered here: its answer would go to
    // setSelectedId, which stays silent for the entry already selected.
    auto list = *getRootMenu();
    const int selected = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator it (list, true); it.next();)
    {
        auto& item = it.getItem();

        // Separators have ID 0, the same value as "nothing selected", so without the check above
        // they would be ticked in that state.
        if (item.itemID != 0)
            item.isTicked = item.itemID == selected;
    }

    auto& looks = getLookAndFeel();
    list.setLookAndFeel (&looks);
    list.showMenuAsync (looks.getOptionsForComboBoxPopupMenu (*this, *textBox),
                        juce::ModalCallbackFunction::forComponent (listClosed, this));
}

void PresetMenu::pick (int itemId)
{
    if (itemId != 0)
        choose (itemId, juce::sendNotificationAsync);
}

void PresetMenu::choose (int itemId, juce::NotificationType notification)
{
    // Through "nothing selected", so the framework always sees a change.
    setSelectedId (0, juce::dontSendNotification);
    setSelectedId (itemId, notification);
}

void PresetMenu::showUnselected (const juce::String& text)
{
    // Comes before the text is set, since clearing the selection also empties the label.
    setSelectedId (0, juce::dontSendNotification);

    if (auto* textBox = textLabel())
        textBox->setText (text, juce::dontSendNotification);

    repaint();
}

juce::Label* PresetMenu::textLabel() const
{
    for (auto* child : getChildren())
        if (auto* textBox = dynamic_cast<juce::Label*> (child))
            return textBox;

    return nullptr;
}
}
