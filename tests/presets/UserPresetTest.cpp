#include "helpers/ProcessorPicture.h"
#include "ui/Presets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>
#include <unistd.h>

namespace
{

using helpers::pictureOf;
using helpers::rawValue;
using helpers::setPlain;

juce::StringArray sorted (std::initializer_list<juce::String> names)
{
    juce::StringArray array;
    for (const auto& n : names)
        array.add (n);
    array.sort (false);
    return array;
}

// Points the user's application-data folder at a fresh temporary directory
// before anything asks for the preset folder, so no test ever touches the real
// home folder. On Linux that folder is $XDG_CONFIG_HOME, falling back to
// ~/.config; the framework version used here takes only the fallback, with
// "~" from $HOME, so both are redirected.
struct UserPresets : ::testing::Test
{
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("thrennox-presets-" + juce::String (getpid()), {}, false);
        ASSERT_TRUE (root.createDirectory().wasOk());

        redirect ("HOME", root.getFullPathName());
        redirect ("XDG_CONFIG_HOME", root.getChildFile (".config").getFullPathName());

        folder = ui::presets::userFolder();
        ASSERT_TRUE (folder.isAChildOf (root)) << folder.getFullPathName();
        ASSERT_TRUE (folder.getFullPathName().endsWith ("/Application Support/Ostrawen/Thrennox/Presets/User"))
            << folder.getFullPathName();
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved)
        {
            if (value)
                setenv (name, value->toRawUTF8(), 1);
            else
                unsetenv (name);
        }

        if (root != juce::File())
        {
            root.setReadOnly (false, true);
            root.deleteRecursively();
        }
    }

    void redirect (const char* name, const juce::String& value)
    {
        const char* previous = std::getenv (name);
        saved.emplace_back (name, previous != nullptr ? std::optional<juce::String> (previous) : std::nullopt);
        ASSERT_EQ (setenv (name, value.toRawUTF8(), 1), 0);
    }

    // Every entry of the folder, hidden ones included.
    juce::StringArray entries (const juce::File& directory) const
    {
        juce::StringArray names;
        for (const auto& f : directory.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    void writeValidPreset (const juce::File& file, size_t paddedTo = 0)
    {
        Processor source;
        setPlain (source, ids::attackMs, 99.0f);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        if (paddedTo > block.getSize())
            block.setSize (paddedTo, true);   // zero bytes after the block's own zero
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
    }

    std::vector<std::pair<const char*, std::optional<juce::String>>> saved;
    juce::File root, folder;
    Processor processor;
};

TEST_F (UserPresets, FolderIsNotCreatedUntilSaving)
{
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (ui::presets::userFiles (folder).isEmpty());
    EXPECT_FALSE (folder.exists());

    EXPECT_NE (ui::presets::save (processor, "First", folder), juce::File());
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (UserPresets, SavingTwiceKeepsBothWithABracketedNumber)
{
    setPlain (processor, ids::attackMs, 11.0f);
    const auto first = ui::presets::save (processor, "My preset", folder);
    setPlain (processor, ids::attackMs, 22.0f);
    const auto second = ui::presets::save (processor, "My preset", folder);

    ASSERT_NE (first, juce::File());
    ASSERT_NE (second, juce::File());
    EXPECT_EQ (first.getFileName(), "My preset.thrennox");
    EXPECT_NE (second, first);
    EXPECT_TRUE (second.getFileName().startsWith ("My preset")) << second.getFileName();
    EXPECT_TRUE (second.getFileName().endsWith ("(2).thrennox")) << second.getFileName();

    // Neither overwrote the other, and no temporary file is left behind.
    EXPECT_EQ (entries (folder), sorted ({ first.getFileName(), second.getFileName() }));

    Processor reader;
    ASSERT_TRUE (ui::presets::loadUserFile (reader, first));
    EXPECT_EQ (rawValue (reader, ids::attackMs), 11.0f);
    ASSERT_TRUE (ui::presets::loadUserFile (reader, second));
    EXPECT_EQ (rawValue (reader, ids::attackMs), 22.0f);
}

TEST_F (UserPresets, NamesAreCleanedBeforeSaving)
{
    const auto digits200 = juce::String::repeatedString ("0123456789", 20);

    // clang-format off
    const struct { const char* name; juce::String typed; juce::String fileName; } cases[] = {
        { "blanks and the extension", "   Lead.thrennox  ", "Lead.thrennox" },
        { "extension in capitals",    "Bass.THRENNOX",      "Bass.thrennox" },
        { "illegal characters",       "a/b:c?d",            "abcd.thrennox" },
        { "200 characters",           digits200,            digits200.substring (0, 80) + ".thrennox" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto file = ui::presets::save (processor, c.typed, folder);
        ASSERT_NE (file, juce::File()) << c.name;
        EXPECT_EQ (file.getFileName(), c.fileName) << c.name;
        EXPECT_EQ (file.getParentDirectory(), folder) << c.name;
        EXPECT_TRUE (file.existsAsFile()) << c.name;
    }

    EXPECT_EQ (entries (folder).size(), 4);
}

TEST_F (UserPresets, ANameOfOnlyIllegalCharactersFails)
{
    for (const char* name : { "\"#@,;:<>*^|?\\/", "   ", "", " .thrennox" })
        EXPECT_EQ (ui::presets::save (processor, name, folder), juce::File()) << name;

    EXPECT_FALSE (folder.exists());
}

TEST_F (UserPresets, ListingIsNaturalIgnoringCaseAndOnlyPresetFiles)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());

    for (const char* name : { "Beat 10.thrennox", "beat 2.thrennox", "Acid.thrennox", "notes.txt", "Acid.thrennox.bak" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));

    ASSERT_TRUE (folder.getChildFile ("Folder.thrennox").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Folder.thrennox").getChildFile ("Deep.thrennox").replaceWithText ("x"));

    juce::StringArray names;
    for (const auto& f : ui::presets::userFiles (folder))
        names.add (f.getFileName());

    const juce::StringArray expected { "Acid.thrennox", "beat 2.thrennox", "Beat 10.thrennox" };
    EXPECT_EQ (names, expected);
}

TEST_F (UserPresets, AFileOverOneMebibyteIsListedButNeverRead)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto huge = folder.getChildFile ("Huge.thrennox");
    const auto limit = folder.getChildFile ("Limit.thrennox");
    const auto over = folder.getChildFile ("Over.thrennox");

    // Valid blocks padded with zero bytes: only their size can refuse them.
    writeValidPreset (huge, 2 * 1000 * 1000);
    writeValidPreset (limit, 1024 * 1024);
    writeValidPreset (over, 1024 * 1024 + 1);

    EXPECT_EQ (ui::presets::userFiles (folder), juce::Array<juce::File> ({ huge, limit, over }));

    const auto before = pictureOf (processor);
    EXPECT_FALSE (ui::presets::loadUserFile (processor, huge));
    EXPECT_FALSE (ui::presets::loadUserFile (processor, over));
    EXPECT_TRUE (pictureOf (processor) == before);

    EXPECT_TRUE (ui::presets::loadUserFile (processor, limit));
    EXPECT_EQ (rawValue (processor, ids::attackMs), 99.0f);
}

TEST_F (UserPresets, LoadingKeepsBypassAndWidthAndRefusalsChangeNothing)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto good = folder.getChildFile ("Good.thrennox");
    writeValidPreset (good);
    const auto broken = folder.getChildFile ("Broken.thrennox");
    ASSERT_TRUE (broken.replaceWithText ("VC2!not a state"));
    const auto empty = folder.getChildFile ("Empty.thrennox");
    ASSERT_TRUE (empty.create().wasOk());

    setPlain (processor, ids::bypass, 1.0f);
    processor.editorWidth.store (1400);
    const auto before = pictureOf (processor);

    for (const auto& file : { broken, empty, folder.getChildFile ("Missing.thrennox"), folder })
    {
        EXPECT_FALSE (ui::presets::loadUserFile (processor, file)) << file.getFileName();
        EXPECT_TRUE (pictureOf (processor) == before) << file.getFileName();
    }

    ASSERT_TRUE (ui::presets::loadUserFile (processor, good));
    EXPECT_EQ (rawValue (processor, ids::attackMs), 99.0f);
    EXPECT_EQ (rawValue (processor, ids::bypass), 1.0f);
    EXPECT_EQ (processor.editorWidth.load(), 1400);
}

TEST_F (UserPresets, AFolderThatCannotBeCreatedGivesAnInvalidFileAndWritesNothing)
{
    // The folder's path is taken by a regular file.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    EXPECT_EQ (ui::presets::save (processor, "Blocked", folder), juce::File());
    EXPECT_EQ (entries (folder.getParentDirectory()), sorted ({ "User" }));
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
}

TEST_F (UserPresets, AReadOnlyFolderGivesAnInvalidFileAndWritesNothing)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.setReadOnly (true));

    // A superuser writes into read-only folders regardless; then this
    // failure cannot be made real here (the test above still covers a folder
    // that cannot be used).
    if (access (folder.getFullPathName().toRawUTF8(), W_OK) == 0)
        GTEST_SKIP() << "the folder stays writable for this user (running as root)";

    EXPECT_EQ (ui::presets::save (processor, "Blocked", folder), juce::File());
    EXPECT_TRUE (entries (folder).isEmpty());
}

TEST_F (UserPresets, DeletingWorksOnlyInsideTheUserFolder)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto inside = ui::presets::save (processor, "Mine", folder);
    ASSERT_TRUE (inside.existsAsFile());

    const auto elsewhere = root.getChildFile ("Elsewhere.thrennox");
    writeValidPreset (elsewhere);
    const auto nested = folder.getChildFile ("Sub").getChildFile ("Nested.thrennox");
    ASSERT_TRUE (nested.getParentDirectory().createDirectory().wasOk());
    writeValidPreset (nested);
    const auto sneaky = juce::File (folder.getFullPathName() + "/../../Sneaky.thrennox");
    writeValidPreset (sneaky);

    for (const auto& file : { elsewhere, nested, sneaky })
    {
        EXPECT_FALSE (ui::presets::deleteUserFile (file)) << file.getFullPathName();
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    }

    EXPECT_FALSE (ui::presets::deleteUserFile (folder.getChildFile ("Sub")));
    EXPECT_TRUE (folder.getChildFile ("Sub").isDirectory());
    EXPECT_FALSE (ui::presets::deleteUserFile (folder.getChildFile ("Missing.thrennox")));

    EXPECT_TRUE (ui::presets::deleteUserFile (inside));
    EXPECT_FALSE (inside.exists());
}

} // namespace
