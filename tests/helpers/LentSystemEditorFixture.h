#pragma once

#include "helpers/EditorFixture.h"
#include "helpers/RecordingSystemActions.h"
#include "helpers/TemporaryHome.h"

#include "PresetSavePanel.h"
#include "ui/Presets.h"

#include <vector>

namespace juce
{
// The framework's own step of its message loop (the plug-in wrappers call
// it the same way); true when it dispatched something.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// An editor whose message boxes, file choices, folder reveals and open
// requests go to a recorder instead of the system, with the user's home (and
// with it the preset folder and the manual's export place) in a fresh
// temporary folder. The home is moved before the editor first lists presets.
struct LentSystemEditorFixture : EditorFixture
{
    TemporaryHome home;
    RecordingSystemActions system;

    void SetUp() override { reopen(); }

    void reopen()
    {
        editor.reset();
        editor = std::make_unique<ui::Editor> (processor, system);
    }

    // Runs what the message loop has queued: modal ends, dismissals, timers.
    static void dispatchPendingMessages()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    //==========================================================================
    juce::ComboBox& presetBox()
    {
        auto* box = dynamic_cast<juce::ComboBox*> (&titled ("Preset"));
        EXPECT_NE (box, nullptr);
        return box != nullptr ? *box : fallbackBox;
    }

    // The shown preset: what the box says and which entry is selected.
    juce::String shown() { return presetBox().getText(); }
    int selected() { return presetBox().getSelectedId(); }

    struct Item
    {
        int id;
        juce::String text;
        bool enabled;
    };

    // The drop-down's selectable entries, in order (headings and separators left out).
    std::vector<Item> items()
    {
        std::vector<Item> result;
        auto& box = presetBox();

        for (int i = 0; i < box.getNumItems(); ++i)
            result.push_back ({ box.getItemId (i), box.getItemText (i), box.isItemEnabled (box.getItemId (i)) });

        return result;
    }

    bool hasItem (int id)
    {
        for (const auto& item : items())
            if (item.id == id)
                return true;
        return false;
    }

    // The id of the entry with this text, 0 when there is none.
    int idOf (const juce::String& text)
    {
        for (const auto& item : items())
            if (item.text == text)
                return item.id;
        return 0;
    }

    ui::PresetMenu* presetMenu() { return dynamic_cast<ui::PresetMenu*> (&presetBox()); }

    // The list opening: it is rebuilt then, so files added meanwhile show.
    void openList()
    {
        auto* menu = presetMenu();
        ASSERT_NE (menu, nullptr);
        ASSERT_TRUE (menu->onBeforePopup != nullptr);
        menu->onBeforePopup();
    }

    // Opening the list and choosing an entry in it: the open list's answer
    // (a click or Return in it), then what the message loop has queued.
    void choose (int id)
    {
        openList();
        auto* menu = presetMenu();
        ASSERT_NE (menu, nullptr);
        menu->pick (id);
        dispatchPendingMessages();
    }

    void chooseNamed (const juce::String& text)
    {
        openList();
        const int id = idOf (text);
        ASSERT_NE (id, 0) << "no entry " << text;
        choose (id);
    }

    //==========================================================================
    juce::File userFolder() const { return ui::presets::userFolder(); }

    // The current state as a preset file of that name in the user folder.
    juce::File writeUserPreset (const juce::String& name)
    {
        const auto file = ui::presets::save (processor, name, userFolder());
        EXPECT_TRUE (file.existsAsFile()) << name;
        return file;
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Makes a folder impossible to create by putting a regular file in its place.
    static void block (const juce::File& folder)
    {
        ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (folder.replaceWithText ("in the way"));
    }

    // The open save panel, or null.
    ui::PresetSavePanel* savePanel()
    {
        return dynamic_cast<ui::PresetSavePanel*> (
            find (*editor, [] (juce::Component& c) { return c.getName() == "Save preset dialog"; }));
    }

    int countNamed (const juce::String& name)
    {
        int count = 0;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                count += child->getName() == name ? 1 : 0;
                visit (*child);
            }
        };
        visit (*editor);
        return count;
    }

private:
    juce::ComboBox fallbackBox;
};
