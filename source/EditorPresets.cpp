// The preset browser: the drop-down with "Default", the factory and the user
// presets and the commands around them, the step buttons, the save panel,
// import and delete. The browser remembers the preset loaded last, by name
// and, for user presets, by file; it does not watch the parameters, so the
// name stays when a knob turns. Every asynchronous answer (chooser, question
// box, the panel's end) holds only a weak reference to the editor.
#include "Editor.h"

#include "PresetSavePanel.h"
#include "ui/RawFileNames.h"

namespace ui
{
namespace
{
    // Item ids of the drop-down.
    constexpr int defaultId = 1;
    constexpr int firstFactoryId = 100;
    constexpr int noUserPresetsId = 900;
    constexpr int firstUserId = 1000;
    constexpr int saveId = 10;
    constexpr int importId = 11;
    constexpr int openFolderId = 12;
    constexpr int deleteId = 13;

    constexpr const char* defaultName = "Default";
    constexpr const char* customName = "Custom";

    constexpr const char* notLoadedTitle = "Preset not loaded";
    constexpr const char* unreadableMessage = "This preset could not be read. Your settings are unchanged.";
    constexpr const char* unsupportedMessage = "This is not a supported Thrennox preset. Your settings are unchanged.";
    constexpr const char* notImportedTitle = "Preset not imported";
    constexpr const char* notImportedMessage = "The sound loaded, but could not be added to the user folder.";

    // What "Default" sets, one gesture each, in this order (Rate twice).
    struct Setting
    {
        const char* parameterId;
        float value;
    };

    // clang-format off
    const Setting defaultSettings[] = {
        { ids::timing, 0.0f }, { ids::stereoPhase, 0.0f }, { ids::stereoMode, 0.0f }, { ids::filterType, 0.0f },
        { ids::driveCharacter, 0.0f }, { ids::harmonicMode, 0.0f }, { ids::snapRate, 0.0f }, { ids::driveLink, 1.0f },
        { ids::rateDial, 5.0f }, { ids::attackMs, 5.0f }, { ids::releaseMs, 40.0f }, { ids::lengthPct, 65.0f },
        { ids::depthPct, 100.0f }, { ids::outputDb, 0.0f }, { ids::buildEnabled, 0.0f }, { ids::buildPct, 75.0f },
        { ids::drivePct, 35.0f }, { ids::rateDial, 5.0f },
    };
    // clang-format on

    bool inRange (int id, int first, int count) { return id >= first && id < first + count; }
}

//==============================================================================
void Editor::refreshPresets()
{
    presetMenu.clear (juce::dontSendNotification);

    presetMenu.addSectionHeading ("FACTORY");
    presetMenu.addItem (defaultName, defaultId);

    factoryPresetNames = presets::factoryNames();

    for (int i = 0; i < factoryPresetNames.size(); ++i)
        presetMenu.addItem (factoryPresetNames[i], firstFactoryId + i);

    presetMenu.addSectionHeading ("USER");
    userPresetFiles = presets::userFiles (presets::userFolder());

    for (int i = 0; i < userPresetFiles.size(); ++i)
        presetMenu.addItem (presets::displayName (userPresetFiles.getReference (i)), firstUserId + i);

    if (userPresetFiles.isEmpty())
    {
        presetMenu.addItem ("Your saved presets appear here", noUserPresetsId);
        presetMenu.setItemEnabled (noUserPresetsId, false);
    }

    presetMenu.addSeparator();
    presetMenu.addItem ("Save preset...", saveId);
    presetMenu.addItem ("Import preset...", importId);
    presetMenu.addItem ("Open user folder", openFolderId);

    if (currentPresetFile.existsAsFile())
        presetMenu.addItem ("Delete selected user preset...", deleteId);

    // Show the remembered preset. A name without an item of its own ("Custom",
    // or a file that left the folder) is shown as the box's text with nothing
    // selected, even when another entry happens to carry that text.
    if (currentPresetName.isNotEmpty())
    {
        const int userIndex = currentPresetFile != juce::File() ? userPresetFiles.indexOf (currentPresetFile) : -1;
        const int factoryIndex = factoryPresetNames.indexOf (currentPresetName);

        if (userIndex >= 0)
            presetMenu.setSelectedId (firstUserId + userIndex, juce::dontSendNotification);
        else if (currentPresetFile == juce::File() && currentPresetName == defaultName)
            presetMenu.setSelectedId (defaultId, juce::dontSendNotification);
        else if (currentPresetFile == juce::File() && factoryIndex >= 0)
            presetMenu.setSelectedId (firstFactoryId + factoryIndex, juce::dontSendNotification);
        else
            presetMenu.showUnselected (currentPresetName);
    }
    else if (randomized)
    {
        presetMenu.showUnselected (customName);
    }

    presetMenu.setTooltip (currentPresetName.isNotEmpty() ? currentPresetName
                           : randomized                   ? juce::String (customName)
                                                          : juce::String ("Factory and user presets"));
}

void Editor::presetSelected()
{
    const int id = presetMenu.getSelectedId();

    // The commands rebuild first, which puts the selection back on the
    // current preset, so a command never stays selected.
    switch (id)
    {
        case 0:
            return;

        case saveId:
            refreshPresets();
            saveUserPreset();
            return;

        case importId:
            refreshPresets();
            importPreset();
            return;

        case openFolderId:
            openUserFolder();
            return;

        case deleteId:
            refreshPresets();
            confirmDelete();
            return;

        default:
            break;
    }

    failedStepFile = juce::File();
    failedStepFactoryName.clear();

    if (id == defaultId)
    {
        applyPreset (defaultId);
        rememberPreset (defaultName, juce::File());
    }
    else if (inRange (id, firstFactoryId, factoryPresetNames.size()))
    {
        rememberPreset (factoryPresetNames[id - firstFactoryId], juce::File());

        // A factory preset that does not load shows nothing rather than a name it does not carry.
        if (loadFactoryPreset == nullptr || ! loadFactoryPreset (processor, currentPresetName))
            currentPresetName.clear();
    }
    else if (inRange (id, firstUserId, userPresetFiles.size()))
    {
        loadUserPreset (userPresetFiles[id - firstUserId]);
    }

    refreshPresets();
    timerCallback();
}

void Editor::loadUserPreset (const juce::File& file)
{
    if (! presets::loadUserFile (processor, file))
    {
        system.showWarning (notLoadedTitle, unreadableMessage);
        return;
    }

    rememberPreset (presets::displayName (file), file);
}

void Editor::rememberPreset (const juce::String& name, const juce::File& file)
{
    currentPresetName = name;
    currentPresetFile = file;
    randomized = false;
    failedStepFile = juce::File();
    failedStepFactoryName.clear();
}

void Editor::showRandomized()
{
    // No name: saving proposes "My preset". The box says "Custom" through
    // every rebuild until another preset is loaded.
    rememberPreset ({}, juce::File());
    randomized = true;
    refreshPresets();
}

void Editor::stepPreset (int delta)
{
    refreshPresets();

    // "Default", the factory presets, the user presets; both ends wrap.
    juce::Array<int> sequence { defaultId };

    for (int i = 0; i < factoryPresetNames.size(); ++i)
        sequence.add (firstFactoryId + i);

    for (int i = 0; i < userPresetFiles.size(); ++i)
        sequence.add (firstUserId + i);

    const int n = sequence.size();
    int current = sequence.indexOf (presetMenu.getSelectedId());

    // A step whose entry did not load leaves the box where the step started;
    // the next one goes on from the entry that failed, so it moves past it.
    if (const int user = userPresetFiles.indexOf (failedStepFile); user >= 0)
        current = sequence.indexOf (firstUserId + user);
    else if (const int factory = factoryPresetNames.indexOf (failedStepFactoryName); factory >= 0)
        current = sequence.indexOf (firstFactoryId + factory);

    const int next = ((juce::jmax (0, current) + delta) % n + n) % n;
    const int target = sequence[next];

    // Chosen even when it is the entry shown, so it is applied again.
    presetMenu.choose (target, juce::sendNotificationSync);

    if (presetMenu.getSelectedId() != target)
    {
        if (inRange (target, firstUserId, userPresetFiles.size()))
            failedStepFile = userPresetFiles[target - firstUserId];
        else if (inRange (target, firstFactoryId, factoryPresetNames.size()))
            failedStepFactoryName = factoryPresetNames[target - firstFactoryId];
    }
}

void Editor::applyPreset (int index)
{
    if (index != defaultId)
        return;

    // Bypass, the Hz rate, its mode and Run while stopped are the user's
    // session settings, not part of the sound; they stay.
    for (const auto& setting : defaultSettings)
        setParameter (setting.parameterId, setting.value);
}

//==============================================================================
void Editor::saveUserPreset()
{
    if (savePanel != nullptr && savePanel->isVisible())
    {
        savePanel->toFront (true);
        return;
    }

    auto created = std::make_unique<PresetSavePanel> (style, currentPresetName.isNotEmpty() ? currentPresetName
                                                                                            : juce::String ("My preset"));
    const SafePointer<Editor> safeEditor (this);

    created->onSave = [safeEditor] (const juce::String& text) {
        auto* editor = safeEditor.getComponent();

        if (editor == nullptr)
            return false;

        const auto saved = presets::save (editor->processor, text, presets::userFolder());

        if (saved == juce::File())
            return false;

        editor->rememberPreset (presets::displayName (saved), saved);
        editor->refreshPresets();
        return true;
    };

    savePanel = std::move (created);
    panel.addAndMakeVisible (*savePanel);
    savePanel->setBounds (0, 0, canvasWidth, canvasHeight);
    savePanel->toFront (true);

    // The panel's end destroys it, unless a newer panel has replaced it meanwhile.
    const SafePointer<PresetSavePanel> safePanel (savePanel.get());
    savePanel->enterModalState (true, juce::ModalCallbackFunction::create ([safeEditor, safePanel] (int) {
                                    auto* editor = safeEditor.getComponent();

                                    if (editor != nullptr && safePanel != nullptr && editor->savePanel.get() == safePanel.getComponent())
                                        editor->savePanel.reset();
                                }));

    savePanel->focusNameField();
}

//==============================================================================
void Editor::importPreset()
{
    system.chooseFile ("Import Thrennox preset", presets::userFolder(), juce::String ("*") + presets::extension,
                       [safeEditor = SafePointer<Editor> (this)] (const juce::File& chosen) {
                           if (auto* editor = safeEditor.getComponent())
                               editor->imported (chosen);
                       });
}

void Editor::imported (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    if (! presets::loadUserFile (processor, chosen))
    {
        system.showWarning (notLoadedTitle, unsupportedMessage);
        return;
    }

    // The sound is applied; keep a copy among the user presets, numbered
    // when the name is taken (importing from the user folder itself included).
    const auto name = presets::displayName (chosen);
    const auto copy = presets::save (processor, name, presets::userFolder());

    if (copy == juce::File())
        system.showWarning (notImportedTitle, notImportedMessage);

    rememberPreset (copy != juce::File() ? presets::displayName (copy) : name, copy);
    refreshPresets();
}

void Editor::openUserFolder()
{
    // Created on demand; a folder that cannot be made or shown says nothing.
    const auto folder = presets::userFolder();

    if (folder.createDirectory().wasOk() && folder.isDirectory())
        system.revealInFileBrowser (folder);

    refreshPresets();
}

void Editor::confirmDelete()
{
    // The file named in the question is the one deleted, whatever happens meanwhile.
    const auto file = currentPresetFile;

    if (! file.existsAsFile())
        return;

    system.confirm (this, "Delete user preset?", "Delete " + readableFileName (file) + "?", "Delete", "Cancel",
                    [safeEditor = SafePointer<Editor> (this), file] (bool confirmed) {
                        auto* editor = safeEditor.getComponent();

                        // Only a file directly inside the user folder is ever deleted.
                        if (! confirmed || editor == nullptr || ! presets::deleteUserFile (file))
                            return;

                        editor->rememberPreset (customName, juce::File());
                        editor->refreshPresets();
                    });
}
}
