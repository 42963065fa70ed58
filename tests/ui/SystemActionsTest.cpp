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

#endif
