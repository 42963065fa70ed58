/*
 * Checks a ui::Knob together with the fixture's processor: the texts it shows and accepts, how
 * mouse and keys change parameters, how the Rate knob moves between two parameters, and where its
 * parts are placed and drawn. Tests build their knobs through make, which takes id, unit, default
 * and size from one table and binds the knob to the processor. A test then usually acts on one
 * side and reads the other: it sets a parameter and reads the value box, or types, clicks or steps
 * the slider and reads the parameter. Reads follow at once, so a change has to have arrived by the
 * time the call that caused it returns. Mouse events are built by hand and given straight to the
 * slider, so no window is needed.
 */
#include "ui/Knob.h"
#include "ui/Style.h"

#include "helpers/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// One row per knob, found by its display name; the numbers are also the expected values for
// defaults and layout, so a change here moves what several tests check.
struct Instance
{
    const char* id;
    const char* name;
    const char* unit;
    double defaultValue;
    int width, height; // as the editor places them
};

// Rate is listed with its Sync parameter only. Tests of the Hz mode have to name ids::rateHz
// themselves.
constexpr Instance instances[] = {
    { ids::rateDial, "Rate", "", 5.0, 204, 234 },
    { ids::attackMs, "Attack", "ms", 5.0, 124, 185 },
    { ids::releaseMs, "Release", "ms", 40.0, 124, 185 },
    { ids::lengthPct, "Length", "%", 65.0, 124, 185 },
    { ids::depthPct, "Depth", "%", 100.0, 124, 185 },
    { ids::buildPct, "Build", "%", 75.0, 117, 169 },
    { ids::drivePct, "Drive", "%", 35.0, 117, 169 },
    { ids::outputDb, "Output", "dB", 0.0, 111, 129 },
};

// Compares by text and returns a reference into the static table, so the result stays valid for
// the whole run. An unknown name records a failure but still returns the first row, because the
// caller needs some valid reference to go on with.
const Instance& instanceNamed (const juce::String& name)
{
    for (const auto& i : instances)
        if (name == i.name)
            return i;

    ADD_FAILURE() << "no knob named " << name;
    return instances[0];
}

// The mouse events a real press, drag and release deliver to the slider.
struct Pointer
{
    // Keeps a reference, so the component has to outlive the Pointer.
    explicit Pointer (juce::Component& c) : component (c) {}

    // The press point is passed as the mouse-down position, and the last argument, which says
    // whether the mouse has moved since the press, is true only when `at` differs from it. An
    // event at the press point therefore counts as unmoved, even if it is delivered as a drag.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, int clicks) const
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time::getCurrentTime(),
                 pressPoint, juce::Time::getCurrentTime(), clicks, at != pressPoint };
    }

    // Press at the press point, move by `offset` in small steps, release.
    void click (juce::Point<float> offset, juce::ModifierKeys mods, int clicks = 1)
    {
        // The whole gesture carries the same modifiers and click count. A zero offset still
        // delivers four drag events, all at the press point.
        component.mouseDown (event (pressPoint, mods, clicks));

        constexpr int steps = 4;
        // Steps run from a quarter of the offset to all of it: an offset of 2 pixels gives drags
        // at 0.5, 1, 1.5 and 2. The cast keeps s / steps from being an integer division, which
        // would give 0 until the last step.
        for (int s = 1; s <= steps; ++s)
            component.mouseDrag (event (pressPoint + offset * ((float) s / steps), mods, clicks));

        component.mouseUp (event (pressPoint + offset, mods, clicks));
    }

    juce::Component& component;
    // Half the width of a 124 pixel knob. Tests with a knob of another size can move it before
    // clicking.
    juce::Point<float> pressPoint { 62.0f, 60.0f };
};

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
}

class KnobTest : public ProcessorFixture
{
protected:
    // The body runs before any member is destroyed, so the style still exists while the sliders
    // let go of it.
    ~KnobTest() override
    {
        for (auto& k : knobs)
            k->slider.setLookAndFeel (nullptr);
    }

    // A knob as the editor makes it: bound, styled and placed.
    ui::Knob& make (const char* name, const char* tooltip = "Tip")
    {
        // Knobs are kept until the fixture goes, so a test that calls this in a loop may have
        // several live knobs on one parameter. They are held by pointer, so a returned reference
        // survives later growth of the vector.
        const auto& i = instanceNamed (name);
        knobs.push_back (std::make_unique<ui::Knob> (processor, style, i.id, i.name, i.unit, i.defaultValue, tooltip));
        auto& knob = *knobs.back();
        // Has to come before setBounds: a new look makes the slider rebuild its value box at the
        // framework's own place, and the layout that setBounds triggers then puts it where the
        // knob wants it.
        knob.slider.setLookAndFeel (&style);
        knob.setBounds (0, 0, i.width, i.height);
        return knob;
    }

    // What the value box shows.
    static juce::String shown (ui::Knob& knob)
    {
        // Uses EXPECT and an empty fallback because ASSERT cannot be used in a function that
        // returns a value.
        auto* box = knob.valueBox();
        EXPECT_NE (box, nullptr);
        return box != nullptr ? box->getText() : juce::String();
    }

    // Types into the value box as a user does, committing the text.
    static void type (ui::Knob& knob, const juce::String& text)
    {
        auto* box = knob.valueBox();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE (box, nullptr);
        // The synchronous notification runs the label's listeners before returning, so the
        // parameter can be read on the next line. A label notifies only when its text changes, so
        // the typed text must differ from the one shown.
        box->setText (text, juce::sendNotificationSync);
    }

    ui::Style style;
    std::vector<std::unique_ptr<ui::Knob>> knobs;
};

//==============================================================================
TEST_F (KnobTest, ValueTextsUseOneDecimalWithoutTrailingZerosExceptForDecibels)
{
    // clang-format off
    struct Case { const char* knob; float value; const char* expected; };
    // Decibels keep their decimal, as in 6.0 dB, except at zero, which reads 0 dB. A value as
    // close as -0.00005 counts as zero, while -0.03 does not: it rounds to 0.0 dB and must lose
    // its minus sign.
    const Case cases[] = {
        { "Attack", 5.0f, "5 ms" },          { "Attack", 0.5f, "0.5 ms" },
        { "Attack", 12.5f, "12.5 ms" },      { "Release", 500.0f, "500 ms" },
        { "Length", 100.0f, "100 %" },       { "Length", 65.0f, "65 %" },
        { "Depth", 0.0f, "0 %" },            { "Build", 33.3f, "33.3 %" },
        { "Output", 0.0f, "0 dB" },          { "Output", -0.5f, "-0.5 dB" },
        { "Output", 6.0f, "6.0 dB" },        { "Output", -3.0f, "-3.0 dB" },
        { "Output", -24.0f, "-24.0 dB" },    { "Output", -0.00005f, "0 dB" },
        { "Output", -0.03f, "0.0 dB" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // The knob is made before the parameter is set, so a changed value has to reach it through
        // the binding and not through construction.
        auto& knob = make (c.knob);
        set (instanceNamed (c.knob).id, c.value);
        EXPECT_EQ (shown (knob), juce::String (c.expected)) << c.knob << " at " << c.value;
    }
}

TEST_F (KnobTest, RateTextsFollowTheBoundMode)
{
    // clang-format off
    struct Case { bool hz; float value; const char* expected; };
    // In Sync mode the value is a position in a list of note lengths, from 0 for 4 bars to 7 for
    // 1/32. In Hz mode it is the frequency itself, with two decimals.
    const Case cases[] = {
        { true, 2.0f, "2.00 Hz" },   { true, 0.25f, "0.25 Hz" },  { true, 40.0f, "40.00 Hz" },
        { true, 0.01f, "0.01 Hz" },  { false, 6.0f, "1/16" },     { false, 0.0f, "4 bars" },
        { false, 2.0f, "1 bar" },    { false, 5.0f, "1/8" },      { false, 7.0f, "1/32" },
    };
    // clang-format on

    auto& rate = make ("Rate");

    for (const auto& c : cases)
    {
        // One knob serves all cases, so it is also rebound to the mode it already has. Binding
        // comes first so that the parameter set next is the one the knob follows.
        rate.bindRate (processor, c.hz);
        set (c.hz ? ids::rateHz : ids::rateDial, c.value);
        EXPECT_EQ (shown (rate), juce::String (c.expected)) << (c.hz ? "Hz " : "Sync ") << c.value;
    }
}

TEST_F (KnobTest, RateSyncTextRoundsHalfToEven)
{
    auto& rate = make ("Rate");
    rate.bindRate (processor, false);

    // The conversion is called directly, with values between and beyond the positions. 4.5 goes to
    // 4 and 5.5 to 6, where rounding halves up would turn 4.5 into 5, shown as 1/8. Values outside
    // the list stop at its ends, so -3 reads as 0 and 12 as 7.
    EXPECT_EQ (rate.slider.getTextFromValue (4.5), "1/4");
    EXPECT_EQ (rate.slider.getTextFromValue (5.5), "1/16");
    EXPECT_EQ (rate.slider.getTextFromValue (-3.0), "4 bars");
    EXPECT_EQ (rate.slider.getTextFromValue (12.0), "1/32");
}

TEST_F (KnobTest, TypedTextsSetTheParameter)
{
    // clang-format off
    struct Case { const char* knob; bool hz; float start; const char* typed; float expected; };
    // Each start value differs from the expected one, so a text that is ignored fails. In Sync
    // mode names match whatever their case and outer spaces, 1/16 is a name and not the number 1,
    // and an unknown word gives the default 5. Numbers may carry their unit and are limited to the
    // range: 999 gives Attack 250, and -10 gives Length 5.
    const Case cases[] = {
        { "Rate", false, 0.0f, " 1 BAR ", 2.0f },   { "Rate", false, 0.0f, "fast", 5.0f },
        { "Rate", false, 0.0f, "1/16", 6.0f },      { "Rate", false, 5.0f, "2 Bars", 1.0f },
        { "Rate", true, 2.0f, "3.5", 3.5f },        { "Rate", true, 2.0f, "0.5 Hz", 0.5f },
        { "Attack", false, 5.0f, "12.5", 12.5f },   { "Attack", false, 5.0f, "80 ms", 80.0f },
        { "Attack", false, 5.0f, "999", 250.0f },   { "Output", false, 0.0f, "-6", -6.0f },
        { "Length", false, 65.0f, "-10", 5.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto& knob = make (c.knob);
        const bool rate = juce::String (c.knob) == "Rate";
        if (rate)
            knob.bindRate (processor, c.hz);

        // The table knows only the Sync parameter of Rate, so the Hz cases pick theirs here.
        const char* id = rate ? (c.hz ? ids::rateHz : ids::rateDial) : instanceNamed (c.knob).id;
        set (id, c.start);
        type (knob, c.typed);
        EXPECT_NEAR (value (id), c.expected, 1.0e-3) << c.knob << " typed '" << c.typed << "'";
    }
}

TEST_F (KnobTest, DriveShowsAndTakesTheAppliedAmount)
{
    // With the link on, the box shows the applied amount while the slider and the parameter hold
    // the setting. Typed text therefore has to be converted back before it is stored.
    auto& drive = make ("Drive");

    // Link on, Build 50: applied = 80 x 0.25.
    set (ids::driveLink, 1.0f);
    set (ids::buildPct, 50.0f);
    set (ids::drivePct, 80.0f);
    // The text depends on Build and the link as well as on the slider's own value, so it is worked
    // out again explicitly after they change.
    drive.slider.updateText();
    EXPECT_EQ (shown (drive), "20 %");
    EXPECT_NEAR (drive.slider.getValue(), 80.0, 1.0e-4) << "the dial stands at the setting";

    // Moves the setting away from 80, so the typed 20 has to bring it back: 20 / 0.25 = 80.
    set (ids::drivePct, 35.0f);
    type (drive, "20");
    EXPECT_NEAR (value (ids::drivePct), 80.0f, 1.0e-3);
    EXPECT_EQ (shown (drive), "20 %");

    // An applied amount Build cannot reach is limited to the full setting.
    type (drive, "40");
    // 40 / 0.25 would need a setting of 160, so it stops at 100, which applies only 25.
    EXPECT_NEAR (value (ids::drivePct), 100.0f, 1.0e-3);

    // Link off: the setting itself, whatever Build.
    set (ids::driveLink, 0.0f);
    set (ids::drivePct, 80.0f);
    // Includes Build 0, which would show 0 % if the link still counted.
    for (float build : { 0.0f, 50.0f, 100.0f })
    {
        set (ids::buildPct, build);
        drive.slider.updateText();
        EXPECT_EQ (shown (drive), "80 %") << "Build " << build;
    }
    type (drive, "42");
    EXPECT_NEAR (value (ids::drivePct), 42.0f, 1.0e-3);

    // Link on at Build 0: nothing is applied; typing sets the typed number.
    set (ids::driveLink, 1.0f);
    set (ids::buildPct, 0.0f);
    set (ids::drivePct, 80.0f);
    drive.slider.updateText();
    EXPECT_EQ (shown (drive), "0 %");
    type (drive, "30");
    // At Build 0 the factor is 0, so no setting could show 30 and there is nothing to divide by.
    EXPECT_NEAR (value (ids::drivePct), 30.0f, 1.0e-3);
}

TEST_F (KnobTest, OnlyTheDriveKnobIsMarkedAsDriveVisual)
{
    for (const auto& i : instances)
    {
        auto& knob = make (i.name);
        // A property that was never set reads as false, so the other knobs need not set it. The
        // ids are compared as text, not as pointers.
        EXPECT_EQ ((bool) knob.slider.getProperties()["driveVisual"], juce::String (i.id) == ids::drivePct) << i.name;
    }
}

//==============================================================================
TEST_F (KnobTest, ATapTogglesThePulseAndADragSetsTheDepth)
{
    auto& depth = make ("Depth");
    int taps = 0;
    // The action refers to locals of the test, while the knob lives on until the fixture is
    // destroyed. It is only valid for presses made within this body.
    depth.slider.onTap = [&] { ++taps; processor.togglePulse(); };
    Pointer pointer (depth.slider);

    set (ids::depthPct, 60.0f);

    // Two pixels of wobble: a tap, and the drag leaves the value alone.
    pointer.click ({ 0.0f, 2.0f }, leftButton);
    EXPECT_EQ (taps, 1);
    EXPECT_FALSE (depth.slider.dragged);
    // The wobble must not reach the value before the toggle stores it. Two pixels would take 100 x
    // 2 / 180 = 1.1 off the 60, and the next tap would then bring back 58.9.
    EXPECT_EQ (value (ids::depthPct), 0.0f);

    pointer.click ({ 2.0f, 0.0f }, leftButton);
    EXPECT_EQ (taps, 2);
    EXPECT_NEAR (value (ids::depthPct), 60.0f, 1.0e-3) << "the toggle brings the last depth back";

    // Ten pixels down: a drag of 10/180 of the range, and no tap.
    pointer.click ({ 0.0f, 10.0f }, leftButton);
    EXPECT_EQ (taps, 2);
    EXPECT_TRUE (depth.slider.dragged);
    // Dragging down lowers the value, and 180 pixels cover the full range: 60 - 5.56 = 54.44.
    EXPECT_NEAR (value (ids::depthPct), 60.0f - 100.0f * 10.0f / 180.0f, 0.01);

    // The next press starts afresh.
    pointer.click ({}, leftButton);
    // Fails if the dragged state of the previous gesture outlives it, since this press does not
    // move at all.
    EXPECT_EQ (taps, 3);
}

TEST_F (KnobTest, OnlyAPlainSingleLeftClickTaps)
{
    auto& depth = make ("Depth");
    int taps = 0;
    depth.slider.onTap = [&] { ++taps; };
    Pointer pointer (depth.slider);

    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        int clicks;
    };
    // The click count alone tells the last case from a plain click. On Windows and Linux the
    // command modifier is the same flag as ctrl, so that case is distinct only on a Mac.
    const Case cases[] = {
        { "right click", juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1 },
        { "middle click", juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier), 1 },
        { "shift click", leftButton.withFlags (juce::ModifierKeys::shiftModifier), 1 },
        { "ctrl click", leftButton.withFlags (juce::ModifierKeys::ctrlModifier), 1 },
        { "alt click", leftButton.withFlags (juce::ModifierKeys::altModifier), 1 },
        { "command click", leftButton.withFlags (juce::ModifierKeys::commandModifier), 1 },
        { "second click of a double click", leftButton, 2 },
    };

    for (const auto& c : cases)
    {
        pointer.click ({}, c.mods, c.clicks);
        EXPECT_EQ (taps, 0) << c.what;
    }

    // Shows that the counter does work on this knob, without which the zeros above would prove
    // nothing.
    pointer.click ({}, leftButton);
    EXPECT_EQ (taps, 1) << "plain left click";
}

TEST_F (KnobTest, WithoutATapActionEveryPixelDrags)
{
    auto& attack = make ("Attack");
    Pointer pointer (attack.slider);
    set (ids::attackMs, 100.0f);

    pointer.click ({ 0.0f, -2.0f }, leftButton);
    // The same two pixels that count as a tap on a knob with a tap action move this one. Attack
    // spans 0.5 to 250 ms, so two pixels up add 249.5 x 2 / 180 = 2.77.
    EXPECT_NEAR (value (ids::attackMs), 100.0f + 249.5f * 2.0f / 180.0f, 0.01);
}

TEST_F (KnobTest, AltClickAndDoubleClickReturnToTheDefault)
{
    auto& length = make ("Length");
    Pointer pointer (length.slider);

    // Starts away from the default of 65, so that a click which does nothing is noticed.
    set (ids::lengthPct, 20.0f);
    pointer.click ({}, leftButton.withFlags (juce::ModifierKeys::altModifier));
    EXPECT_NEAR (value (ids::lengthPct), 65.0f, 1.0e-3);

    set (ids::lengthPct, 20.0f);
    // Called directly because Pointer::click sends only press, drag and release, even with a click
    // count of 2.
    length.slider.mouseDoubleClick (pointer.event (pointer.pressPoint, leftButton, 2));
    EXPECT_NEAR (value (ids::lengthPct), 65.0f, 1.0e-3);
}

TEST_F (KnobTest, TheMouseWheelLeavesTheValueAlone)
{
    auto& release = make ("Release");
    set (ids::releaseMs, 40.0f);
    Pointer pointer (release.slider);

    // The braces zero all fields, so the vertical movement set next is the only input.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    release.slider.mouseWheelMove (pointer.event (pointer.pressPoint, {}, 0), wheel);
    EXPECT_NEAR (value (ids::releaseMs), 40.0f, 1.0e-4);
}

TEST_F (KnobTest, SpaceReachesTheHostAndOtherKeysReachTheSlider)
{
    auto& depth = make ("Depth");
    depth.slider.onTap = [this] { processor.togglePulse(); };
    set (ids::depthPct, 50.0f);

    // Returning false leaves the key unconsumed, which lets it travel on past the slider. The
    // value check that follows shows that space did not act as a tap either, as a toggle would
    // have taken the depth from 50 to 0.
    EXPECT_FALSE (depth.slider.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_NEAR (value (ids::depthPct), 50.0f, 1.0e-4);

    EXPECT_TRUE (depth.slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_GT (value (ids::depthPct), 50.0f) << "arrow keys still step the value";
}

//==============================================================================
TEST_F (KnobTest, SetInactiveRecoloursTapKnobsOnceAndOnlyMarksTheOthers)
{
    const juce::Colour red (0xffec625c);

    auto& depth = make ("Depth");
    // An empty action is enough: having one at all is what makes setInactive recolour the knob. It
    // has to be set before the first call.
    depth.slider.onTap = [] {};
    // The pointer is reused throughout, so nothing in between may make the slider rebuild its box,
    // as a colour change on the slider itself would.
    auto* box = depth.valueBox();
    ASSERT_NE (box, nullptr);

    depth.setInactive (true);
    EXPECT_TRUE ((bool) depth.slider.getProperties()["inactive"]);
    EXPECT_EQ (depth.label.findColour (juce::Label::textColourId), red);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), red);

    // A second call with the same state does nothing at all.
    depth.label.setColour (juce::Label::textColourId, juce::Colours::green);
    box->setColour (juce::Label::textColourId, juce::Colours::green);
    depth.setInactive (true);
    // Green survives only if the repeated call returns early; otherwise the red would be back.
    EXPECT_EQ (depth.label.findColour (juce::Label::textColourId), juce::Colours::green);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colours::green);

    depth.setInactive (false);
    EXPECT_FALSE ((bool) depth.slider.getProperties()["inactive"]);
    EXPECT_EQ (depth.label.findColour (juce::Label::textColourId), juce::Colour (0xffb4c5ce));
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xffa6dcf7)) << "back to the value accent";

    // These two have no tap action, so only the property and the flag change. The label keeps no
    // colour of its own, and the value box stays at its usual accent.
    for (const char* name : { "Build", "Drive" })
    {
        auto& knob = make (name);
        knob.setInactive (true);
        EXPECT_TRUE ((bool) knob.slider.getProperties()["inactive"]) << name;
        EXPECT_TRUE (knob.isInactive()) << name;
        EXPECT_FALSE (knob.label.isColourSpecified (juce::Label::textColourId)) << name;
        ASSERT_NE (knob.valueBox(), nullptr);
        EXPECT_EQ (knob.valueBox()->findColour (juce::Label::textColourId), juce::Colour (0xffa6dcf7)) << name;
    }
}

//==============================================================================
TEST_F (KnobTest, BindRateSwitchesParameterSuffixDefaultAndKeepsEachModesValue)
{
    auto& rate = make ("Rate");
    // Both modes share this text, which replaces the one given to make.
    const juce::String tooltip = "Click Rate to switch Sync / Hz. Drag to set rate; double-click resets. "
                                 "Hz runs freely from 0.01 to 40 Hz. Each mode remembers its value.";

    rate.bindRate (processor, true);
    EXPECT_TRUE ((bool) rate.slider.getProperties()["hzMode"]);
    EXPECT_EQ (rate.slider.getTextValueSuffix(), " Hz");
    EXPECT_EQ (rate.slider.getDoubleClickReturnValue(), 2.0);
    EXPECT_EQ (rate.label.getText(), "RATE");
    EXPECT_EQ (rate.slider.getTooltip(), tooltip);
    EXPECT_EQ (rate.slider.getMaximum(), 40.0);

    // The synchronous notification writes the parameter before the call returns. 7.5 must land in
    // the Hz parameter alone.
    rate.slider.setValue (7.5, juce::sendNotificationSync);
    EXPECT_NEAR (value (ids::rateHz), 7.5f, 1.0e-3);
    EXPECT_EQ (value (ids::rateDial), 5.0f) << "Hz mode leaves the Sync rate alone";

    rate.bindRate (processor, false);
    EXPECT_FALSE ((bool) rate.slider.getProperties()["hzMode"]);
    // Sync mode has no suffix at all, unlike a newly built Rate knob, whose suffix is a single
    // space.
    EXPECT_EQ (rate.slider.getTextValueSuffix(), "");
    EXPECT_EQ (rate.slider.getDoubleClickReturnValue(), 5.0);
    EXPECT_EQ (rate.slider.getTooltip(), tooltip);
    // The slider has to reload 5 from the Sync parameter and not carry over the 7.5 it held in Hz
    // mode.
    EXPECT_EQ (rate.slider.getValue(), 5.0);
    EXPECT_EQ (shown (rate), "1/8");

    rate.slider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (value (ids::rateDial), 2.0f);
    EXPECT_NEAR (value (ids::rateHz), 7.5f, 1.0e-3) << "Sync mode leaves the Hz rate alone";

    rate.bindRate (processor, true);
    EXPECT_NEAR (rate.slider.getValue(), 7.5, 1.0e-3);
    EXPECT_EQ (shown (rate), "7.50 Hz");

    // The double-click value belongs to the mode shown.
    Pointer pointer (rate.slider);
    // Both parameters end at 2 here for different reasons: the Hz one returns to its default,
    // while the Sync one keeps the 2 set earlier. A reset of the wrong parameter would show as 5.
    rate.slider.mouseDoubleClick (pointer.event (pointer.pressPoint, leftButton, 2));
    EXPECT_NEAR (value (ids::rateHz), 2.0f, 1.0e-3);
    EXPECT_EQ (value (ids::rateDial), 2.0f);

    rate.bindRate (processor, false);
    rate.slider.mouseDoubleClick (pointer.event (pointer.pressPoint, leftButton, 2));
    EXPECT_EQ (value (ids::rateDial), 5.0f);
}

TEST_F (KnobTest, RateTapCanRebindFromInsideTheClick)
{
    auto& rate = make ("Rate");
    rate.bindRate (processor, false);
    // The action replaces the slider's binding while the slider is still handling the click, so
    // the rest of that handling must cope with the new one. The mode parameter is set before
    // rebinding, so processor and knob agree when the action ends.
    rate.slider.onTap = [&] {
        const bool hz = ! processor.parameters().rateModeHz;
        set (ids::rateMode, hz ? 1.0f : 0.0f);
        rate.bindRate (processor, hz);
    };

    Pointer pointer (rate.slider);
    // The centre of the wider Rate knob across its 204 pixels.
    pointer.pressPoint = { 102.0f, 100.0f };
    pointer.click ({ 1.0f, 1.0f }, leftButton);
    EXPECT_TRUE (processor.parameters().rateModeHz);
    EXPECT_TRUE ((bool) rate.slider.getProperties()["hzMode"]);
    EXPECT_EQ (shown (rate), "2.00 Hz");
    // Neither the one pixel of movement nor the switch may write to the Sync parameter.
    EXPECT_EQ (value (ids::rateDial), 5.0f);

    // The action must still be in place after the rebinding it did itself, and now has to switch
    // the other way.
    pointer.click ({}, leftButton);
    EXPECT_FALSE (processor.parameters().rateModeHz);
    EXPECT_EQ (shown (rate), "1/8");
}

//==============================================================================
TEST_F (KnobTest, ConstructionNamesAndDescribesTheSlider)
{
    auto& attack = make ("Attack", "Rise time of each pulse.");

    EXPECT_EQ (attack.label.getText(), "ATTACK");
    EXPECT_EQ (attack.slider.getName(), "Attack");
    EXPECT_EQ (attack.slider.getTitle(), "Attack");
    EXPECT_EQ (attack.slider.getDescription(), "Rise time of each pulse.");
    EXPECT_EQ (attack.slider.getTooltip(), "Rise time of each pulse.");
    // The suffix is a space followed by the unit.
    EXPECT_EQ (attack.slider.getTextValueSuffix(), " ms");
    EXPECT_EQ (attack.slider.getDoubleClickReturnValue(), 5.0);
    EXPECT_TRUE (attack.slider.getWantsKeyboardFocus());
    EXPECT_FALSE (attack.slider.isScrollWheelEnabled());
    EXPECT_TRUE (attack.slider.getVelocityModeIsSwappable());
    EXPECT_EQ (attack.slider.getVelocitySensitivity(), 0.35);

    const auto rotary = attack.slider.getRotaryParameters();
    // Angles run clockwise from the top, so the dial sweeps 1.5 pi, or 270 degrees, from lower
    // left over the top to lower right.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
    EXPECT_TRUE (rotary.stopAtEnd);

    // The caption lies below the slider in the child order.
    EXPECT_LT (attack.getIndexOfChildComponent (&attack.label), attack.getIndexOfChildComponent (&attack.slider));
    EXPECT_EQ (make ("Rate").slider.getTextValueSuffix(), " ") << "no unit leaves a single space";
}

TEST_F (KnobTest, LayoutPlacesCaptionAndValueBoxPerKind)
{
    // clang-format off
    struct Case { const char* knob; int sliderY, captionY; bool captionVisible; int valueY; float valueFontSize; };
    // Three layouts besides Rate: standard knobs have the caption below the dial, Build and Drive
    // have it above, and Output hides it, though it still gets bounds.
    const Case cases[] = {
        { "Rate", 0, 218, true, 188, 20.0f },    { "Attack", 0, 117, true, 154, 14.0f },
        { "Depth", 0, 117, true, 154, 14.0f },   { "Build", 24, 7, true, 107, 14.0f },
        { "Drive", 24, 7, true, 107, 14.0f },    { "Output", 0, 113, false, 93, 14.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto& knob = make (c.knob);
        const int W = knob.getWidth(), H = knob.getHeight();

        // The slider fills everything from sliderY down. For Build and Drive that is where the
        // caption ends, 7 + 17 = 24; for the others the slider also covers the caption area.
        EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, c.sliderY, W, H - c.sliderY)) << c.knob;
        EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, c.captionY, W, 17)) << c.knob;
        EXPECT_EQ (knob.label.isVisible(), c.captionVisible) << c.knob;
        // Compared with what the style returns for the size, not with the bare number, so the
        // check holds however the style scales its fonts.
        EXPECT_FLOAT_EQ (knob.label.getFont().getHeight(), style.font (10.5f).getHeight()) << c.knob;

        auto* box = knob.valueBox();
        ASSERT_NE (box, nullptr) << c.knob;
        // The box is a child of the slider, so its position counts from the slider's top: for
        // Build, 107 is 24 + 107 = 131 within the knob.
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (0, c.valueY, W, 22)) << c.knob;
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), style.font (c.valueFontSize).getHeight()) << c.knob;
    }
}

TEST_F (KnobTest, ResizedRestoresAValueBoxTheFrameworkRebuilt)
{
    auto& depth = make ("Depth");

    // A colour change makes the framework build a fresh box at its own place.
    depth.slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::red);
    // Fetched after the colour change, since a pointer taken before it would refer to the box that
    // was replaced.
    auto* rebuilt = depth.valueBox();
    ASSERT_NE (rebuilt, nullptr);
    // Makes sure the new box really is out of place; otherwise the check after resized would pass
    // without it doing anything.
    EXPECT_NE (rebuilt->getY(), 154);

    // Called directly because the size is unchanged, and setting the same bounds again would not
    // trigger a layout.
    depth.resized();
    EXPECT_EQ (rebuilt->getBounds(), juce::Rectangle<int> (0, 154, depth.getWidth(), 22));
    EXPECT_FLOAT_EQ (rebuilt->getFont().getHeight(), style.font (14.0f).getHeight());
}

TEST_F (KnobTest, StandardKnobsDrawARuleUnderTheCaption)
{
    for (const char* name : { "Length", "Build", "Output" })
    {
        auto& knob = make (name);
        // The image starts fully transparent, so alpha above 0 means that something was drawn
        // there.
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        {
            // The inner scope ends the drawing context before the pixels are read. Calling paint
            // directly draws the knob alone, without its slider and label.
            juce::Graphics g (image);
            knob.paint (g);
        }

        const float middle = (float) knob.getWidth() * 0.5f;
        const bool standard = juce::String (name) == "Length";
        // Row 145 lies between the caption, which ends at 134, and the value box, which starts at
        // 154.
        const auto onRule = image.getPixelAt ((int) middle, 145);
        EXPECT_EQ (onRule.getAlpha() > 0, standard) << name;

        if (standard)
        {
            // The image stores colours multiplied by their alpha, so reading them back at 0.65
            // loses a little to rounding; hence the tolerance of 2.
            EXPECT_NEAR (onRule.getRed(), 0x66, 2) << name;
            EXPECT_NEAR (onRule.getGreen(), 0x75, 2) << name;
            EXPECT_NEAR (onRule.getBlue(), 0x80, 2) << name;
            EXPECT_NEAR (onRule.getFloatAlpha(), 0.65f, 0.01f) << name;
            EXPECT_EQ (image.getPixelAt ((int) middle, 144).getAlpha(), 0) << "one pixel high";
            EXPECT_EQ (image.getPixelAt ((int) middle + 18, 145).getAlpha(), 0) << "34 pixels long";
            // With the middle at 62, the 34 pixels run from 45 to 78: 62 + 16 = 78 is the last one
            // drawn, and 62 + 18 = 80 is clear of the end.
            EXPECT_GT (image.getPixelAt ((int) middle + 16, 145).getAlpha(), 0);
        }
    }
}

TEST_F (KnobTest, EachKnobTellsItsSliderWhatKindItIs)
{
    // clang-format off
    struct Case { const char* knob; ui::KnobKind kind; };
    // Covers all eight knobs of the table, so a new row there needs a case here too.
    const Case cases[] = {
        { "Rate", ui::KnobKind::rate },         { "Attack", ui::KnobKind::standard },
        { "Release", ui::KnobKind::standard },  { "Length", ui::KnobKind::standard },
        { "Depth", ui::KnobKind::standard },    { "Build", ui::KnobKind::build },
        { "Drive", ui::KnobKind::drive },       { "Output", ui::KnobKind::output },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto& knob = make (c.knob);

        // Renamed, the slider still says what it is.
        knob.slider.setName ("Renamed");
        EXPECT_EQ (ui::knobKindOf (knob.slider), c.kind) << c.knob;
    }
}
