// The editor window: its size rules, the scaled canvas, and every control of
// the canvas with its place, title, texts and drawing hints.
#include "helpers/EditorFixture.h"

#include <vector>

namespace
{
// One row of the expected layout. The title finds the control, isKnob picks whose rectangle is
// compared, and the bounds are in units of the 1200 by 750 canvas, relative to it and not to the
// window.
struct Placed
{
    const char* title; // accessibility title (a knob's slider carries the knob's name)
    bool isKnob;       // the bounds belong to the knob around the slider
    juce::Rectangle<int> bounds;
};

// The canvas layout, in the order the controls stack (first at the bottom).
const std::vector<Placed> canvasLayout = {
    { "Attack", true, { 277, 389, 124, 185 } },
    { "Release", true, { 407, 389, 124, 185 } },
    { "Length", true, { 537, 389, 124, 185 } },
    { "Depth", true, { 668, 389, 124, 185 } },
    { "Output", true, { 1020, 620, 111, 129 } },
    { "Build", true, { 826, 336, 117, 169 } },
    { "Drive", true, { 1035, 336, 117, 169 } },
    { "Rate", true, { 45, 339, 204, 234 } },
    { "Build enabled", false, { 967, 438, 44, 24 } },
    { "Preset", false, { 419, 28, 245, 43 } },
    { "Previous preset", false, { 664, 28, 34, 43 } },
    { "Next preset", false, { 698, 28, 34, 43 } },
    { "Bypass", false, { 1060, 36, 101, 30 } },
    { "Randomize", false, { 748, 33, 39, 34 } },
    { "Open manual", false, { 908, 32, 128, 33 } },
    { "Snap rate changes", false, { 224, 665, 50, 24 } },
    { "Timing modifier", false, { 48, 660, 144, 37 } },
    { "Build and Drive linked", false, { 965, 404, 48, 30 } },
    { "Processing status", false, { 275, 718, 620, 24 } },
    { "Filter selector", false, { 820, 537, 157, 37 } },
    { "Character selector", false, { 1015, 537, 145, 37 } },
    { "Sync rate mode", false, { 73, 576, 70, 24 } },
    { "Hz rate mode", false, { 146, 576, 70, 24 } },
    { "Pulse stereo mode", false, { 340, 660, 85, 37 } },
    { "Pan stereo mode", false, { 425, 660, 85, 37 } },
    { "Stereo phase", false, { 544, 666, 287, 22 } },
};

struct EditorWindow : EditorFixture
{
    // Turns a layout row into the component whose bounds and stacking are checked. A knob row such
    // as "Attack" finds the titled slider and steps up to its parent, the direct child of the
    // canvas; other rows use the titled control itself.
    juce::Component& placed (const Placed& entry)
    {
        auto& control = titled (entry.title);
        return entry.isKnob && control.getParentComponent() != nullptr ? *control.getParentComponent() : control;
    }

    juce::Component& envelopeView()
    {
        auto* found = find (*editor, [] (juce::Component& c) { return dynamic_cast<ui::Envelope*> (&c) != nullptr; });
        EXPECT_NE (found, nullptr);
        return found != nullptr ? *found : *editor;
    }

    // The canvas is reached as the parent of the envelope view, so moving that view into another
    // container would change what the tests below take for the canvas.
    juce::Component& canvas() { return *envelopeView().getParentComponent(); }
};
}

TEST_F (EditorWindow, OpensAtTheDefaultSizeResizableWithinTheLimits)
{
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 600);
    // Opening alone already publishes the width to the processor, before any resize.
    EXPECT_EQ (processor.editorWidth.load(), 960);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 760);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1520);
    // Width divided by 1.6 gives the height: 960 gives 600, and the limits 760 and 1520 give 475
    // and 950.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.6);
}

// A width outside 760 to 1520, even a negative one, is pulled to the nearer limit and does not
// fall back to the default 960.
TEST_F (EditorWindow, StoredWidthIsBroughtIntoRangeWhenOpening)
{
    // clang-format off
    struct Case { int stored, width, height; };
    // Heights are width / 1.6, rounded. 1100 gives 687.5 and becomes 688, which rounding halves up
    // would give as well; 772 gives 482.5 and becomes 482, which tells the two rules apart.
    const Case cases[] = { { 2000, 1520, 950 }, { 100, 760, 475 }, { -5, 760, 475 },
                           { 1100, 1100, 688 }, { 1520, 1520, 950 }, { 761, 761, 476 },
                           { 772, 772, 482 } };   // 482.5: halves go to the even neighbour
    // clang-format on

    for (const auto& c : cases)
    {
        // Close, store, open, in that order: opening an editor writes its width back to the
        // processor, so the value under test has to be planted in between.
        editor.reset();
        processor.editorWidth.store (c.stored);
        open();
        EXPECT_EQ (editor->getWidth(), c.width) << "stored width " << c.stored;
        EXPECT_EQ (editor->getHeight(), c.height) << "stored width " << c.stored;
        // The corrected width replaces the stored one, so 2000 reads back as 1520.
        EXPECT_EQ (processor.editorWidth.load(), c.width) << "stored width " << c.stored;
    }
}

// The processor outlives its editors and carries the width between them: a resize stores it and
// the next open() reads it.
TEST_F (EditorWindow, ResizingIsRememberedByTheNextEditor)
{
    // The host resizes through the constrainer, which keeps the aspect ratio.
    editor->setBoundsConstrained ({ 0, 0, 1100, 600 });
    EXPECT_EQ (processor.editorWidth.load(), 1100);

    open();
    EXPECT_EQ (editor->getWidth(), 1100);
    // The requested height of 600 does not survive: 1100 / 1.6 is 687.5, which rounds to 688.
    EXPECT_EQ (editor->getHeight(), 688);

    editor->setBoundsConstrained ({ 0, 0, 3000, 3000 });
    EXPECT_EQ (editor->getWidth(), 1520);
    EXPECT_EQ (processor.editorWidth.load(), 1520);
}

// Each control is checked twice: its own bounds, which must not change with the window width, and
// the area it covers in the window, which must. Both hold when the canvas is scaled as a whole and
// the controls are not laid out anew.
TEST_F (EditorWindow, EveryControlSitsAtItsCanvasBoundsAtAnyScale)
{
    for (int width : { 760, 960, 1100, 1200, 1520 })
    {
        // setSize does not pass through the constrainer, so the matching height has to be worked
        // out here.
        editor->setSize (width, ui::Editor::heightForWidth (width));
        // At width 960 the scale is 0.8, so Attack at (277, 389) on the canvas is expected at
        // (221.6, 311.2) in the window.
        const float scale = (float) width / 1200.0f;

        EXPECT_EQ (canvas().getBounds(), juce::Rectangle<int> (0, 0, 1200, 750)) << width;
        EXPECT_EQ (envelopeView().getBounds(), juce::Rectangle<int> (36, 88, 1129, 234)) << width;
        EXPECT_EQ (named ("Plugin version").getBounds(), juce::Rectangle<int> (28, 721, 100, 17)) << width;

        for (const auto& entry : canvasLayout)
        {
            auto& control = placed (entry);
            EXPECT_EQ (control.getParentComponent(), &canvas()) << entry.title;
            EXPECT_EQ (control.getBounds(), entry.bounds) << entry.title << " at width " << width;

            // Where it lands in the window: the canvas bounds times the scale.
            const auto inWindow = editor->getLocalArea (&control, control.getLocalBounds().toFloat());
            const auto expected = entry.bounds.toFloat() * scale;
            // The tolerance absorbs float rounding, as a scale such as 760 / 1200 has no exact
            // value. Checking the right and bottom edges covers the size too.
            EXPECT_NEAR (inWindow.getX(), expected.getX(), 0.01f) << entry.title << " at width " << width;
            EXPECT_NEAR (inWindow.getY(), expected.getY(), 0.01f) << entry.title << " at width " << width;
            EXPECT_NEAR (inWindow.getRight(), expected.getRight(), 0.01f) << entry.title << " at width " << width;
            EXPECT_NEAR (inWindow.getBottom(), expected.getBottom(), 0.01f) << entry.title << " at width " << width;
        }
    }
}

// JUCE keeps children from back to front, so where two overlap the later one paints over the
// earlier one.
TEST_F (EditorWindow, ControlsStackInTheirCanvasOrder)
{
    // The two backmost children have no row in canvasLayout and are put first by hand.
    std::vector<juce::Component*> expected { &envelopeView(), &named ("Plugin version") };

    for (const auto& entry : canvasLayout)
        expected.push_back (&placed (entry));

    std::vector<juce::Component*> actual;

    for (auto* child : canvas().getChildren())
        actual.push_back (child);

    // Comparing the whole lists also fails on an extra or missing child, so a new canvas control
    // needs its row in canvasLayout at its stacking position.
    EXPECT_EQ (actual, expected);
}

TEST_F (EditorWindow, EveryControlHasItsTitleOnce)
{
    for (const auto& entry : canvasLayout)
    {
        int count = 0;
        // The predicate returns false for each component, so the search does not stop at a hit and
        // the counter sees the whole tree.
        find (*editor, [&] (juce::Component& c) { count += c.getTitle() == entry.title ? 1 : 0; return false; });
        EXPECT_EQ (count, 1) << entry.title;
    }
}

TEST_F (EditorWindow, ControlsCarryTheirTextsAndTooltips)
{
    struct Texts
    {
        const char* title;
        const char* text;
        const char* tooltip;
    };
    // These are the texts of a newly opened editor with no control touched. An empty string is a
    // requirement as well: the selectors, for example, must have no tooltip.
    const Texts table[] = {
        { "Build enabled", "OFF", "Enable the tone stage. Build Off leaves pulsing active." },
        { "Snap rate changes", "Snap", "Snap rate changes to the destination grid. Off applies rate changes immediately." },
        { "Timing modifier", "Straight", "Timing and Run while stopped settings. Stopped Sync uses the last known project "
                                         "tempo, or 120 BPM until available." },
        { "Build and Drive linked", "", "Linked: Build ramps Drive from zero to the knob setting. Click to hold Drive steady." },
        { "Bypass", "BYPASS", "Bypass the whole plugin, including Pulse, Build and Output trim." },
        { "Randomize", "", "Randomize sound and timing settings. Output and whole-plugin bypass stay unchanged." },
        { "Open manual", "", "Open the Thrennox manual" },
        { "Previous preset", "", "Previous preset" },
        { "Next preset", "", "Next preset" },
        { "Filter selector", "Low Pass", "" },
        { "Character selector", "Warm", "" },
        { "Sync rate mode", "Sync", "" },
        { "Hz rate mode", "Hz", "" },
        { "Pulse stereo mode", "Pulse", "" },
        { "Pan stereo mode", "Pan", "Choose Pan for left-right movement, including when Depth is zero." },
    };

    for (const auto& t : table)
    {
        auto& b = button (t.title);
        EXPECT_EQ (b.getButtonText(), juce::String (t.text)) << t.title;
        EXPECT_EQ (b.getTooltip(), juce::String (t.tooltip)) << t.title;
    }

    auto& phase = slider ("Stereo phase");
    EXPECT_EQ (phase.getName(), "Stereo phase");
    EXPECT_EQ (phase.getTooltip(), "Stereo phase: offset the right pulse envelope from the left.");

    auto* menu = dynamic_cast<juce::ComboBox*> (&titled ("Preset"));
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->getTextWhenNothingSelected(), "Default");
    // Id 0 is JUCE's value for no selection, the state in which the box shows the text checked
    // above.
    EXPECT_EQ (menu->getSelectedId(), 0);

    auto& version = label (named ("Plugin version"));
    EXPECT_EQ (version.getText(), "v1.3.0");
    EXPECT_EQ (version.findColour (juce::Label::textColourId), juce::Colour (0xff8c9fb6));
    EXPECT_EQ (version.getJustificationType(), juce::Justification::centred);
    // Both start as true, so the false expected below can only come from the call.
    bool clicksHere = true, clicksOnChildren = true;
    version.getInterceptsMouseClicks (clicksHere, clicksOnChildren);
    EXPECT_FALSE (clicksHere);
}

TEST_F (EditorWindow, KnobsCarryTheirTooltipsAndDescriptions)
{
    struct KnobTexts
    {
        const char* name;
        const char* tooltip;
        // Null means that the description must equal the tooltip; the Drive and Rate rows have a
        // text of their own.
        const char* description;
    };
    const char* depth = "Click to bypass the pulse at 0%; click again to restore the previous Depth. Drag to adjust; "
                        "double-click resets to 100%. Build remains independent.";
    const KnobTexts table[] = {
        { "Attack", "Attack and Release fit proportionally inside Length. Shift-drag for fine adjustment; double-click resets.", nullptr },
        { "Release", "Release fades inside Length; it does not add a tail. Shift-drag for fine adjustment; double-click resets.", nullptr },
        { "Length", "Pulse length. At long rates, the audible window is capped at one bar. Attack and Release fit inside it.", nullptr },
        { "Depth", depth, nullptr },
        { "Output", "Output trim applies while transport runs. Stopped transport returns unity dry.", nullptr },
        { "Build", "Manual tone opening and brightness. Strong Build can exceed 0 dBFS; there is no limiter.", nullptr },
        { "Drive", "Linked: dial follows applied Drive as Build rises. Drag sets the maximum at full Build.",
          "Drive strength with level compensation. Linked: Build ramps this amount. Unlinked: this knob sets the amount "
          "directly. Section power governs both." },
        { "Rate", "Click Rate to switch Sync / Hz. Drag to set rate; double-click resets. Hz runs freely from 0.01 to 40 Hz. "
                  "Each mode remembers its value.",
          "Pulse rate from 4 bars to 1/32. Double-click resets to 1/8. Automate Rate in your DAW." },
    };

    for (const auto& k : table)
    {
        auto& s = slider (k.name);
        EXPECT_EQ (s.getTooltip(), juce::String (k.tooltip)) << k.name;
        EXPECT_EQ (s.getDescription(), juce::String (k.description != nullptr ? k.description : k.tooltip)) << k.name;
    }
}

TEST_F (EditorWindow, ControlsCarryTheirDrawingHints)
{
    struct Hint
    {
        const char* title;
        const char* property;
        juce::var value;
    };
    // One row per property, so the two selectors appear twice. For the preset arrows the value
    // carries the direction, -1 or 1.
    const Hint hints[] = {
        { "Build enabled", "rocker", true },
        { "Snap rate changes", "rocker", true },
        { "Timing modifier", "chevron", true },
        { "Build and Drive linked", "icon", "M9 15l6-6M8 16l-1 1a4 4 0 0 1-6-6l4-4a4 4 0 0 1 6 0M16 8l1-1a4 4 0 0 1 6 6l-4 4a4 4 0 0 1-6 0" },
        { "Randomize", "dice", true },
        { "Open manual", "manualLink", true },
        { "Previous preset", "presetStep", -1 },
        { "Next preset", "presetStep", 1 },
        { "Preset", "presetWell", true },
        { "Filter selector", "chevron", true },
        { "Filter selector", "selector", true },
        { "Character selector", "chevron", true },
        { "Character selector", "selector", true },
    };

    for (const auto& h : hints)
    {
        const auto& properties = titled (h.title).getProperties();
        // Reading a missing property yields a void value, so presence is asserted first to tell an
        // absent hint from a wrong one.
        ASSERT_TRUE (properties.contains (h.property)) << h.title << " " << h.property;
        EXPECT_TRUE (properties[h.property] == h.value) << h.title << " " << h.property;
    }

    // Nothing else marks the plain buttons, so they keep the plain look.
    for (const char* plain : { "Bypass", "Sync rate mode", "Hz rate mode", "Pulse stereo mode", "Pan stereo mode" })
        EXPECT_EQ (titled (plain).getProperties().size(), 0) << plain;
}

TEST_F (EditorWindow, OnlyBuildAndBypassToggleThemselves)
{
    for (const char* title : { "Build enabled", "Bypass" })
        EXPECT_TRUE (button (title).getClickingTogglesState()) << title;

    // A click leaves the toggle state of these buttons alone, so whatever state they show has to
    // be set by the code that handles the click.
    for (const char* title : { "Snap rate changes", "Timing modifier", "Build and Drive linked", "Randomize", "Open manual",
                               "Previous preset", "Next preset", "Filter selector", "Character selector",
                               "Sync rate mode", "Hz rate mode", "Pulse stereo mode", "Pan stereo mode" })
        EXPECT_FALSE (button (title).getClickingTogglesState()) << title;
}

TEST_F (EditorWindow, PhaseSliderIsAPlainHorizontalSliderResettingToZero)
{
    auto& phase = slider ("Stereo phase");
    EXPECT_EQ (phase.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (phase.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (phase.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (phase.getDoubleClickReturnValue(), 0.0);
    EXPECT_TRUE (phase.getWantsKeyboardFocus());

    // Bound both ways to stereo_phase.
    set (ids::stereoPhase, 90.0f);
    EXPECT_DOUBLE_EQ (phase.getValue(), 90.0);
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // parameter can be read on the next line.
    phase.setValue (45.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value (ids::stereoPhase), 45.0f);
}

// Each switch is tried in one direction: Build from the button to the parameter, Bypass from the
// parameter to the button.
TEST_F (EditorWindow, BuildAndBypassSwitchesAreBoundToTheirParameters)
{
    auto& build = button ("Build enabled");
    build.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value (ids::buildEnabled), 1.0f);

    set (ids::bypass, 1.0f);
    EXPECT_TRUE (button ("Bypass").getToggleState());
}

// The default look-and-feel is global to the process. An editor that left its own installed would
// leave a dangling pointer behind once it is destroyed.
TEST_F (EditorWindow, ClosingLeavesTheDefaultLookAndFeelAsItWas)
{
    // The fixture's editor has to close first; otherwise the reference taken next would be that
    // editor's look and not the original default.
    editor.reset();
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    open();
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getLookAndFeel());
    editor.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
}

TEST_F (EditorWindow, WidthTravelsWithTheSavedState)
{
    editor->setBoundsConstrained ({ 0, 0, 1100, 600 });
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // A second processor shares only the state block with the first, so a width of 1100 here must
    // come from the saved data.
    Processor reopened;
    reopened.setStateInformation (state.getData(), (int) state.getSize());
    // createEditor() hands ownership to the caller. Declared after the processor, the editor is
    // destroyed before it.
    std::unique_ptr<juce::AudioProcessorEditor> other (reopened.createEditor());
    EXPECT_EQ (other->getWidth(), 1100);
    EXPECT_EQ (other->getHeight(), 688);
}
