/*
 * Runs saving, listing, loading and deleting of user presets against real files in a temporary
 * home folder. The fixture redirects the environment first and asks for the user folder
 * afterwards, and puts the environment back at the end. Most tests save or write files, compare
 * the folder's complete contents, and load a file into a processor to see whether a marked attack
 * time arrives. Failure tests take a picture of the processor or folder beforehand and expect it
 * unchanged. The folder does not exist at the start of a test, so tests that write files directly
 * must create it.
 */
#include "helpers/ChildProcess.h"
#include "helpers/FileSizeLimit.h"
#include "helpers/ProcessorPicture.h"
#include "ui/NoReplaceMove.h"
#include "ui/Presets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace
{

using helpers::pictureOf;
using helpers::rawValue;
using helpers::setPlain;

// Sorts with case taken into account, exactly as entries() does, so the two can be compared
// whatever order the file system lists the files in.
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
    // A fatal failure here makes the test framework skip the test body, so no test runs with a
    // folder outside the temporary root. TearDown still runs and restores the environment.
    void SetUp() override
    {
        // The process id keeps test processes running side by side apart, and a number is added if
        // the name is already taken.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("thrennox-presets-" + juce::String (getpid()), {}, false);
        ASSERT_TRUE (root.createDirectory().wasOk());

        redirect ("HOME", root.getFullPathName());
        redirect ("XDG_CONFIG_HOME", root.getChildFile (".config").getFullPathName());

        // Must come after both redirects, because the path is worked out from the environment.
        folder = ui::presets::userFolder();
        ASSERT_TRUE (folder.isAChildOf (root)) << folder.getFullPathName();
        ASSERT_TRUE (folder.getFullPathName().endsWith ("/Application Support/Ostrawen/Thrennox/Presets/User"))
            << folder.getFullPathName();
    }

    void TearDown() override
    {
        // Each variable is redirected once per test, so the order of restoring does not matter.
        for (const auto& [name, value] : saved)
        {
            // A variable that was not set before is removed again, since an empty value is not the
            // same as none.
            if (value)
                setenv (name, value->toRawUTF8(), 1);
            else
                unsetenv (name);
        }

        // Root is still an empty File if SetUp ended before choosing one, and then there is
        // nothing to delete.
        if (root != juce::File())
        {
            // One test closes the preset folder to writing. Entries of such a folder cannot be
            // removed, so write access is given back through the whole tree before deleting.
            root.setReadOnly (false, true);
            root.deleteRecursively();
        }
    }

    // Remembers the old value and then sets the new one. The old text is copied into a String
    // first, because setenv may invalidate the pointer that getenv returned.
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
        // Looks at this one level without following links. Hidden files count, so a leftover
        // temporary file with a leading dot would show up.
        for (const auto& f : directory.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // Writes the state of a separate processor, leaving the fixture's own alone, with an attack of
    // 99 as the mark to look for after loading. A paddedTo no larger than the state has no effect,
    // so a preset is never cut short. A failed write ends only this helper, though the test is
    // marked as failed.
    void writeValidPreset (const juce::File& file, size_t paddedTo = 0)
    {
        Processor source;
        setPlain (source, ids::attackMs, 99.0f);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        if (paddedTo > block.getSize())
            block.setSize (paddedTo, true); // zero bytes after the block's own zero
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
    }

    // What redirect() found, for TearDown to put back; an empty optional means the variable was
    // not set. The names are kept as bare pointers, so they must be string literals or live as
    // long as the fixture.
    std::vector<std::pair<const char*, std::optional<juce::String>>> saved;
    // The root is the whole temporary home and is deleted after the test; the folder is the user
    // preset folder deep inside it.
    juce::File root, folder;
    Processor processor;
};

TEST_F (UserPresets, FolderIsNotCreatedUntilSaving)
{
    EXPECT_FALSE (folder.exists());
    // Listing a folder that is not there gives an empty list, and the check after it shows that
    // listing did not create it.
    EXPECT_TRUE (ui::presets::userFiles (folder).isEmpty());
    EXPECT_FALSE (folder.exists());

    EXPECT_NE (ui::presets::save (processor, "First", folder), juce::File());
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (UserPresets, SavingTwiceKeepsBothWithABracketedNumber)
{
    // Different attack times, 11 and 22, tell the two files apart when they are read back.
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
    // Loaded into the same reader, so the 22 must replace the 11 that the first file left there.
    ASSERT_TRUE (ui::presets::loadUserFile (reader, second));
    EXPECT_EQ (rawValue (reader, ids::attackMs), 22.0f);
}

// Two instances saving under one name at the same moment: the move into
// place takes the name only while it is free, so the preset that got there
// first is never replaced.
TEST_F (UserPresets, TheMoveIntoPlaceNeverReplacesAPresetThatAppearedMeanwhile)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto written = folder.getChildFile (".saving-1.tmp");
    const auto target = folder.getChildFile ("Taken.thrennox");
    ASSERT_TRUE (written.replaceWithText ("mine"));
    ASSERT_TRUE (target.replaceWithText ("theirs"));

    // A refused move must leave both files as they were, so the caller still has its written file
    // to try under another name.
    EXPECT_FALSE (ui::moveWithoutReplacing (written, target));
    EXPECT_EQ (target.loadFileAsString(), "theirs");
    EXPECT_EQ (written.loadFileAsString(), "mine");

    const auto free = folder.getChildFile ("Free.thrennox");
    // The same source goes to a free name, which shows that the taken target caused the refusal.
    // Afterwards the source is gone: it was moved, not copied.
    EXPECT_TRUE (ui::moveWithoutReplacing (written, free));
    EXPECT_EQ (free.loadFileAsString(), "mine");
    EXPECT_FALSE (written.exists());
}

TEST_F (UserPresets, NamesAreCleanedBeforeSaving)
{
    // Twenty times ten digits. The expected name keeps the first 80, which is eight repetitions.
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
        // A slash in the typed name must not lead into another folder: "a/b:c?d" becomes the
        // single name "abcd".
        EXPECT_EQ (file.getParentDirectory(), folder) << c.name;
        EXPECT_TRUE (file.existsAsFile()) << c.name;
    }

    // One file for each case, and no temporary files among them.
    EXPECT_EQ (entries (folder).size(), 4);
}

TEST_F (UserPresets, ANameOfOnlyIllegalCharactersFails)
{
    // Each of these is empty once cleaned. For " .thrennox" the extension and the blank both go,
    // and nothing is left to name a file with.
    for (const char* name : { "\"#@,;:<>*^|?\\/", "   ", "", " .thrennox" })
        EXPECT_EQ (ui::presets::save (processor, name, folder), juce::File()) << name;

    // The name is turned down before the folder is created.
    EXPECT_FALSE (folder.exists());
}

TEST_F (UserPresets, ListingIsNaturalIgnoringCaseAndOnlyPresetFiles)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // The content is no preset at all, so the listing must go by name and not open the files. The
    // last two names do not end in the preset extension and must be left out.
    for (const char* name : { "Beat 10.thrennox", "beat 2.thrennox", "Acid.thrennox", "notes.txt", "Acid.thrennox.bak" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));

    // A folder with the preset extension is neither listed nor searched, so Deep.thrennox inside
    // it stays out as well.
    ASSERT_TRUE (folder.getChildFile ("Folder.thrennox").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Folder.thrennox").getChildFile ("Deep.thrennox").replaceWithText ("x"));

    juce::StringArray names;
    for (const auto& f : ui::presets::userFiles (folder))
        names.add (f.getFileName());

    // Numbers compare by value, which puts 2 before 10, and the capital in "Beat 10" plays no part
    // in the order.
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
    // The two sides of the limit: 1048576 bytes must load and 1048577 must not.
    writeValidPreset (limit, 1024 * 1024);
    writeValidPreset (over, 1024 * 1024 + 1);

    EXPECT_EQ (ui::presets::userFiles (folder), juce::Array<juce::File> ({ huge, limit, over }));

    const auto before = pictureOf (processor);
    EXPECT_FALSE (ui::presets::loadUserFile (processor, huge));
    EXPECT_FALSE (ui::presets::loadUserFile (processor, over));
    EXPECT_TRUE (pictureOf (processor) == before);

    // The padded file loads with its mark intact, so the zero bytes did no harm and the two
    // refusals came from size alone.
    EXPECT_TRUE (ui::presets::loadUserFile (processor, limit));
    EXPECT_EQ (rawValue (processor, ids::attackMs), 99.0f);
}

TEST_F (UserPresets, LoadingKeepsBypassAndWidthAndRefusalsChangeNothing)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto good = folder.getChildFile ("Good.thrennox");
    writeValidPreset (good);
    const auto broken = folder.getChildFile ("Broken.thrennox");
    // Starts with the right four bytes, so looking at those alone is not enough to accept a file.
    ASSERT_TRUE (broken.replaceWithText ("VC2!not a state"));
    const auto empty = folder.getChildFile ("Empty.thrennox");
    ASSERT_TRUE (empty.create().wasOk());

    // Both are set before the picture is taken. They belong to the instance and not to the preset,
    // so they must outlast the successful load at the end.
    setPlain (processor, ids::bypass, 1.0f);
    processor.editorWidth.store (1400);
    const auto before = pictureOf (processor);

    // Damaged content, no content, no file, and a folder where a file is expected.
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
    // The parent still holds just the entry named User, so nothing was written beside the obstacle
    // either.
    EXPECT_EQ (entries (folder.getParentDirectory()), sorted ({ "User" }));
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
}

TEST_F (UserPresets, AReadOnlyFolderGivesAnInvalidFileAndWritesNothing)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.setReadOnly (true));

    // Root writes into read-only folders regardless, so the save runs in a
    // child process that has given root up (and checks that the folder is
    // now closed to it).
    enum Outcome
    {
        // These become the child's exit codes 0, 1 and 2. The third keeps a test that could not be
        // set up from passing as a refused save.
        refused,
        written,
        stillWritable
    };
    const int outcome = helpers::exitCodeInChild ([this] {
        // Checked before saving, because a save that succeeds in a folder still open to writing
        // would prove nothing.
        if (! helpers::dropRoot() || access (folder.getFullPathName().toRawUTF8(), W_OK) == 0)
            return int (stillWritable);

        // The child answers through its return value, and the checks are made in the parent.
        return int (ui::presets::save (processor, "Blocked", folder) == juce::File() ? refused : written);
    });

    EXPECT_EQ (outcome, refused);
    // Looked at from the parent, after the child has ended: not even a temporary file may be
    // there.
    EXPECT_TRUE (entries (folder).isEmpty());
}

// What a full disk does, made with a file-size limit: every write past the
// limit fails, and that stops root too.
TEST_F (UserPresets, AFullDiskGivesAnInvalidFileAndLeavesNothingBehind)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Makes sure the limit of 300 bytes really cuts the state short.
    ASSERT_GT (state.getSize(), 300u);

    ASSERT_TRUE (folder.createDirectory().wasOk());
    // Takes the plain name, so the save has to pick another, and a failed save can be seen to
    // leave an earlier preset alone.
    const auto existing = folder.getChildFile ("Full disk.thrennox");
    ASSERT_TRUE (existing.replaceWithText ("an earlier preset"));

    // clang-format off
    const struct { const char* name; rlim_t limit; } cases[] = {
        { "no room at all", 0 },
        { "room for 300 bytes", 300 },
        { "room for all but the last byte", static_cast<rlim_t> (state.getSize() - 1) },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Declared outside the braces so the result outlives the limit, which should cover the
        // save and not the checks that follow.
        juce::File written;
        {
            ScopedFileSizeLimit full (c.limit);
            ASSERT_TRUE (full.applied) << c.name;
            written = ui::presets::save (processor, "Full disk", folder);
        }

        EXPECT_EQ (written, juce::File()) << c.name << ": reported " << written.getFileName();
        // Neither a partly written preset nor a temporary file may remain after the failure.
        EXPECT_EQ (entries (folder), sorted ({ "Full disk.thrennox" })) << c.name;
        EXPECT_EQ (existing.loadFileAsString(), "an earlier preset") << c.name;
    }

    // With room for exactly the state the same save works.
    juce::File written;
    {
        // One byte more than the last failing case, so the save needs no more room than the state
        // itself.
        ScopedFileSizeLimit exact (static_cast<rlim_t> (state.getSize()));
        written = ui::presets::save (processor, "Full disk", folder);
    }
    EXPECT_EQ (written.getFileName(), "Full disk(2).thrennox");
    // The file is the state and nothing else.
    EXPECT_EQ (written.getSize(), static_cast<juce::int64> (state.getSize()));
    Processor reader;
    EXPECT_TRUE (ui::presets::loadUserFile (reader, written));
}

// A file name holds 255 bytes of UTF-8. Every name whose own file name fits
// saves whole; a longer one loses characters from its end, never part of one.
TEST_F (UserPresets, LongNamesInAnyScriptSaveWhenTheirFileNameFits)
{
    const juce::String threeBytes = juce::CharPointer_UTF8 ("\xe9\x9f\xb3");    // a CJK character
    const juce::String fourBytes = juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5"); // a character outside the BMP
    const auto repeated = [] (const juce::String& character, int times) { return juce::String::repeatedString (character, times); };

    // The extension takes 9 of the 255 bytes, which leaves 246 for the name. The cases below are
    // worked out from that figure, so the assertion stops the test if either constant changes.
    const int room = ui::presets::maximumFileNameBytes - (int) std::strlen (ui::presets::extension);
    // 246 / 4 gives 61 whole characters, or 244 bytes; the 2 bytes left over cannot hold another.
    const int fourByteCharactersThatFit = room / 4;
    ASSERT_EQ (room, 246);

    // clang-format off
    const struct { const char* name; juce::String typed; juce::String saved; } cases[] = {
        { "77 CJK characters", repeated (threeBytes, 77), repeated (threeBytes, 77) },
        { "78 CJK characters", repeated (threeBytes, 78), repeated (threeBytes, 78) },
        { "80 CJK characters", repeated (threeBytes, 80), repeated (threeBytes, 80) },
        { "81 CJK characters, cut to 80", repeated (threeBytes, 81), repeated (threeBytes, 80) },
        { "a file name of exactly 255 bytes", "ab" + repeated (fourBytes, 61), "ab" + repeated (fourBytes, 61) },
        { "one byte more", "abc" + repeated (fourBytes, 61), "abc" + repeated (fourBytes, 60) },
        { "80 four-byte characters", repeated (fourBytes, 80), repeated (fourBytes, fourByteCharactersThatFit) },
        { "a blank where the cut falls", repeated (fourBytes, 61) + " " + repeated (fourBytes, 18), repeated (fourBytes, 61) },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Two limits meet here, 80 characters and 246 bytes. 81 CJK characters are only 243 bytes
        // and are cut by the first. "abc" with 61 four-byte characters is 247 bytes and loses a
        // whole character to the second. In the last case the cut falls after the blank, at 245
        // bytes, and the trailing blank is then dropped.
        const auto file = ui::presets::save (processor, c.typed, folder);

        ASSERT_NE (file, juce::File()) << c.name;
        EXPECT_EQ (file.getFileName(), c.saved + ui::presets::extension) << c.name;
        EXPECT_LE ((int) file.getFileName().getNumBytesAsUTF8(), ui::presets::maximumFileNameBytes) << c.name;
        EXPECT_TRUE (file.existsAsFile()) << c.name;

        Processor reader;
        EXPECT_TRUE (ui::presets::loadUserFile (reader, file)) << c.name;
        // Frees the name for the next case. Two cases end up as the same 80 CJK characters, and
        // the second would otherwise be given a number.
        ASSERT_TRUE (file.deleteFile()) << c.name;
    }

    // Taken names get their number, and the numbered name fits as well.
    for (const auto& typed : { repeated (threeBytes, 80), "ab" + repeated (fourBytes, 61) })
    {
        const auto first = ui::presets::save (processor, typed, folder);
        // "(2)" needs 3 bytes more. 80 CJK characters have room for it, 240 + 3 being within 246,
        // but the other name already fills all 246 and must give up characters.
        const auto second = ui::presets::save (processor, typed, folder);

        ASSERT_NE (first, juce::File());
        ASSERT_NE (second, juce::File());
        EXPECT_NE (first, second);
        EXPECT_LE ((int) second.getFileName().getNumBytesAsUTF8(), ui::presets::maximumFileNameBytes);
        EXPECT_TRUE (first.existsAsFile());
        EXPECT_TRUE (second.existsAsFile());
    }

    // The third save of this name still keeps all 80 characters: 240 + 3 + 9 makes 252 bytes.
    EXPECT_EQ (ui::presets::save (processor, repeated (threeBytes, 80), folder).getFileName(),
               repeated (threeBytes, 80) + "(3).thrennox");
    // Two files for each of the two names, and the third save just made.
    EXPECT_EQ (entries (folder).size(), 5) << "nothing but the presets";
}

// A real file whose name holds bytes that are not UTF-8, made with the bytes
// themselves, and removed the same way (the framework's own folder walk
// cannot be trusted with it).
struct RawlyNamedFile
{
    // Joins the path as plain bytes and goes straight to the system calls, so the name reaches the
    // file system unaltered.
    RawlyNamedFile (const juce::File& folder, const std::string& rawName, const juce::MemoryBlock& content)
        : path (folder.getFullPathName().toStdString() + "/" + rawName)
    {
        const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        // A short write counts as failure too. The constructor cannot return a result, so users
        // must check created before relying on the file.
        created = fd >= 0 && ::write (fd, content.getData(), content.getSize()) == (ssize_t) content.getSize();
        if (fd >= 0)
            ::close (fd);
    }

    // The object owns its file: each pass of a loop removes what it made, and the next one finds
    // the folder empty.
    ~RawlyNamedFile() { ::unlink (path.c_str()); }

    // The exact bytes of the full path, needed again for removal and compared with the path the
    // listing returns.
    std::string path;
    bool created = false;
};

TEST_F (UserPresets, ANameThatIsNotUtf8ListsReadablyAndLoads)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());

    Processor source;
    setPlain (source, ids::attackMs, 42.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    // One of these stands for each bad byte, not for each bad sequence, so the cut-off pair in the
    // last case shows two. When adding a case, follow a hex escape with a character that is not a
    // hex digit, or the compiler takes it into the escape.
    const juce::String replacement = juce::CharPointer_UTF8 ("\xef\xbf\xbd"); // U+FFFD

    // clang-format off
    const struct { const char* name; std::string raw; juce::String shown; } cases[] = {
        { "two bytes no UTF-8 sequence starts with", "Bad\xff\xfeName.thrennox", "Bad" + replacement + replacement + "Name" },
        { "a Latin-1 accent", "Caf\xe9 Noir.thrennox", "Caf" + replacement + " Noir" },
        { "a lone continuation byte", "Cont\x80x.thrennox", "Cont" + replacement + "x" },
        { "an overlong slash", "Over\xc0\xaflong.thrennox", "Over" + replacement + replacement + "long" },
        { "a cut-off sequence", "Cut\xe9\x9f.thrennox", "Cut" + replacement + replacement },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const RawlyNamedFile file (folder, c.raw, state);
        ASSERT_TRUE (file.created);

        const auto listed = ui::presets::userFiles (folder);
        // Exactly one, because the file of the previous pass has been removed by its destructor.
        ASSERT_EQ (listed.size(), 1);
        EXPECT_EQ (ui::presets::displayName (listed[0]), c.shown);
        // What is shown and what is stored differ: the replacement characters are for display,
        // while the File must keep the original bytes or it could not be opened.
        EXPECT_EQ (std::string (listed[0].getFullPathName().toRawUTF8()), file.path) << "the stored bytes, unchanged";

        Processor reader;
        ASSERT_TRUE (ui::presets::loadUserFile (reader, listed[0]));
        EXPECT_EQ (rawValue (reader, ids::attackMs), 42.0f);
    }

    // All of them side by side: each listed once, and each loads.
    std::vector<std::unique_ptr<RawlyNamedFile>> all;
    // Held through pointers because a copied object would remove the file as soon as either copy
    // was destroyed.
    for (const auto& c : cases)
        all.push_back (std::make_unique<RawlyNamedFile> (folder, c.raw, state));

    const auto listed = ui::presets::userFiles (folder);
    EXPECT_EQ (listed.size(), (int) std::size (cases));
    for (const auto& file : listed)
    {
        Processor reader;
        EXPECT_TRUE (ui::presets::loadUserFile (reader, file)) << ui::presets::displayName (file);
    }

    // Valid names in any script show as they are.
    const juce::String cjk = juce::CharPointer_UTF8 ("\xe9\x9f\xb3\xe8\x89\xb2 2.0");
    // These files do not exist; the shown name comes from the path alone. Only the preset
    // extension is taken off, so the dots in "2.0" and "Lead.v2" stay.
    EXPECT_EQ (ui::presets::displayName (folder.getChildFile (cjk + ".thrennox")), cjk);
    EXPECT_EQ (ui::presets::displayName (folder.getChildFile ("Lead.v2.thrennox")), "Lead.v2");
}

TEST_F (UserPresets, DeletingWorksOnlyInsideTheUserFolder)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto inside = ui::presets::save (processor, "Mine", folder);
    ASSERT_TRUE (inside.existsAsFile());

    const auto elsewhere = root.getChildFile ("Elsewhere.thrennox");
    writeValidPreset (elsewhere);
    // Below the user folder but not directly in it, which is not enough to be deletable.
    const auto nested = folder.getChildFile ("Sub").getChildFile ("Nested.thrennox");
    ASSERT_TRUE (nested.getParentDirectory().createDirectory().wasOk());
    writeValidPreset (nested);
    // Begins with the user folder's path as text but leads two levels up, out of it, so comparing
    // the start of the path would not be enough.
    const auto sneaky = juce::File (folder.getFullPathName() + "/../../Sneaky.thrennox");
    writeValidPreset (sneaky);

    for (const auto& file : { elsewhere, nested, sneaky })
    {
        EXPECT_FALSE (ui::presets::deleteUserFile (file)) << file.getFullPathName();
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    }

    // A direct child, but a folder and not a file, so it is refused and stays.
    EXPECT_FALSE (ui::presets::deleteUserFile (folder.getChildFile ("Sub")));
    EXPECT_TRUE (folder.getChildFile ("Sub").isDirectory());
    EXPECT_FALSE (ui::presets::deleteUserFile (folder.getChildFile ("Missing.thrennox")));

    // Comes last, after the refusals, to show that a preset directly in the folder can be deleted.
    EXPECT_TRUE (ui::presets::deleteUserFile (inside));
    EXPECT_FALSE (inside.exists());
}

} // namespace
