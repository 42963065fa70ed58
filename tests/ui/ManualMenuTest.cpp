// The manual link in the editor: the call-out it opens and closes, and what
// its "Open manual" button asks of the system. The export place lies in the
// temporary home; the open request goes to the recording stand-in.
#include "helpers/LentSystemEditorFixture.h"

#include "ui/Manual.h"

#include "BinaryData.h"

namespace
{
const juce::String warningTitle = "Manual could not open";
const juce::String warningMessage =
    "The bundled PDF could not be opened. Check that a PDF reader is installed and that your user "
    "documents folder is writable.";

struct ManualMenu : LentSystemEditorFixture
{
    juce::CallOutBox* callOut()
    {
        return dynamic_cast<juce::CallOutBox*> (
            find (*editor, [] (juce::Component& c) { return dynamic_cast<juce::CallOutBox*> (&c) != nullptr; }));
    }

    // The link's click, as the window delivers it.
    void clickLink() { click (button ("Open manual")); }

    // Opens the call-out and chooses its button.
    void chooseOpenManual()
    {
        clickLink();
        auto* box = callOut();
        ASSERT_NE (box, nullptr);
        auto* b = dynamic_cast<juce::TextButton*> (
            find (*box, [] (juce::Component& c) { return c.getTitle() == "Open bundled manual"; }));
        ASSERT_NE (b, nullptr);
        click (*b);
        dispatchPendingMessages();
    }

    juce::File exported() const
    {
        return home.path().getChildFile (".config/Ostrawen/Thrennox/Manuals/1.3.0/Thrennox - User Manual.pdf");
    }
};
}

TEST_F (ManualMenu, TheLinkOpensTheCallOutAndASecondClickClosesIt)
{
    ASSERT_EQ (callOut(), nullptr) << "nothing before the first click";

    clickLink();
    auto* box = callOut();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isVisible());
    EXPECT_TRUE (box->isCurrentlyModal());

    // Inside the canvas, beside the link it points at.
    auto& link = button ("Open manual");
    EXPECT_EQ (box->getParentComponent(), link.getParentComponent());
    EXPECT_LT (std::abs (box->getBounds().getCentreX() - link.getBounds().getCentreX()), 2);

    auto* item = dynamic_cast<juce::TextButton*> (
        find (*box, [] (juce::Component& c) { return c.getTitle() == "Open bundled manual"; }));
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getButtonText(), "Open manual");
    EXPECT_EQ (item->getWidth(), 132);
    EXPECT_EQ (item->getHeight(), 30);

    clickLink();
    dispatchPendingMessages();
    EXPECT_FALSE (box->isVisible());
    EXPECT_FALSE (box->isCurrentlyModal());
    EXPECT_TRUE (system.openedFiles.empty());

    // A third click opens a fresh one.
    clickLink();
    ASSERT_NE (callOut(), nullptr);
    EXPECT_TRUE (callOut()->isVisible());
}

TEST_F (ManualMenu, OpenManualExportsAndOpensExactlyTheExportedFile)
{
    chooseOpenManual();

    EXPECT_TRUE (system.warnings.empty());
    ASSERT_EQ (system.openedFiles.size(), 1u);
    EXPECT_EQ (system.openedFiles[0], exported());
    EXPECT_EQ (system.openedFiles[0], ui::manualLocation());

    int size = 0;
    const auto* bytes = BinaryData::getNamedResource ("ThrennoxManual_pdf", size);
    ASSERT_NE (bytes, nullptr);
    juce::MemoryBlock written;
    ASSERT_TRUE (exported().loadFileAsData (written));
    EXPECT_EQ (written, juce::MemoryBlock (bytes, static_cast<size_t> (size)));

    // The call-out went away when its button was chosen.
    ASSERT_NE (callOut(), nullptr);
    EXPECT_FALSE (callOut()->isVisible());
}

TEST_F (ManualMenu, FailuresShowTheWarning)
{
    struct Case
    {
        const char* name;
        bool blockFolder; // a regular file where the versions folder must go
        bool openSucceeds;
        size_t openRequests;
    };

    const Case cases[] = {
        { "the export fails", true, true, 0 },
        { "the system cannot open the file", false, false, 1 },
    };

    for (const auto& c : cases)
    {
        home.path().getChildFile (".config").deleteRecursively();
        system.warnings.clear();
        system.openedFiles.clear();
        system.openSucceeds = c.openSucceeds;

        if (c.blockFolder)
            block (exported().getParentDirectory().getParentDirectory());

        chooseOpenManual();

        ASSERT_EQ (system.warnings.size(), 1u) << c.name;
        EXPECT_EQ (system.warnings[0].title, warningTitle) << c.name;
        EXPECT_EQ (system.warnings[0].message, warningMessage) << c.name;
        EXPECT_EQ (system.openedFiles.size(), c.openRequests) << c.name;

        // The export stays when only the open request failed.
        EXPECT_EQ (exported().existsAsFile(), ! c.blockFolder) << c.name;
    }
}

TEST_F (ManualMenu, ClosingTheWindowWithTheCallOutShowingOpensNothing)
{
    clickLink();
    ASSERT_NE (callOut(), nullptr);

    editor.reset();
    dispatchPendingMessages();

    EXPECT_TRUE (system.openedFiles.empty());
    EXPECT_TRUE (system.warnings.empty());
    EXPECT_FALSE (exported().exists());
}
