#include "helpers/SearchPath.h"
#include "ui/SystemActions.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_BSD

namespace
{
// A scratch folder for files and folders with awkward names.
class SystemOpenRequests : public ::testing::Test
{
protected:
    SystemOpenRequests() { folder.createDirectory(); }
    ~SystemOpenRequests() override { folder.deleteRecursively(); }

    juce::File makeFile (const juce::String& name)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("%PDF-1.7\n");
        return file;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("thrennox-open", "", false);
};
} // namespace

// On Linux the framework runs /bin/sh -c 'xdg-open "<path>" || ...'. A name
// that could end the quoting or be expanded inside it must never get there.
TEST_F (SystemOpenRequests, PathsTheShellWouldInterpretAreRefused)
{
    struct Case
    {
        const char* name;
        bool accepted;
    };

    // clang-format off
    const Case cases[] = {
        { "Thrennox - User Manual.pdf", true },
        { "Beats (live) & more; it's fine.pdf", true },   // literal inside double quotes
        { "a\"; touch pwned; \".pdf", false },
        { "$(touch pwned).pdf", false },
        { "price $HOME.pdf", false },
        { "`touch pwned`.pdf", false },
        { "back\\slash.pdf", false },
        { "trailing blank.pdf ", false },                   // the framework trims the path
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto file = makeFile (c.name);
        ASSERT_TRUE (file.existsAsFile()) << c.name;
        EXPECT_EQ (ui::canOpenWithSystemSafely (file), c.accepted) << c.name;
    }
}

TEST_F (SystemOpenRequests, AFolderWithAShellCharacterInItsPathTaintsEverythingInside)
{
    const auto dangerous = folder.getChildFile ("$(reboot)");
    ASSERT_TRUE (dangerous.createDirectory().wasOk());
    const auto inside = dangerous.getChildFile ("manual.pdf");
    ASSERT_TRUE (inside.replaceWithText ("%PDF"));

    EXPECT_FALSE (ui::canOpenWithSystemSafely (dangerous));
    EXPECT_FALSE (ui::canOpenWithSystemSafely (inside));
}

// The framework starts an executable file as a program instead of opening it.
TEST_F (SystemOpenRequests, ExecutableFilesAreRefusedFoldersAreNot)
{
    const auto file = makeFile ("manual.pdf");
    ASSERT_TRUE (ui::canOpenWithSystemSafely (file));

    ASSERT_TRUE (file.setExecutePermission (true));
    EXPECT_FALSE (ui::canOpenWithSystemSafely (file));

    ASSERT_TRUE (file.setExecutePermission (false));
    EXPECT_TRUE (ui::canOpenWithSystemSafely (file));

    EXPECT_TRUE (ui::canOpenWithSystemSafely (folder)) << "folders carry execute permission and are opened, not run";
}

TEST_F (SystemOpenRequests, TheRealActionsReportFailureForRefusedOrMissingPaths)
{
    ui::FrameworkSystemActions system;

    const auto dangerousFile = makeFile ("$(touch pwned).pdf");
    const auto dangerousFolder = folder.getChildFile ("`touch pwned`");
    ASSERT_TRUE (dangerousFolder.createDirectory().wasOk());

    EXPECT_FALSE (system.openWithDefaultApplication (dangerousFile));
    EXPECT_FALSE (system.revealInFileBrowser (dangerousFolder));
    EXPECT_FALSE (system.openWithDefaultApplication (folder.getChildFile ("missing.pdf")));
    EXPECT_FALSE (system.revealInFileBrowser (folder.getChildFile ("missing")));
    EXPECT_FALSE (system.openWithDefaultApplication (juce::File()));
}

// The framework's request reports success whenever it can start a shell,
// even when the shell then finds no program to open the file with. On a
// search path without any such program the answer must be no, so that the
// manual's warning can appear.
TEST_F (SystemOpenRequests, WithoutAnyOpenerOnThePathOpeningReportsFailure)
{
    const auto manual = makeFile ("manual.pdf");
    const auto empty = folder.getChildFile ("bin");
    ASSERT_TRUE (empty.createDirectory().wasOk());
    ui::FrameworkSystemActions system;

    {
        const ScopedSearchPath path (empty.getFullPathName());
        EXPECT_EQ (system.openWithDefaultApplication (manual), browserAlternativeExists());
        EXPECT_EQ (system.revealInFileBrowser (folder), browserAlternativeExists());
    }

    // An opener that is there but may not be run does not count either.
    const auto opener = empty.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (false));
    {
        const ScopedSearchPath path (empty.getFullPathName());
        EXPECT_EQ (system.openWithDefaultApplication (manual), browserAlternativeExists());
    }
}

TEST_F (SystemOpenRequests, AnOpenerOnThePathIsAskedToOpenTheFile)
{
    const auto manual = makeFile ("Thrennox - User Manual.pdf");
    const auto bin = folder.getChildFile ("bin");
    const auto record = folder.getChildFile ("opened.txt");
    ASSERT_TRUE (bin.createDirectory().wasOk());

    // A stand-in xdg-open that writes down what it was asked to open.
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.getFullPathName() + ".part\"\n"
                                                                                                           "mv \""
                                             + record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    ui::FrameworkSystemActions system;
    {
        const ScopedSearchPath path (bin.getFullPathName() + ":/usr/bin:/bin");
        EXPECT_TRUE (system.openWithDefaultApplication (manual));
    }

    for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);

    ASSERT_TRUE (record.existsAsFile()) << "xdg-open was never run";
    EXPECT_EQ (record.loadFileAsString(), manual.getFullPathName());
}

#endif
