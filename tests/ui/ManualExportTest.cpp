/*
 * Checks how the PDF manual is written to its place under the user's home folder and then opened.
 * The fixture sets up a temporary home before it asks for the target path, and fills a 70000-byte
 * manual. The tests put the disk in a chosen state, call the export directly or through the
 * export-and-open step, and judge the return value together with what is left on disk. The opening
 * tests pass in a system-actions object that keeps warnings for inspection.
 */
#include "helpers/FileSizeLimit.h"
#include "helpers/RecordingSystemActions.h"
#include "helpers/SearchPath.h"
#include "helpers/TemporaryHome.h"
#include "ui/Manual.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Everything in a folder, hidden files included, so a stray temporary file shows.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (entry.getFileName());
    // Folder iteration promises no order; sorting lets the result be compared with a fixed list.
    names.sort (false);
    return names;
}

// The load result is dropped, so a missing file comes back as an empty block and fails the
// comparison with the manual.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Must return void, because a failed ASSERT_TRUE is a plain return. It leaves only this helper:
// the test is marked failed, yet the caller goes on.
void writeFile (const juce::File& file, const juce::MemoryBlock& content)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    // The stream opens an existing file with its position at the end, and truncate() cuts at the
    // current position. Going to 0 first empties the file; otherwise the new content would follow
    // the old.
    out.setPosition (0);
    out.truncate();

    // An empty block has no data pointer, and the stream may not be given one.
    if (content.getSize() > 0)
        out.write (content.getData(), content.getSize());
}

// Gives 0 when stat fails. A file moved over the target brings its own inode, while a write in
// place keeps the old one.
ino_t inodeOf (const juce::File& file)
{
    struct stat info
    {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

// The manual's export location inside a temporary home folder, and a stand-in
// for the manual that is larger than the framework's stream buffer.
class ManualExport : public ::testing::Test
{
protected:
    ManualExport()
    {
        juce::Random random (1303);
        manual.setSize (70000);
        auto* data = static_cast<juce::uint8*> (manual.getData());
        // sizeof counts the terminating zero, so it is 10 here: bytes 0 to 8 take the header and
        // random bytes start at index 9. The fixed seed gives the same content in every run.
        const char header[] = "%PDF-1.7\n";
        for (size_t i = 0; i < manual.getSize(); ++i)
            data[i] = i < sizeof (header) - 1 ? (juce::uint8) header[i] : (juce::uint8) random.nextInt (256);
    }

    bool exportTo (const juce::File& file) const
    {
        return ui::exportManual (file, manual.getData(), manual.getSize());
    }

    // Members are initialised in this order: the home must be in place before manualLocation() is
    // asked, and versionFolder is derived from target.
    TemporaryHome home;
    juce::File target = ui::manualLocation();
    juce::File versionFolder = target.getParentDirectory();
    juce::MemoryBlock manual;
};
} // namespace

TEST_F (ManualExport, LocationIsTheVersionFolderInsideTheUserApplicationDataFolder)
{
    const auto expected = home.path().getChildFile (".config/Ostrawen/Thrennox/Manuals/1.3.0/Thrennox - User Manual.pdf");

    EXPECT_EQ (target.getFullPathName(), expected.getFullPathName());
    ASSERT_TRUE (target.isAChildOf (home.path())) << "the test would write outside its temporary home";
}

TEST_F (ManualExport, FirstExportCreatesTheFoldersAndWritesTheManual)
{
    // Proves that the export itself makes the whole chain of folders, from .config down.
    ASSERT_FALSE (home.path().getChildFile (".config").exists());

    ASSERT_TRUE (exportTo (target));

    EXPECT_TRUE (home.path().getChildFile (".config/Ostrawen/Thrennox/Manuals/1.3.0").isDirectory());
    EXPECT_TRUE (contentOf (target) == manual);
    EXPECT_EQ (namesIn (versionFolder), juce::StringArray ("Thrennox - User Manual.pdf"));
}

TEST_F (ManualExport, AnIdenticalCopyIsNotRewritten)
{
    ASSERT_TRUE (exportTo (target));
    // juce::Time counts months from 0, so this is 1 January 2001 at noon, too far back to be
    // mistaken for a fresh write.
    const juce::Time longAgo (2001, 0, 1, 12, 0);
    ASSERT_TRUE (target.setLastModificationTime (longAgo));
    // Time and inode together cover both ways to rewrite: a write in place changes the
    // modification time, a replaced file changes the inode.
    const auto inode = inodeOf (target);

    ASSERT_TRUE (exportTo (target));

    EXPECT_EQ (target.getLastModificationTime(), longAgo) << "the identical file was written again";
    EXPECT_EQ (inodeOf (target), inode) << "the identical file was replaced";
    EXPECT_TRUE (contentOf (target) == manual);
}

TEST_F (ManualExport, AnyDifferentFileIsReplacedWhole)
{
    struct Case
    {
        const char* name;
        // Edits a copy of the manual in place. Flipping a bit with ^ changes the byte whatever the
        // random fill put there. The first two cases keep the size at 70000, so only a comparison
        // of content can tell them from the manual.
        std::function<void (juce::MemoryBlock&)> alter;
    };

    // clang-format off
    const Case cases[] = {
        { "one byte changed in the middle, same size", [] (juce::MemoryBlock& b) { b[35000] = (char) (b[35000] ^ 0x01); } },
        { "last byte changed, same size",              [] (juce::MemoryBlock& b) { b[b.getSize() - 1] = (char) (b[b.getSize() - 1] ^ 0x80); } },
        { "one byte short",                            [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); } },
        { "one byte longer",                           [] (juce::MemoryBlock& b) { b.append ("x", 1); } },
        { "empty",                                     [] (juce::MemoryBlock& b) { b.reset(); } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        juce::MemoryBlock existing (manual);
        c.alter (existing);
        writeFile (target, existing);
        // Confirms the starting state before the export: 70000, 70000, 69999, 70001 and 0 bytes in
        // turn.
        ASSERT_EQ ((size_t) target.getSize(), existing.getSize()) << c.name;

        EXPECT_TRUE (exportTo (target)) << c.name;

        EXPECT_TRUE (contentOf (target) == manual) << c.name;
        EXPECT_EQ (namesIn (versionFolder), juce::StringArray ("Thrennox - User Manual.pdf")) << c.name;
    }
}

TEST_F (ManualExport, FailsWhenAFileStandsWhereAFolderMustBe)
{
    // A regular file on the second level of the path stops folder creation even for a root user,
    // whom missing write permission would not stop.
    const auto blocker = home.path().getChildFile (".config/Ostrawen");
    ASSERT_TRUE (blocker.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    EXPECT_FALSE (exportTo (target));

    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_EQ (namesIn (blocker.getParentDirectory()), juce::StringArray ("Ostrawen"));
}

TEST_F (ManualExport, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    ASSERT_TRUE (versionFolder.createDirectory().wasOk());
    // This text differs from the manual, so the export cannot skip the file as identical and has
    // to write.
    ASSERT_TRUE (target.replaceWithText ("the manual of an older build"));
    const juce::Time longAgo (2001, 0, 1, 12, 0);
    ASSERT_TRUE (target.setLastModificationTime (longAgo));

    // Declared outside the block so the result outlives the limit, which must end before the
    // checks read the disk.
    bool exported = true;
    {
        ScopedFileSizeLimit limit (4096); // the copy breaks off after 4 KiB
        // Without the limit all 70000 bytes could be written and the test would prove nothing.
        ASSERT_TRUE (limit.applied);
        exported = exportTo (target);
    }

    EXPECT_FALSE (exported) << "a truncated copy was reported as written";
    EXPECT_EQ (target.loadFileAsString(), "the manual of an older build");
    EXPECT_EQ (target.getLastModificationTime(), longAgo);
    EXPECT_EQ (namesIn (versionFolder), juce::StringArray ("Thrennox - User Manual.pdf"));
}

TEST_F (ManualExport, AFailedMoveLeavesWhatWasThereAndNoTemporaryFile)
{
    // A folder with content at the target path: the copy is written, but
    // cannot be moved over it.
    ASSERT_TRUE (target.getChildFile ("keep.txt").getParentDirectory().createDirectory().wasOk());
    // The content matters: a plain delete can remove an empty folder, but not this one.
    ASSERT_TRUE (target.getChildFile ("keep.txt").replaceWithText ("kept"));

    EXPECT_FALSE (exportTo (target));

    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (target.getChildFile ("keep.txt").loadFileAsString(), "kept");
    // The one name listed here is the folder itself, since namesIn() lists folders too.
    EXPECT_EQ (namesIn (versionFolder), juce::StringArray ("Thrennox - User Manual.pdf"));
}

TEST_F (ManualExport, InvalidTargetsAndEmptyManualsAreRefused)
{
    // Each of the three calls spoils one argument and keeps the others usable, except that the
    // null pointer comes with a size of 10, so the size alone cannot reveal it.
    EXPECT_FALSE (ui::exportManual (juce::File(), manual.getData(), manual.getSize()));
    EXPECT_FALSE (ui::exportManual (target, manual.getData(), 0));
    EXPECT_FALSE (ui::exportManual (target, nullptr, 10));
    EXPECT_FALSE (target.exists());
}

TEST_F (ManualExport, TheBundledManualIsAPdfAndExportsByteForByte)
{
    int size = 0;
    const auto* resource = BinaryData::getNamedResource ("ThrennoxManual_pdf", size);
    ASSERT_NE (resource, nullptr);
    // Guarantees that the five characters read next lie inside the resource.
    ASSERT_GT (size, 5);
    EXPECT_EQ (juce::String::fromUTF8 (resource, 5), "%PDF-");

    // This overload takes no data and exports the bundled manual, so the result is compared with
    // the resource and not with the fixture's random bytes.
    ASSERT_TRUE (ui::exportManual (target));

    EXPECT_TRUE (contentOf (target) == juce::MemoryBlock (resource, (size_t) size));
}

//==============================================================================
TEST_F (ManualExport, OpeningExportsThenAsksTheSystemToOpenTheFile)
{
    RecordingSystemActions system;

    EXPECT_TRUE (ui::exportAndOpenManual (system, target));

    // An ASSERT, because the next line indexes the first entry.
    ASSERT_EQ (system.openedFiles.size(), 1u);
    EXPECT_EQ (system.openedFiles[0], target);
    EXPECT_TRUE (system.warnings.empty());
    EXPECT_TRUE (target.existsAsFile());
}

TEST_F (ManualExport, NoPdfViewerGivesTheWarningAndKeepsTheExportedFile)
{
    RecordingSystemActions system;
    // Makes the open request report failure although the export before it succeeds.
    system.openSucceeds = false;

    EXPECT_FALSE (ui::exportAndOpenManual (system, target));

    ASSERT_EQ (system.warnings.size(), 1u);
    EXPECT_EQ (system.warnings[0].title, "Manual could not open");
    EXPECT_EQ (system.warnings[0].message,
               "The bundled PDF could not be opened. Check that a PDF reader is installed and that your user documents folder is writable.");
    EXPECT_TRUE (target.existsAsFile());
}

#if JUCE_LINUX || JUCE_BSD
// The real open request on a system without xdg-open (a search path without
// any of the programs the request tries): the warning appears.
TEST_F (ManualExport, WithoutAnOpenerOnTheSystemTheWarningAppears)
{
    // The system's own open request, with the warning kept instead of shown.
    struct RealOpenRecordedWarning final : ui::SystemActions
    {
        void showWarning (const juce::String& title, const juce::String& message) override
        {
            warnings.push_back ({ title, message });
        }

        // The interface needs these overrides, but exporting and opening should not call on them,
        // so they do nothing.
        void confirm (juce::Component*, const juce::String&, const juce::String&, const juce::String&,
                      const juce::String&, std::function<void (bool)>) override {}
        void chooseFile (const juce::String&, const juce::File&, const juce::String&,
                         std::function<void (const juce::File&)>) override {}
        bool revealInFileBrowser (const juce::File&) override { return false; }
        // The one call passed on to the real implementation, so the framework's own search for an
        // opener is what gets tested.
        bool openWithDefaultApplication (const juce::File& file) override { return system.openWithDefaultApplication (file); }

        ui::FrameworkSystemActions system;
        std::vector<RecordingSystemActions::Warning> warnings;
    } actions;

    // An empty folder as the whole search path means that no program can be found by name.
    const auto noPrograms = home.path().getChildFile ("bin");
    ASSERT_TRUE (noPrograms.createDirectory().wasOk());
    bool opened = true;
    {
        const ScopedSearchPath path (noPrograms.getFullPathName());
        opened = ui::exportAndOpenManual (actions, target);
    }

    EXPECT_TRUE (target.existsAsFile()) << "the exported file stays";

    // The outcome depends on the machine: where this helper finds an alternative, opening succeeds
    // and the warning checks below do not apply.
    if (browserAlternativeExists())
    {
        EXPECT_TRUE (opened) << "the framework falls back on the system's default browser";
        return;
    }

    EXPECT_FALSE (opened);
    ASSERT_EQ (actions.warnings.size(), 1u);
    EXPECT_EQ (actions.warnings[0].title, "Manual could not open");
    EXPECT_EQ (actions.warnings[0].message,
               "The bundled PDF could not be opened. Check that a PDF reader is installed and that your user documents folder is writable.");
}
#endif

TEST_F (ManualExport, AFailedExportGivesTheWarningAndOpensNothing)
{
    // Blocks the folder directly above the version folder, so the export fails before there is a
    // file to open.
    const auto blocker = home.path().getChildFile (".config/Ostrawen/Thrennox/Manuals");
    ASSERT_TRUE (blocker.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    RecordingSystemActions system;

    EXPECT_FALSE (ui::exportAndOpenManual (system, target));

    // No open request may follow a failed export; the user gets a single warning instead.
    EXPECT_TRUE (system.openedFiles.empty());
    ASSERT_EQ (system.warnings.size(), 1u);
    EXPECT_EQ (system.warnings[0].title, "Manual could not open");
}
