// The preset drop-down on a real editor: its entries, what choosing each one
// does, stepping, import and delete. The list is driven as the open popup
// drives it, by the answer it gives for the entry picked; dialogs are
// answered through the recording stand-in for the system.
#include "helpers/FileSizeLimit.h"
#include "helpers/GestureRecorder.h"
#include "helpers/LentSystemEditorFixture.h"

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "BinaryData.h"

#include <functional>
#include <map>
#include <vector>

namespace
{
// An id of 0 means that nothing is selected. Factory entries count up from 100 and user presets
// from 1000, by their place in the list. The placeholder's 900 lies below the user range, so a
// test of id >= firstUserId picks out user presets alone.
constexpr int defaultId = 1, firstFactoryId = 100, placeholderId = 900, firstUserId = 1000;
constexpr int saveId = 10, importId = 11, openFolderId = 12, deleteId = 13;

// The order matters, since an entry's id is firstFactoryId plus its index here: "Heavy Quarters"
// at index 3 is 103 and "Pan Pulse" at index 6 is 106. Several tests write these offsets as plain
// numbers.
const juce::StringArray factoryNames { "Frantic Pulse", "Get To Da Choppa", "Heated Bar Accents", "Heavy Quarters",
                                       "Just Distortion", "Mini Riser", "Pan Pulse", "Utter Annihilation",
                                       "Warm Tremolo", "Wide Movement" };

struct PresetBrowser : LentSystemEditorFixture
{
    // A state of this processor's kind with every value away from what a test starts from.
    juce::MemoryBlock otherState()
    {
        // A second processor is changed and saved, so the one under test keeps its own values
        // until a test hands it these bytes.
        Processor other;
        auto& p = *other.parameterTree.getParameter (ids::attackMs);
        // The host-facing setter takes a value from 0 to 1, so 123 ms goes through the parameter's
        // own range first.
        p.setValueNotifyingHost (p.convertTo0to1 (123.0f));
        auto& q = *other.parameterTree.getParameter (ids::rateDial);
        q.setValueNotifyingHost (q.convertTo0to1 (1.0f));
        juce::MemoryBlock block;
        other.getStateInformation (block);
        return block;
    }

    // "Outside.thrennox" in a folder beside the user folder, holding
    // Attack 66 ms while the editor's own Attack is 5 ms.
    juce::File presetOutsideTheUserFolder()
    {
        // Saving writes what the processor holds at that moment, so 66 ms has to be set before the
        // save. Going back to 5 ms afterwards means that a later 66 can only have come from the
        // file.
        set (ids::attackMs, 66.0f);
        const auto outside = home.path().getChildFile ("elsewhere/Outside.thrennox");
        EXPECT_TRUE (outside.getParentDirectory().createDirectory().wasOk());
        // EXPECT and not ASSERT, because this function returns a value and a fatal assertion can
        // only be used in a function returning void.
        EXPECT_TRUE (ui::presets::save (processor, "Outside", outside.getParentDirectory()).existsAsFile());
        set (ids::attackMs, 5.0f);
        return outside;
    }

    // That preset imported, but its copy not saved.
    void expectLoadedButNotImported()
    {
        EXPECT_FLOAT_EQ (value (ids::attackMs), 66.0f);
        // Fatal, because the next lines read the first warning. It leaves this helper alone; the
        // calling test carries on with its own checks.
        ASSERT_EQ (system.warnings.size(), 1u);
        EXPECT_EQ (system.warnings[0].title, "Preset not imported");
        EXPECT_EQ (system.warnings[0].message, "The sound loaded, but could not be added to the user folder.");
        EXPECT_EQ (shown(), "Outside");
    }
};
}

//==============================================================================
TEST_F (PresetBrowser, WithoutUserPresetsTheUserSectionHoldsOnlyTheDisabledLine)
{
    // Every entry, with the headings and the separator, in order.
    juce::StringArray expected { "[FACTORY]", "1 Default" };
    // Gives "100 Frantic Pulse" up to "109 Wide Movement".
    for (int i = 0; i < factoryNames.size(); ++i)
        expected.add (juce::String (firstFactoryId + i) + " " + factoryNames[i]);
    expected.addArray ({ "[USER]", "900 Your saved presets appear here (disabled)", "---",
                         "10 Save preset...", "11 Import preset...", "12 Open user folder" });

    juce::StringArray actual;
    // Headings and separators are told apart before the id is used, as they are not entries to
    // choose. The disabled mark is written into the text so that one list comparison covers it
    // too.
    for (juce::PopupMenu::MenuItemIterator it (*presetBox().getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            actual.add ("[" + item.text + "]");
        else if (item.isSeparator)
            actual.add ("---");
        else
            actual.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)"));
    }

    // Comparing the whole list catches a missing, extra, renamed or moved entry at once.
    EXPECT_EQ (actual, expected);
    EXPECT_FALSE (hasItem (deleteId));

    // Nothing loaded yet: the placeholder and the general tooltip.
    EXPECT_EQ (selected(), 0);
    // The box's text is empty here. "Default" is what it draws in place of a text while nothing is
    // selected, so the two are checked separately.
    EXPECT_EQ (shown(), "");
    EXPECT_EQ (presetBox().getTextWhenNothingSelected(), "Default");
    EXPECT_EQ (presetBox().getTooltip(), "Factory and user presets");
}

TEST_F (PresetBrowser, UserPresetsListInNaturalOrderAndLoadWhenChosen)
{
    // Each file takes the Attack of the moment: "Beat 10" gets 77, "beat 2" and "Acid" get 22. The
    // editor then returns to 5, so reading 77 later proves that the right file was loaded.
    set (ids::attackMs, 77.0f);
    writeUserPreset ("Beat 10");
    set (ids::attackMs, 22.0f);
    writeUserPreset ("beat 2");
    writeUserPreset ("Acid");
    set (ids::attackMs, 5.0f);

    // The list is rebuilt whenever the popup opens.
    auto& menu = dynamic_cast<ui::PresetMenu&> (presetBox());
    // The files were written after the editor was built, so the callback is run by hand, as no
    // popup really opens here. The cast is to a reference and throws if the box is of another
    // type.
    ASSERT_TRUE (menu.onBeforePopup != nullptr);
    menu.onBeforePopup();

    // Case is ignored and digits are compared as numbers, so 2 comes before 10. A plain character
    // comparison would put "Beat 10" ahead of "beat 2". The three ids are 1000, 1001 and 1002.
    EXPECT_EQ (idOf ("Acid"), firstUserId);
    EXPECT_EQ (idOf ("beat 2"), firstUserId + 1);
    EXPECT_EQ (idOf ("Beat 10"), firstUserId + 2);
    EXPECT_FALSE (hasItem (placeholderId));
    EXPECT_FALSE (hasItem (deleteId));

    choose (firstUserId + 2);
    EXPECT_FLOAT_EQ (value (ids::attackMs), 77.0f);
    EXPECT_EQ (selected(), firstUserId + 2);
    EXPECT_EQ (shown(), "Beat 10");
    EXPECT_EQ (presetBox().getTooltip(), "Beat 10");
    // The delete entry was absent before the choice and is there now: it depends on a loaded user
    // preset, not on user files existing.
    EXPECT_TRUE (hasItem (deleteId));
    EXPECT_TRUE (system.warnings.empty());
}

TEST_F (PresetBrowser, FactoryPresetLoadsKeepingBypassAndForgetsTheUserFile)
{
    // A user preset is loaded first so that the delete entry is there to disappear when the
    // factory preset takes over.
    writeUserPreset ("Mine");
    chooseNamed ("Mine");
    ASSERT_TRUE (hasItem (deleteId));

    // Set after the user preset has loaded and before the factory one, so the final check is about
    // the factory load alone.
    set (ids::bypass, 1.0f);
    chooseNamed ("Pan Pulse");

    // "Pan Pulse" is at index 6, which makes its id 106.
    EXPECT_EQ (selected(), firstFactoryId + 6);
    EXPECT_EQ (shown(), "Pan Pulse");
    EXPECT_FLOAT_EQ (value (ids::stereoMode), 1.0f);
    EXPECT_FLOAT_EQ (value (ids::stereoPhase), 180.0f);
    EXPECT_FLOAT_EQ (value (ids::bypass), 1.0f);
    EXPECT_FALSE (hasItem (deleteId));
}

//==============================================================================
TEST_F (PresetBrowser, SteppingWrapsAtBothEnds)
{
    writeUserPreset ("Zed");
    // Stepping goes through Default, then the factory presets, then the user presets. With one
    // user file the ring runs 1, 100 to 109, 1000.
    const int lastId = firstUserId; // the single user preset is the last entry

    struct Case
    {
        const char* name;
        bool fromCustom;
        int startId; // when not from Custom
        int delta;
        int expectedId;
        const char* expectedText;
    };

    // "Custom" has no place in the ring. Next from it goes to the first factory preset and not to
    // Default, while previous goes to the last entry.
    const Case cases[] = {
        { "next from Custom", true, 0, +1, firstFactoryId, "Frantic Pulse" },
        { "previous from Custom", true, 0, -1, lastId, "Zed" },
        { "next from the last entry", false, lastId, +1, defaultId, "Default" },
        { "previous from Default", false, defaultId, -1, lastId, "Zed" },
        { "next from Default", false, defaultId, +1, firstFactoryId, "Frantic Pulse" },
        { "previous from the first factory preset", false, firstFactoryId, -1, defaultId, "Default" },
    };

    for (const auto& c : cases)
    {
        // Each case sets up its own starting point, so it does not lean on where the case before
        // it ended.
        if (c.fromCustom)
        {
            click (button ("Randomize"));
            // Without this a failed Randomize would leave the old entry selected, and the step
            // below would be judged from the wrong place.
            ASSERT_EQ (shown(), "Custom") << c.name;
            ASSERT_EQ (selected(), 0) << c.name;
        }
        else
        {
            choose (c.startId);
            ASSERT_EQ (selected(), c.startId) << c.name;
        }

        // The sign of delta picks the button. From Default, -1 presses "Previous preset" and must
        // wrap from id 1 to id 1000.
        click (button (c.delta > 0 ? "Next preset" : "Previous preset"));
        EXPECT_EQ (selected(), c.expectedId) << c.name;
        EXPECT_EQ (shown(), c.expectedText) << c.name;
        EXPECT_EQ (presetBox().getTooltip(), c.expectedText) << c.name;
    }
}

TEST_F (PresetBrowser, SteppingLoadsWhatItSelects)
{
    // Randomize moves the sound away first, so the values below have to come from the step and not
    // from what was there before.
    click (button ("Randomize"));
    click (button ("Next preset"));

    // Frantic Pulse: 1/16, Warm, Build at 22 %.
    EXPECT_FLOAT_EQ (value (ids::rateDial), 6.0f);
    EXPECT_FLOAT_EQ (value (ids::driveCharacter), 0.0f);
    // The stored Build amount is not a round number, so it is compared within a small tolerance.
    EXPECT_NEAR (value (ids::buildPct), 22.003f, 0.001f);

    // Without user presets the last entry is the last factory preset.
    choose (defaultId);
    click (button ("Previous preset"));
    EXPECT_EQ (shown(), "Wide Movement");
    // Checks a value of the sound as well as the name, since the wrap has to load the preset and
    // not just select it.
    EXPECT_NEAR (value (ids::depthPct), 36.63f, 0.01f);
}

//==============================================================================
TEST_F (PresetBrowser, DefaultSetsItsEighteenValuesAsGesturesAndLeavesSessionSettings)
{
    // The exact order in which Default must write its values. rateDial is in it twice, at index 8
    // and at the end, so there are eighteen gestures on seventeen parameters.
    const char* order[] = { ids::timing, ids::stereoPhase, ids::stereoMode, ids::filterType, ids::driveCharacter,
                            ids::harmonicMode, ids::snapRate, ids::driveLink, ids::rateDial, ids::attackMs,
                            ids::releaseMs, ids::lengthPct, ids::depthPct, ids::outputDb, ids::buildEnabled,
                            ids::buildPct, ids::drivePct, ids::rateDial };
    // Matches the order above index by index: index 7 is driveLink at 1, index 11 is lengthPct at
    // 65, and both rateDial entries are 5.
    const float values[] = { 0, 0, 0, 0, 0, 0, 0, 1, 5, 5, 40, 65, 100, 0, 0, 75, 35, 5 };

    // Everything away from those values first.
    // clang-format off
    const std::pair<const char*, float> start[] = {
        { ids::timing, 2 }, { ids::stereoPhase, 90 }, { ids::stereoMode, 1 }, { ids::filterType, 2 },
        { ids::driveCharacter, 2 }, { ids::harmonicMode, 1 }, { ids::snapRate, 1 }, { ids::driveLink, 0 },
        { ids::rateDial, 2 }, { ids::attackMs, 100 }, { ids::releaseMs, 100 }, { ids::lengthPct, 20 },
        { ids::depthPct, 50 }, { ids::outputDb, -6 }, { ids::buildEnabled, 1 }, { ids::buildPct, 10 },
        { ids::drivePct, 90 }, { ids::bypass, 1 }, { ids::rateMode, 1 }, { ids::rateHz, 7 },
        { ids::runWhileStopped, 1 },
    };
    // clang-format on
    for (const auto& [id, v] : start)
        set (id, v);

    // Created after the starting values are set, so that the recorded events are those of choosing
    // Default.
    GestureRecorder gestures (processor);
    choose (defaultId);

    std::vector<int> indices;
    for (auto* id : order)
        indices.push_back (indexOf (id));
    EXPECT_TRUE (gestures.isGestureSequence (indices)) << gestures.events.size() << " events";

    // Each gesture takes three events, with the value in the middle: for k = 2 that is event 7.
    // Events hold values from 0 to 1, hence the conversion. The second bound stops the loop from
    // reading past the end if the sequence check above has already failed.
    for (size_t k = 0; k < std::size (order) && k * 3 + 1 < gestures.events.size(); ++k)
        EXPECT_FLOAT_EQ (gestures.events[k * 3 + 1].value, parameter (order[k]).convertTo0to1 (values[k])) << order[k];

    for (size_t k = 0; k < std::size (order); ++k)
        EXPECT_FLOAT_EQ (value (order[k]), values[k]) << order[k];

    // These four were moved away from their start as well but are not in the order list, so
    // Default has to leave them as they were.
    EXPECT_FLOAT_EQ (value (ids::bypass), 1.0f);
    EXPECT_FLOAT_EQ (value (ids::rateMode), 1.0f);
    EXPECT_FLOAT_EQ (value (ids::rateHz), 7.0f);
    EXPECT_FLOAT_EQ (value (ids::runWhileStopped), 1.0f);

    EXPECT_EQ (selected(), defaultId);
    EXPECT_EQ (shown(), "Default");
}

//==============================================================================
TEST_F (PresetBrowser, AnOversizedUserPresetIsListedButChangesNothing)
{
    // Two megabytes that start like a real preset of another sound, so only
    // the size keeps it out.
    set (ids::attackMs, 200.0f);
    juce::MemoryBlock huge (state());
    // The true fills the added bytes with zeros, so the file begins with a complete state and is
    // padded up to its size.
    huge.setSize (2 * 1024 * 1024, true);
    // The file is written directly and not through a preset save, so the folder has to be made
    // here.
    ASSERT_TRUE (userFolder().createDirectory().wasOk());
    ASSERT_TRUE (userFolder().getChildFile ("Huge.thrennox").replaceWithData (huge.getData(), huge.getSize()));

    // Gives the box a name and the processor a sound to fall back on, both different from what the
    // big file starts with.
    chooseNamed ("Heavy Quarters");
    const auto before = state();
    const int hugeId = idOf ("Huge");
    // idOf gives 0 for a name that is not listed. The refusal must come when the entry is chosen,
    // not by hiding it.
    ASSERT_NE (hugeId, 0);

    choose (hugeId);

    ASSERT_EQ (system.warnings.size(), 1u);
    EXPECT_EQ (system.warnings[0].title, "Preset not loaded");
    EXPECT_EQ (system.warnings[0].message, "This preset could not be read. Your settings are unchanged.");
    // The whole state is compared, so a load that applied a few values before giving up would show
    // here.
    EXPECT_EQ (state(), before);
    EXPECT_EQ (shown(), "Heavy Quarters");
    EXPECT_EQ (selected(), firstFactoryId + 3);
    // The file that failed must not become the loaded user preset, or delete would be offered for
    // it.
    EXPECT_FALSE (hasItem (deleteId));
}

TEST_F (PresetBrowser, AFactoryPresetThatDoesNotLoadLeavesThePlaceholder)
{
    writeUserPreset ("Mine");
    chooseNamed ("Mine");
    ASSERT_EQ (shown(), "Mine");

    juce::String asked;
    // Replaces the editor's own loader with one that reports failure and touches nothing, and
    // notes which name it was asked for.
    editor->loadFactoryPreset = [&] (Processor&, const juce::String& name) {
        asked = name;
        return false;
    };
    const auto before = state();

    choose (firstFactoryId + 1);

    EXPECT_EQ (asked, "Get To Da Choppa");
    // Unlike a user preset that fails, the name shown before does not come back: the box returns
    // to its state of nothing loaded, and "Mine" is no longer there to delete.
    EXPECT_EQ (selected(), 0);
    EXPECT_EQ (shown(), "");
    EXPECT_EQ (presetBox().getTooltip(), "Factory and user presets");
    EXPECT_FALSE (hasItem (deleteId));
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (system.warnings.empty());
}

TEST_F (PresetBrowser, TheShownNameStaysWhenTheSoundMovesUnderIt)
{
    writeUserPreset ("Keeper");
    chooseNamed ("Keeper");

    // A knob turned by the user, and automation from the host.
    slider ("Attack").setValue (150.0, juce::sendNotificationSync);
    automate (ids::releaseMs, 200.0f);
    // Makes sure the sound did move; otherwise an unchanged name would prove nothing.
    ASSERT_FLOAT_EQ (value (ids::attackMs), 150.0f);

    EXPECT_EQ (shown(), "Keeper");
    EXPECT_EQ (selected(), idOf ("Keeper"));
    EXPECT_TRUE (hasItem (deleteId));
}

TEST_F (PresetBrowser, AHostStateRestoreLeavesTheShownPresetAlone)
{
    chooseNamed ("Mini Riser");
    const auto restored = otherState();

    processor.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
    tick();

    // Shows that the restore took effect, so the name below stays although the sound is now
    // another one.
    EXPECT_FLOAT_EQ (value (ids::attackMs), 123.0f);
    EXPECT_EQ (shown(), "Mini Riser");
    EXPECT_EQ (selected(), idOf ("Mini Riser"));
}

//==============================================================================
TEST_F (PresetBrowser, OpenUserFolderCreatesAndRevealsIt)
{
    ASSERT_FALSE (userFolder().exists());

    choose (openFolderId);

    EXPECT_TRUE (userFolder().isDirectory());
    ASSERT_EQ (system.revealedFolders.size(), 1u);
    EXPECT_EQ (system.revealedFolders[0], userFolder());
    // The entry is a command and not a preset, so the box goes back to what was selected before,
    // here nothing.
    EXPECT_EQ (selected(), 0) << "the command stays selected";
    EXPECT_TRUE (system.warnings.empty());
}

TEST_F (PresetBrowser, OpenUserFolderIsSilentWhenTheFolderCannotBeMade)
{
    // Both ways fail here: the folder cannot be created, and the system is told to refuse showing
    // it.
    block (userFolder());
    system.revealSucceeds = false;

    choose (openFolderId);

    EXPECT_TRUE (system.revealedFolders.empty());
    EXPECT_TRUE (system.warnings.empty());
    EXPECT_TRUE (system.confirmations.empty());
    EXPECT_EQ (selected(), 0);
}

//==============================================================================
TEST_F (PresetBrowser, ImportingFromTheUserFolderAddsANumberedCopyAndSelectsIt)
{
    set (ids::attackMs, 88.0f);
    const auto beat = writeUserPreset ("Beat");
    set (ids::attackMs, 5.0f);

    // Choosing the command only asks for a file. The import itself runs when the chooser is
    // answered further down, so the request can be checked in between.
    choose (importId);
    EXPECT_EQ (selected(), 0) << "the command stays selected";
    ASSERT_EQ (system.fileChoices.size(), 1u);
    EXPECT_EQ (system.fileChoices[0].title, "Import Thrennox preset");
    EXPECT_EQ (system.fileChoices[0].startFolder, userFolder());
    EXPECT_EQ (system.fileChoices[0].pattern, "*.thrennox");

    system.answerLastFileChoice (beat);

    // The chosen file already sits in the user folder under this name, so the copy gets a number
    // and the original is left in place.
    const auto copy = userFolder().getChildFile ("Beat(2).thrennox");
    EXPECT_TRUE (copy.existsAsFile());
    EXPECT_TRUE (beat.existsAsFile());
    // The editor was at 5 ms before the import, so 88 comes from the file.
    EXPECT_FLOAT_EQ (value (ids::attackMs), 88.0f);
    EXPECT_EQ (shown(), "Beat(2)");
    EXPECT_EQ (selected(), idOf ("Beat(2)"));
    EXPECT_TRUE (hasItem (deleteId));
    EXPECT_TRUE (system.warnings.empty());
}

TEST_F (PresetBrowser, ImportWhoseCopyFailsKeepsTheSoundAndSaysSo)
{
    // The source lies outside the user folder, so blocking that folder leaves it readable and
    // makes just the copy fail.
    const auto outside = presetOutsideTheUserFolder();
    block (userFolder());

    choose (importId);
    system.answerLastFileChoice (outside);

    expectLoadedButNotImported();
    EXPECT_EQ (selected(), 0);
    EXPECT_FALSE (hasItem (deleteId));
}

TEST_F (PresetBrowser, ImportOntoAFullDiskKeepsTheSoundSaysSoAndLeavesNoFile)
{
    const auto outside = presetOutsideTheUserFolder();
    // The folder exists beforehand, so what fails is writing the file and not creating its folder.
    ASSERT_TRUE (userFolder().createDirectory().wasOk());

    choose (importId);
    {
        // The limit holds only while the answer is handled. The source was saved before it, and
        // leaving the block lifts it before the checks.
        ScopedFileSizeLimit full (300);
        // If the limit could not be set, the import would simply succeed and the test would say
        // nothing about a full disk.
        ASSERT_TRUE (full.applied);
        system.answerLastFileChoice (outside);
    }

    expectLoadedButNotImported();
    EXPECT_FALSE (hasItem (deleteId)) << "no copy to delete";
    // Looks for files and folders of whatever name, so a leftover under a temporary name is found
    // too.
    EXPECT_TRUE (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty())
        << "a partial or temporary copy was left in the user folder";
}

// A file put into the user folder by some other program, under a name that
// is not UTF-8: it lists under a readable name without its extension, and
// choosing it loads it as any other.
TEST_F (PresetBrowser, AUserPresetWhoseNameIsNotUtf8ShowsReadablyAndLoads)
{
    set (ids::attackMs, 77.0f);
    // A saved state is also a valid preset file, so these bytes can be written out as they are.
    const auto block = state();
    set (ids::attackMs, 5.0f);

    ASSERT_TRUE (userFolder().createDirectory().wasOk());
    // The bytes ff and fe never occur in UTF-8. The path is kept as a plain byte string because a
    // framework string could not carry them unchanged.
    const auto path = userFolder().getFullPathName().toStdString() + "/Bad\xff\xfeName.thrennox";

    // Removed by its bytes: the framework's own folder walk is not safe with such names.
    struct Removal
    {
        std::string path;
        // Runs on leaving the test, also when an assertion ends it early, and before the fixture
        // is torn down.
        ~Removal() { ::unlink (path.c_str()); }
    } removal { path };

    // Opened through the system call so that the name reaches the file system byte for byte.
    const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE (fd, 0);
    // The result is kept so that the file is closed before the assertion can leave the test.
    const bool written = ::write (fd, block.getData(), block.getSize()) == (ssize_t) block.getSize();
    ::close (fd);
    ASSERT_TRUE (written);

    // The bytes ef bf bd are the UTF-8 form of the replacement character U+FFFD. Each of the two
    // unreadable bytes becomes one of them, and the extension is dropped.
    const juce::String readable = "Bad" + juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd\xef\xbf\xbd")) + "Name";

    openList();
    const auto listed = items();
    // Found by id and not by text, so that a wrong text is reported as such and not as a missing
    // entry.
    const auto user = std::find_if (listed.begin(), listed.end(), [] (const Item& item) { return item.id == firstUserId; });
    ASSERT_NE (user, listed.end());
    EXPECT_EQ (user->text, readable);
    EXPECT_FALSE (hasItem (firstUserId + 1));

    // The synchronous notification makes the load run inside this call, so the checks can follow
    // at once.
    presetBox().setSelectedId (firstUserId, juce::sendNotificationSync);

    EXPECT_TRUE (system.warnings.empty());
    EXPECT_FLOAT_EQ (value (ids::attackMs), 77.0f);
    EXPECT_EQ (shown(), readable);
    EXPECT_EQ (selected(), firstUserId);

    // It can be deleted as any other, and the question names it readably.
    choose (deleteId);
    ASSERT_EQ (system.confirmations.size(), 1u);
    EXPECT_EQ (system.confirmations[0].message, "Delete " + readable + ".thrennox?");
    system.answerLastConfirmation (true);
    EXPECT_FALSE (juce::File (path).exists());
    EXPECT_EQ (shown(), "Custom");
}

TEST_F (PresetBrowser, ImportingSomethingElseChangesNothing)
{
    chooseNamed ("Warm Tremolo");
    const auto before = state();
    // Kept outside the user folder, so that the later check can tell whether the refused import
    // created that folder.
    const auto junk = home.path().getChildFile ("Junk.thrennox");
    ASSERT_TRUE (junk.replaceWithText ("not a preset"));

    choose (importId);
    system.answerLastFileChoice (junk);

    ASSERT_EQ (system.warnings.size(), 1u);
    EXPECT_EQ (system.warnings[0].title, "Preset not loaded");
    EXPECT_EQ (system.warnings[0].message, "This is not a supported Thrennox preset. Your settings are unchanged.");
    EXPECT_EQ (state(), before);
    EXPECT_EQ (shown(), "Warm Tremolo");
    // The file is refused before anything is prepared for the copy.
    EXPECT_FALSE (userFolder().exists());

    // A cancelled chooser says and does nothing.
    choose (importId);
    // An empty file stands for a cancelled chooser. The count of one below is still the warning
    // from the junk file.
    system.answerLastFileChoice (juce::File());
    EXPECT_EQ (system.warnings.size(), 1u);
    EXPECT_EQ (state(), before);
}

//==============================================================================
TEST_F (PresetBrowser, DeletingAsksFirstThenShowsCustom)
{
    const auto doomed = writeUserPreset ("Doomed");
    chooseNamed ("Doomed");
    const int doomedId = selected();

    // Cancel keeps everything.
    choose (deleteId);
    // The question is still open here. The box must already be back on the preset and not on the
    // command.
    EXPECT_EQ (selected(), doomedId) << "the command stays selected";
    ASSERT_EQ (system.confirmations.size(), 1u);
    // This refers into the list of questions, so it is used only before the second delete adds
    // another one.
    const auto& question = system.confirmations[0];
    EXPECT_EQ (question.attachedTo, editor.get());
    EXPECT_EQ (question.title, "Delete user preset?");
    EXPECT_EQ (question.message, "Delete Doomed.thrennox?");
    EXPECT_EQ (question.confirmButtonText, "Delete");
    EXPECT_EQ (question.cancelButtonText, "Cancel");

    system.answerLastConfirmation (false);
    EXPECT_TRUE (doomed.existsAsFile());
    EXPECT_EQ (shown(), "Doomed");

    choose (deleteId);
    system.answerLastConfirmation (true);

    EXPECT_FALSE (doomed.exists());
    EXPECT_EQ (shown(), "Custom");
    EXPECT_EQ (selected(), 0);
    EXPECT_EQ (presetBox().getTooltip(), "Custom");
    EXPECT_EQ (idOf ("Doomed"), 0);
    EXPECT_FALSE (hasItem (deleteId));
    // "Doomed" was the only user preset, so the user section falls back to its disabled line.
    EXPECT_TRUE (hasItem (placeholderId));
}

TEST_F (PresetBrowser, DeleteTouchesNothingOutsideTheUserFolder)
{
    const auto kept = writeUserPreset ("Kept");
    chooseNamed ("Kept");

    // The user folder moves away (another home) while the loaded file stays where it was.
    TemporaryHome elsewhere;
    // Confirms that the user folder really follows the new home. From here on the loaded file's
    // parent is no longer that folder, which is the condition under test.
    ASSERT_NE (userFolder(), kept.getParentDirectory());

    choose (deleteId);
    ASSERT_EQ (system.confirmations.size(), 1u);
    system.answerLastConfirmation (true);

    // The question was answered with yes, and still the file stays and its name remains shown.
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_EQ (shown(), "Kept");
}

//==============================================================================
TEST_F (PresetBrowser, AnswersArrivingAfterTheWindowClosedDoNothing)
{
    const auto doomed = writeUserPreset ("Doomed");
    chooseNamed ("Doomed");
    choose (deleteId);
    choose (importId);
    // The editor goes while both the delete question and the file chooser are unanswered.
    editor.reset();

    // Another sound to import, and the pending question answered "Delete".
    set (ids::attackMs, 44.0f);
    const auto other = ui::presets::save (processor, "Other", home.path());
    set (ids::attackMs, 5.0f);
    // Taken after the last edit, with Attack at 5 ms. If the late import still ran, the 44 ms in
    // "Other" would change it.
    const auto afterEdit = state();

    system.answerLastFileChoice (other);
    system.answerLastConfirmation (true);
    // Work that the answers may have put off to the message queue has to run before the checks, or
    // it would go unseen.
    dispatchPendingMessages();

    EXPECT_TRUE (doomed.existsAsFile());
    EXPECT_EQ (state(), afterEdit);
    EXPECT_FALSE (userFolder().getChildFile ("Other.thrennox").exists());
    EXPECT_TRUE (system.warnings.empty());
}

//==============================================================================
// What the box shows and what plays after a few moves: the entry already
// shown chosen again, names that are also another entry's text, Randomize
// followed by each way the list is rebuilt, and steps across a preset that
// cannot be read. Choices go through the open list's answer, which a click
// and Return in the list both give.
namespace
{
// An entry of the list: a user preset, or an entry of the FACTORY part.
struct Entry
{
    // The text alone does not identify an entry, since a user preset may be called "Pan Pulse" or
    // "Default" as well. The flag tells the two apart.
    const char* text;
    bool user = false;
};

// The empty text stands for no selection; the test turns it into id 0.
const Entry nothing { "" };
Entry user (const char* text) { return { text, true }; }

struct UserPreset
{
    const char* name;
    float attackMs; // its sound; below zero, a file that is not a preset
};

// Needed ahead of its definition because a case holds a function that takes the fixture, while the
// fixture is itself parameterised by the case.
struct BrowserFixture;

struct BrowserCase
{
    const char* name;
    std::vector<UserPreset> userPresets;
    std::function<void (BrowserFixture&)> act;
    const char* shown; // the box's text
    Entry selected;    // the selected entry
    const char* tooltip;
    // Null where no sound is on record to compare with: after Randomize, or when a step reaches an
    // entry that was never picked by name.
    const char* soundOf; // the entry (or "user:" file) whose sound plays, or null
    size_t warnings;
};

// Found by the test framework through the type's namespace, so a failure prints the case name and
// not the object's raw bytes.
void PrintTo (const BrowserCase& c, std::ostream* out) { *out << c.name; }

struct BrowserFixture : PresetBrowser, ::testing::WithParamInterface<BrowserCase>
{
    // Every parameter in its own units, by entry: user presets as written,
    // other entries as they sounded when they were first chosen.
    std::map<juce::String, std::vector<float>> sounds;

    // The values follow the processor's parameter order, so two results can be compared place by
    // place. Parameters without a range of their own are left out.
    std::vector<float> sound()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
        return values;
    }

    // A user preset "Mine" gives "user:Mine" and a factory entry gives just its text. The soundOf
    // field of a case is written in the same form.
    static juce::String key (Entry e) { return (e.user ? "user:" : "") + juce::String (e.text); }

    // Hides the base class's lookup by name, which could not tell equal texts apart. With both a
    // factory and a user "Pan Pulse" listed, this gives 106 for one and 1000 for the other. The
    // placeholder is ruled out by its id, as 900 would otherwise pass for a non-user entry.
    int idOf (Entry e)
    {
        for (const auto& item : items())
            if (item.text == e.text && (item.id >= firstUserId) == e.user && item.id != placeholderId)
                return item.id;
        return 0;
    }

    void writeUserPresets (const std::vector<UserPreset>& presets)
    {
        for (const auto& p : presets)
        {
            if (p.attackMs < 0.0f)
            {
                // A broken file may be the first one written, with no save before it to create the
                // folder.
                ASSERT_TRUE (userFolder().createDirectory().wasOk());
                ASSERT_TRUE (userFolder().getChildFile (juce::String (p.name) + ".thrennox").replaceWithText ("not a preset"));
                // No sound is recorded for it, because it can never be heard.
                continue;
            }

            set (ids::attackMs, p.attackMs);
            writeUserPreset (p.name);
            // Recorded while the processor still holds what was just saved, so it is independent
            // of the loading that the test checks.
            sounds[key (user (p.name))] = sound();
        }

        // Moves the sound away from the last file, so that one is not playing already when a case
        // begins.
        set (ids::attackMs, 5.0f);
    }

    // The list opened and the entry picked in it.
    void pick (Entry e)
    {
        // Opening rebuilds the list and may shift the ids, so the id is looked up afterwards.
        openList();
        const int id = idOf (e);
        ASSERT_NE (id, 0) << "no entry " << key (e);
        choose (id);

        // Only the first choice is recorded. When an entry is picked again after a knob turn, the
        // result is compared with that first sound and not with itself. A choice that did not end
        // up selected records nothing.
        if (selected() == id && sounds.count (key (e)) == 0)
            sounds[key (e)] = sound();
    }

    void turnAttack() { slider ("Attack").setValue (200.0, juce::sendNotificationSync); }
    void randomize() { click (button ("Randomize")); }
    void next() { click (button ("Next preset")); }
    void previous() { click (button ("Previous preset")); }

    void deleteShown()
    {
        // Goes through the question like a user would: the command opens it, and the file goes
        // only with the answer.
        choose (deleteId);
        ASSERT_FALSE (system.confirmations.empty());
        system.answerLastConfirmation (true);
    }

    // A user preset file removed behind the browser's back (in the file browser).
    void removeFile (const char* name)
    {
        // The list still has the entry after this, until something rebuilds it.
        ASSERT_TRUE (userFolder().getChildFile (juce::String (name) + ".thrennox").deleteFile());
    }
};

// clang-format off
const BrowserCase browserCases[] = {
    // The entry shown, chosen again after a knob turn: its sound comes back.
    { "FactoryPresetChosenAgain", {},
      [] (BrowserFixture& f) { f.pick ({ "Pan Pulse" }); f.turnAttack(); f.pick ({ "Pan Pulse" }); },
      "Pan Pulse", { "Pan Pulse" }, "Pan Pulse", "Pan Pulse", 0 },
    { "DefaultChosenAgain", {},
      [] (BrowserFixture& f) { f.pick ({ "Default" }); f.turnAttack(); f.pick ({ "Default" }); },
      "Default", { "Default" }, "Default", "Default", 0 },
    { "UserPresetChosenAgain", { { "Mine", 44.0f } },
      [] (BrowserFixture& f) { f.pick (user ("Mine")); f.turnAttack(); f.pick (user ("Mine")); },
      "Mine", user ("Mine"), "Mine", "user:Mine", 0 },

    // A shown name that is also another entry's text selects nothing.
    { "CustomAfterADeleteBesideAUserPresetNamedCustom", { { "Custom", 22.0f }, { "Doomed", 66.0f } },
      [] (BrowserFixture& f) { f.pick (user ("Doomed")); f.deleteShown(); },
      "Custom", nothing, "Custom", "user:Doomed", 0 },
    { "NextFromCustomBesideAUserPresetNamedCustom", { { "Custom", 22.0f }, { "Doomed", 66.0f } },
      [] (BrowserFixture& f) { f.pick (user ("Doomed")); f.deleteShown(); f.next(); },
      "Frantic Pulse", { "Frantic Pulse" }, "Frantic Pulse", nullptr, 0 },
    { "CustomAfterRandomizeBesideAUserPresetNamedCustom", { { "Custom", 22.0f } },
      [] (BrowserFixture& f) { f.randomize(); },
      "Custom", nothing, "Custom", nullptr, 0 },
    { "FactoryNameOfARemovedUserPreset", { { "Pan Pulse", 77.0f } },
      [] (BrowserFixture& f) { f.pick (user ("Pan Pulse")); f.removeFile ("Pan Pulse"); f.openList(); },
      "Pan Pulse", nothing, "Pan Pulse", "user:Pan Pulse", 0 },
    { "DefaultNameOfARemovedUserPreset", { { "Default", 88.0f } },
      [] (BrowserFixture& f) { f.pick (user ("Default")); f.removeFile ("Default"); f.openList(); },
      "Default", nothing, "Default", "user:Default", 0 },

    // After Randomize, "Custom" through every rebuild of the list.
    { "RandomizeAlone", {},
      [] (BrowserFixture& f) { f.pick ({ "Mini Riser" }); f.randomize(); },
      "Custom", nothing, "Custom", nullptr, 0 },
    { "RandomizeThenTheListOpens", {},
      [] (BrowserFixture& f) { f.pick ({ "Mini Riser" }); f.randomize(); f.openList(); },
      "Custom", nothing, "Custom", nullptr, 0 },
    { "RandomizeThenSavePresetCancelled", {},
      [] (BrowserFixture& f)
      {
          f.randomize();
          f.choose (saveId);
          // Fatal, so the close below is not called on a null panel.
          ASSERT_NE (f.savePanel(), nullptr);
          f.savePanel()->close();
          // Lets work queued by closing the panel run before the box is checked.
          f.dispatchPendingMessages();
      },
      "Custom", nothing, "Custom", nullptr, 0 },
    { "RandomizeThenImportCancelled", {},
      [] (BrowserFixture& f) { f.randomize(); f.choose (importId); f.system.answerLastFileChoice (juce::File()); },
      "Custom", nothing, "Custom", nullptr, 0 },
    { "RandomizeThenOpenUserFolder", { { "Kept", 12.0f } },
      [] (BrowserFixture& f) { f.pick (user ("Kept")); f.randomize(); f.choose (openFolderId); },
      "Custom", nothing, "Custom", nullptr, 0 },

    // A step that cannot load its entry warns once; the next one moves past it.
    { "NextAcrossABrokenUserPreset", { { "A", 11.0f }, { "B broken", -1.0f }, { "C", 33.0f } },
      [] (BrowserFixture& f) { f.pick (user ("A")); f.next(); f.next(); },
      "C", user ("C"), "C", "user:C", 1 },
    { "PreviousAcrossABrokenUserPreset", { { "A", 11.0f }, { "B broken", -1.0f }, { "C", 33.0f } },
      [] (BrowserFixture& f) { f.pick (user ("C")); f.previous(); f.previous(); },
      "A", user ("A"), "A", "user:A", 1 },
};
// clang-format on
}

TEST_P (BrowserFixture, ShowsAndPlaysWhatTheMovesLeave)
{
    const auto& c = GetParam();
    // The files must be there before the moves, since these look up entries and load from them.
    writeUserPresets (c.userPresets);
    c.act (*this);

    EXPECT_EQ (shown(), c.shown) << c.name;
    // The id is looked up now and not stored in the case, because it depends on the files present
    // at the end. With "A", "B broken" and "C" listed, "C" is 1002: one step stops at the broken
    // 1001 with a warning, and the next goes on to 1002.
    EXPECT_EQ (selected(), c.selected.text[0] == 0 ? 0 : idOf (c.selected)) << c.name << ": selected " << selected();
    EXPECT_EQ (presetBox().getTooltip(), c.tooltip) << c.name;
    // Also checked when zero is expected, so a case that should be silent fails on an extra
    // message.
    EXPECT_EQ (system.warnings.size(), c.warnings) << c.name;

    if (c.soundOf != nullptr)
    {
        // Fatal, because the lookup below would otherwise add an empty entry for a missing key,
        // and a mistyped name would read as a wrong sound.
        ASSERT_EQ (sounds.count (c.soundOf), 1u) << c.name << ": never heard " << c.soundOf;
        EXPECT_EQ (sound(), sounds[c.soundOf]) << c.name << ": not the sound of " << c.soundOf;
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores, without spaces.
INSTANTIATE_TEST_SUITE_P (PresetBrowserMoves, BrowserFixture, ::testing::ValuesIn (browserCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
