// The panel "Save preset..." opens: its fields and geometry, its keys, its
// messages, and what a save does to the browser. Keys are sent to the
// components as the window would deliver them.
#include "helpers/FileSizeLimit.h"
#include "helpers/LentSystemEditorFixture.h"

namespace
{
// The drop-down id behind open(). A test can also choose it a second time while a panel is already
// up.
constexpr int saveId = 10;

// Drives the real editor through the lent-system fixture. Closing has two stages that the helpers
// keep apart: the panel hides and leaves its modal state at once, but it is destroyed only when
// queued messages run. A reference from open() is therefore good only until the messages that
// destroy the panel are dispatched.
struct SavePanel : LentSystemEditorFixture
{
    // Opens the panel through the drop-down's command.
    ui::PresetSavePanel& open()
    {
        choose (saveId);
        // An ASSERT cannot be used in a function that returns a value, so a missing panel is
        // recorded as a failure and the test goes on with the spare one instead of dereferencing
        // null.
        auto* panel = savePanel();
        EXPECT_NE (panel, nullptr);
        return panel != nullptr ? *panel : fallbackPanel;
    }

    juce::TextButton* buttonIn (juce::Component& root, const juce::String& text)
    {
        // The predicate has already checked the type, so this cast only recovers it. The text must
        // match exactly, and callers assert the result before using it.
        return dynamic_cast<juce::TextButton*> (
            find (root, [&] (juce::Component& c) {
                auto* b = dynamic_cast<juce::TextButton*> (&c);
                return b != nullptr && b->getButtonText() == text;
            }));
    }

    // A key as the window delivers it, then what the message loop has
    // queued (the name field answers Return and Escape asynchronously).
    static void press (juce::Component& c, int keyCode)
    {
        c.keyPressed (juce::KeyPress (keyCode));
        // The panel may be deleted while these messages run, so neither c nor a reference to the
        // panel may be used after press(). The key tests hold a SafePointer for that reason.
        dispatchPendingMessages();
    }

    // Gone: the end of its modal state has destroyed it.
    void expectGone (const juce::Component::SafePointer<ui::PresetSavePanel>& panel)
    {
        // A SafePointer turns null when its component is deleted, so it can still be read after
        // the dispatch, where a plain reference could not.
        dispatchPendingMessages();
        EXPECT_EQ (panel.getComponent(), nullptr);
        EXPECT_EQ (savePanel(), nullptr);
    }

    // Closed at once: hidden and out of its modal state, then gone.
    void expectClosedAndGone (ui::PresetSavePanel& panel)
    {
        // Both flags are read before any message is dispatched, while the panel still exists. The
        // SafePointer for expectGone() is also made from the live object.
        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (panel.isCurrentlyModal());
        expectGone (&panel);
    }

    // File names with their extension, in the order userFiles() gives them. The tests compare the
    // whole list, so a stray file or a changed order fails too.
    juce::StringArray userPresetNames()
    {
        juce::StringArray names;
        for (const auto& f : ui::presets::userFiles (userFolder()))
            names.add (f.getFileName());
        return names;
    }

    // Declared before the panel that is built with it: members are constructed in this order and
    // destroyed in reverse, so the style outlives the panel.
    ui::Style fallbackStyle;
    ui::PresetSavePanel fallbackPanel { fallbackStyle, {} };
};
}

TEST_F (SavePanel, OpensOverTheCanvasWithItsFieldsInPlace)
{
    auto& panel = open();

    EXPECT_EQ (panel.getParentComponent(), titled ("Preset").getParentComponent()) << "on the design canvas";
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1200, 750));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isCurrentlyModal());
    // The last child is the frontmost one in JUCE, so nothing on the canvas covers the panel.
    EXPECT_EQ (panel.getParentComponent()->getChildren().getLast(), &panel);

    auto& field = panel.nameField();
    EXPECT_EQ (field.getName(), "Preset name");
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (294, 185, 372, 40));
    EXPECT_EQ (field.getText(), "My preset") << "nothing loaded yet";
    EXPECT_EQ (field.getLeftIndent(), 12);
    EXPECT_EQ (field.getTopIndent(), 10);
    EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff3b526d));
    EXPECT_FALSE (field.isMultiLine());
    const ui::Style style;
    EXPECT_EQ (field.getFont(), style.font (16.0f));

    auto* save = buttonIn (panel, "Save");
    auto* cancel = buttonIn (panel, "Cancel");
    ASSERT_NE (save, nullptr);
    ASSERT_NE (cancel, nullptr);
    // Save ends at 566 + 100 = 666, the same x as the field's right edge, 294 + 372. Cancel ends
    // at 556, which leaves a gap of 10 between the buttons.
    EXPECT_EQ (save->getBounds(), juce::Rectangle<int> (566, 259, 100, 32));
    EXPECT_EQ (cancel->getBounds(), juce::Rectangle<int> (456, 259, 100, 32));
    EXPECT_TRUE (save->getToggleState());
    EXPECT_EQ (save->findColour (juce::TextButton::buttonColourId), juce::Colour (0xffa6dcf7));
    EXPECT_FALSE (cancel->getToggleState());

    EXPECT_EQ (panel.getMessage(), "");
    // A combo box reports 0 when no item is selected. The text after << is what a failure prints,
    // not what is expected.
    EXPECT_EQ (selected(), 0) << "the command stays selected";
}

TEST_F (SavePanel, PaintsADimmedCoverAndTheCard)
{
    auto& panel = open();
    // At scale 1 the image pixels are panel coordinates. The snapshot holds the panel alone, so
    // the cover keeps its own alpha and is not mixed with the canvas behind it.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f);

    // Outside the card: black at 0.48 over nothing.
    const auto cover = image.getPixelAt (100, 600);
    EXPECT_EQ (cover.getRed(), 0);
    EXPECT_NEAR (cover.getFloatAlpha(), 0.48f, 0.01f);

    // Inside the card, away from text and controls: the gradient runs from
    // 0xff1d3149 at the top to 0xff171c20 at the bottom.
    const auto top = image.getPixelAt (280, 120), bottom = image.getPixelAt (280, 310);
    // The samples lie a little inside the two ends of the gradient, so blue may be off by 3 from
    // 0x49 (73) and 0x20 (32).
    EXPECT_NEAR (top.getBlue(), 0x49, 3);
    EXPECT_NEAR (bottom.getBlue(), 0x20, 3);
    EXPECT_EQ (top.getAlpha(), 255);
}

TEST_F (SavePanel, AnEmptyNameAsksForOneAndKeepsThePanelOpen)
{
    auto& panel = open();
    // Spaces alone count as no name.
    panel.nameField().setText ("   ");
    panel.submit();

    EXPECT_EQ (panel.getMessage(), "Enter a name for your preset.");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isCurrentlyModal());
    // The name is refused before anything touches the disk, so not even the folder is created.
    EXPECT_FALSE (userFolder().exists());
}

TEST_F (SavePanel, AFailedSaveSaysSoAndKeepsThePanelOpen)
{
    block (userFolder());
    auto& panel = open();
    panel.nameField().setText ("Lead");

    auto* save = buttonIn (panel, "Save");
    ASSERT_NE (save, nullptr);
    // Calling an empty std::function throws, so the handler is checked first. Calling it directly
    // runs the save at once, with no message loop in between.
    ASSERT_TRUE (save->onClick != nullptr);
    save->onClick();

    EXPECT_EQ (panel.getMessage(), "Couldn't save. Check your user folder permissions.");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isCurrentlyModal());
    EXPECT_EQ (presetBox().getText(), "") << "nothing was saved, nothing is shown";
}

// A full disk (a file-size limit here, which stops root too): the write
// breaks off, and the panel must neither close nor select a broken preset.
TEST_F (SavePanel, AFullDiskSaysSoKeepsThePanelOpenAndLeavesNoFile)
{
    // The folder exists before the limit applies, so what fails is the writing of the file and not
    // the creation of the folder.
    ASSERT_TRUE (userFolder().createDirectory().wasOk());
    auto& panel = open();
    panel.nameField().setText ("Full disk");

    {
        // The block confines the limit to submit(), so the second save below runs without it. If
        // the limit were not applied, the save would succeed and the test would prove nothing
        // about a full disk.
        ScopedFileSizeLimit full (300);
        ASSERT_TRUE (full.applied);
        panel.submit();
    }

    EXPECT_EQ (panel.getMessage(), "Couldn't save. Check your user folder permissions.");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isCurrentlyModal());
    EXPECT_EQ (presetBox().getText(), "") << "nothing was saved, nothing is shown";
    EXPECT_TRUE (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty())
        << "a partial or temporary file was left in the user folder";

    // With room again the panel saves and closes.
    panel.submit();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (userPresetNames(), juce::StringArray ("Full disk.thrennox"));
    EXPECT_EQ (presetBox().getText(), "Full disk");
}

TEST_F (SavePanel, EscapeClosesWithoutSaving)
{
    struct Case
    {
        const char* name;
        bool onField;
    };
    const Case cases[] = { { "Escape in the name field", true }, { "Escape on the panel", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& panel = open();
        const juce::Component::SafePointer<ui::PresetSavePanel> safe (&panel);
        panel.nameField().setText ("Not saved");
        // The two branches have different types, a text editor and the panel, so one is cast to
        // their common base to give the conditional a single type.
        press (c.onField ? static_cast<juce::Component&> (panel.nameField()) : panel, juce::KeyPress::escapeKey);

        expectGone (safe);
        EXPECT_TRUE (userPresetNames().isEmpty());
    }

    // Cancel does the same.
    auto& panel = open();
    auto* cancel = buttonIn (panel, "Cancel");
    ASSERT_NE (cancel, nullptr);
    // No message has been dispatched after this call, so the panel can still be inspected, unlike
    // in the key cases above.
    cancel->onClick();
    expectClosedAndGone (panel);
    EXPECT_TRUE (userPresetNames().isEmpty());
}

TEST_F (SavePanel, ReturnSaves)
{
    struct Case
    {
        const char* name;
        bool onField;
        const char* typed;
        const char* file;
    };
    // The spaces around "Lead" must not reach the file name. Both cases save into the same folder,
    // so the list after the loop holds two files.
    const Case cases[] = { { "Return in the name field", true, "  Lead  ", "Lead.thrennox" },
                           { "Return on the panel", false, "Pad", "Pad.thrennox" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& panel = open();
        const juce::Component::SafePointer<ui::PresetSavePanel> safe (&panel);
        panel.nameField().setText (c.typed);
        press (c.onField ? static_cast<juce::Component&> (panel.nameField()) : panel, juce::KeyPress::returnKey);

        expectGone (safe);
        EXPECT_TRUE (userFolder().getChildFile (c.file).existsAsFile());
    }

    EXPECT_EQ (userPresetNames(), juce::StringArray ({ "Lead.thrennox", "Pad.thrennox" }));
}

TEST_F (SavePanel, SavingTwiceSelectsTheBracketedCopy)
{
    // A recognisable value that goes into both saves and is looked for at the end.
    set (ids::attackMs, 33.0f);
    auto& first = open();
    first.nameField().setText ("My preset");
    first.submit();
    expectClosedAndGone (first);

    EXPECT_EQ (presetBox().getText(), "My preset");
    EXPECT_EQ (selected(), idOf ("My preset"));
    EXPECT_TRUE (hasItem (13)) << "the saved preset is the current user preset";

    // The next panel starts from the current name.
    auto& second = open();
    EXPECT_EQ (second.nameField().getText(), "My preset");
    // Submitting the unchanged name collides with the first file. The first file must stay, and
    // the copy gets "(2)" before the extension.
    second.submit();
    expectClosedAndGone (second);

    // The copy is expected first because '(' comes before '.' in ASCII.
    EXPECT_EQ (userPresetNames(), juce::StringArray ({ "My preset(2).thrennox", "My preset.thrennox" }));
    EXPECT_EQ (presetBox().getText(), "My preset(2)");
    EXPECT_EQ (selected(), idOf ("My preset(2)"));
    EXPECT_EQ (presetBox().getTooltip(), "My preset(2)");

    // Both hold the sound.
    set (ids::attackMs, 5.0f);
    chooseNamed ("My preset");
    EXPECT_FLOAT_EQ (value (ids::attackMs), 33.0f);
}

TEST_F (SavePanel, ChoosingSaveAgainOnlyBringsTheOpenPanelToTheFront)
{
    auto& panel = open();
    panel.nameField().setText ("Half typed");

    // Something else comes over it meanwhile.
    auto* canvas = panel.getParentComponent();
    juce::Component other;
    canvas->addAndMakeVisible (other);
    ASSERT_EQ (canvas->getChildren().getLast(), &other);

    choose (saveId);

    // The same object with its text kept shows that the panel was raised, not replaced by a new
    // one.
    EXPECT_EQ (savePanel(), &panel);
    EXPECT_EQ (countNamed ("Save preset dialog"), 1);
    EXPECT_EQ (canvas->getChildren().getLast(), &panel);
    EXPECT_EQ (panel.nameField().getText(), "Half typed");
    EXPECT_TRUE (panel.isCurrentlyModal());

    canvas->removeChildComponent (&other);
}

TEST_F (SavePanel, ClosingTheWindowWithThePanelOpenIsHarmless)
{
    auto& panel = open();
    panel.nameField().setText ("Never");
    // Destroys the editor while the panel is still modal, so panel must not be used from here on.
    // The dispatch then runs whatever was still queued, which must not reach destroyed components.
    editor.reset();
    dispatchPendingMessages();

    EXPECT_FALSE (userFolder().exists());
}

TEST_F (SavePanel, StartsFromTheCurrentPresetName)
{
    chooseNamed ("Pan Pulse");
    auto& panel = open();
    EXPECT_EQ (panel.nameField().getText(), "Pan Pulse");
    panel.close();
    // The closed panel lives until its messages run. It has to be gone before the next open(),
    // which would otherwise not be starting a new one.
    dispatchPendingMessages();

    click (button ("Randomize"));
    auto& again = open();
    EXPECT_EQ (again.nameField().getText(), "My preset") << "Randomize forgets the name";
}
