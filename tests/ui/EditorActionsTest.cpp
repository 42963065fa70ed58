// What the editor's buttons, taps and menus do to the parameters: each change
// one host gesture, the Pan rules, the menus' results.
#include "helpers/EditorFixture.h"
#include "helpers/GestureRecorder.h"

#include <vector>

namespace
{
// What the host hears about state that is not a parameter.
struct DisplayRecorder final : juce::AudioProcessorListener
{
    // Listening starts here and ends in the destructor, so a recorder declared after a test's
    // setup hears nothing of that setup. The processor must outlive the recorder.
    explicit DisplayRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~DisplayRecorder() override { processor.removeListener (this); }

    // Keeps a copy of each notification's details in order of arrival, so a test can check both
    // how many came and which flags each one carried.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        changes.push_back (details);
    }
    // Empty because the tests follow parameter changes through GestureRecorder; the base class
    // leaves this method pure, so it has to be defined.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    juce::AudioProcessor& processor;
    std::vector<ChangeDetails> changes;
};

struct EditorActions : EditorFixture
{
    // Turns readable ids into one index per id, in the order given, which is the form
    // isGestureSequence takes.
    std::vector<int> indices (std::initializer_list<const char*> parameterIds)
    {
        std::vector<int> result;
        for (auto* id : parameterIds)
            result.push_back (indexOf (id));
        return result;
    }
};
}

// A click on Pan sets the mode, and replaces the phase with 180 only if it was 0, since a width of
// zero would keep Pan centred.
TEST_F (EditorActions, PanSetsHalfCircleWidthOnlyFromZero)
{
    // Cleared first, so that the true read after the click can only come from the click. The
    // recorders are made afterwards and miss this store.
    processor.independentPan.store (false);
    DisplayRecorder display (processor);
    GestureRecorder gestures (processor);

    click (button ("Pan stereo mode"));
    EXPECT_FLOAT_EQ (value (ids::stereoMode), 1.0f);
    EXPECT_FLOAT_EQ (value (ids::stereoPhase), 180.0f);
    EXPECT_TRUE (processor.independentPan.load());
    EXPECT_TRUE (gestures.isGestureSequence (indices ({ ids::stereoMode, ids::stereoPhase })));

    // independentPan is not a parameter, so the host learns of it through a single notification
    // that carries the non-parameter flag and none of the other three. The count is asserted
    // because element 0 is read next.
    ASSERT_EQ (display.changes.size(), 1u);
    EXPECT_TRUE (display.changes[0].nonParameterStateChanged);
    EXPECT_FALSE (display.changes[0].latencyChanged);
    EXPECT_FALSE (display.changes[0].parameterInfoChanged);
    EXPECT_FALSE (display.changes[0].programChanged);

    // Again in Pan at 180: nothing moves.
    gestures.events.clear();
    click (button ("Pan stereo mode"));
    EXPECT_FLOAT_EQ (value (ids::stereoMode), 1.0f);
    EXPECT_FLOAT_EQ (value (ids::stereoPhase), 180.0f);
    // The mode is written as a gesture even though its value stays at 1; the phase, already 180,
    // gets no gesture at all.
    EXPECT_TRUE (gestures.isGestureSequence (indices ({ ids::stereoMode })));

    // From Pulse at 30 degrees only the mode changes.
    set (ids::stereoMode, 0.0f);
    // Any start other than 0 would do: 30 has to survive the click, where 0 above became 180.
    set (ids::stereoPhase, 30.0f);
    click (button ("Pan stereo mode"));
    EXPECT_FLOAT_EQ (value (ids::stereoMode), 1.0f);
    EXPECT_FLOAT_EQ (value (ids::stereoPhase), 30.0f);
}

TEST_F (EditorActions, PanActionReachesTheDisplayAtTheNextTick)
{
    // The tick takes in this change before the count is read, so it cannot be mistaken for an
    // effect of the click.
    processor.independentPan.store (false);
    tick();
    const int before = editor->fullRefreshCount();
    set (ids::stereoPhase, 90.0f);
    tick();

    click (button ("Pan stereo mode"));
    tick();
    // One refresh belongs to the tick after the phase change, the other to the tick after the
    // click. However much the click changed, it costs a single refresh.
    EXPECT_EQ (editor->fullRefreshCount(), before + 2);
    EXPECT_TRUE (button ("Pan stereo mode").getToggleState());
}

TEST_F (EditorActions, SegmentsAndTogglesSetTheirParametersAsOneGestureEach)
{
    struct Case
    {
        const char* title;
        const char* parameterId;
        float before, after;
        // Not the same as the value being 1: the Sync segment is lit when the rate mode is 0, and
        // Pulse when the stereo mode is 0.
        bool toggledAfter;
    };
    // The cases share one processor, so their order matters: the second returns the rate mode to
    // Sync, without which the Snap button would be disabled when its turn comes.
    const Case cases[] = {
        { "Hz rate mode", ids::rateMode, 0.0f, 1.0f, true },
        { "Sync rate mode", ids::rateMode, 1.0f, 0.0f, true },
        { "Pulse stereo mode", ids::stereoMode, 1.0f, 0.0f, true },
        { "Snap rate changes", ids::snapRate, 0.0f, 1.0f, true },
        { "Snap rate changes", ids::snapRate, 1.0f, 0.0f, false },
        { "Build and Drive linked", ids::driveLink, 1.0f, 0.0f, false },
        { "Build and Drive linked", ids::driveLink, 0.0f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        set (c.parameterId, c.before);
        // The link button is enabled only while Build is on, and the button learns of that at the
        // tick. Both must come before the click.
        set (ids::buildEnabled, 1.0f);
        tick();

        // Made after the setup, so that only the click's own gesture is recorded.
        GestureRecorder gestures (processor);
        click (button (c.title));
        EXPECT_FLOAT_EQ (value (c.parameterId), c.after) << c.title << " from " << c.before;
        EXPECT_TRUE (gestures.isGestureSequence (indices ({ c.parameterId }))) << c.title;

        // The button's own state follows only through the refresh.
        tick();
        EXPECT_EQ (button (c.title).getToggleState(), c.toggledAfter) << c.title;
    }
}

TEST_F (EditorActions, SyncAndHzSegmentsDoNotToggleThemselves)
{
    auto& hz = button ("Hz rate mode");
    click (hz);
    // The click has already written the parameter, but the segment lights up only when the refresh
    // reads it back.
    EXPECT_FALSE (hz.getToggleState());
    tick();
    EXPECT_TRUE (hz.getToggleState());
}

TEST_F (EditorActions, TappingRateSwitchesModeAndRebindsAtOnce)
{
    // onTap belongs to TapSlider, so the slider found by its title has to be cast before its
    // handler can be called.
    auto* rate = dynamic_cast<ui::TapSlider*> (&slider ("Rate"));
    ASSERT_NE (rate, nullptr);
    ASSERT_TRUE (rate->onTap != nullptr);

    rate->onTap();
    EXPECT_FLOAT_EQ (value (ids::rateMode), 1.0f);
    // No tick has run since the tap, so the tap itself must have rebound the knob. The segment
    // buttons, by contrast, wait for the next tick.
    EXPECT_TRUE (static_cast<bool> (rate->getProperties()["hzMode"]));
    EXPECT_FALSE (button ("Snap rate changes").isEnabled());
    EXPECT_FALSE (button ("Timing modifier").isEnabled());

    // The same handler leads back, so it must choose its direction from the current mode.
    rate->onTap();
    EXPECT_FLOAT_EQ (value (ids::rateMode), 0.0f);
    EXPECT_FALSE (static_cast<bool> (rate->getProperties()["hzMode"]));
    EXPECT_TRUE (button ("Snap rate changes").isEnabled());
    EXPECT_TRUE (button ("Timing modifier").isEnabled());
}

TEST_F (EditorActions, TappingDepthTogglesThePulse)
{
    auto* depth = dynamic_cast<ui::TapSlider*> (&slider ("Depth"));
    ASSERT_NE (depth, nullptr);
    ASSERT_TRUE (depth->onTap != nullptr);
    // The second tap has to bring back exactly this value, which shows that the first one
    // remembered it before writing 0.
    set (ids::depthPct, 70.0f);

    depth->onTap();
    EXPECT_FLOAT_EQ (value (ids::depthPct), 0.0f);
    depth->onTap();
    EXPECT_FLOAT_EQ (value (ids::depthPct), 70.0f);

    // No other knob has a tap action.
    for (const char* name : { "Attack", "Release", "Length", "Output", "Build", "Drive" })
    {
        auto* s = dynamic_cast<ui::TapSlider*> (&slider (name));
        // These knobs are TapSliders as well; what sets them apart is only that their handler is
        // left empty.
        ASSERT_NE (s, nullptr) << name;
        EXPECT_TRUE (s->onTap == nullptr) << name;
    }
}

TEST_F (EditorActions, FilterMenuHarmonicIsPeakWithTheSeries)
{
    // Starts at High Pass, so that choosing Harmonic has to move the filter type as well as the
    // harmonic mode.
    set (ids::filterType, 1.0f);
    GestureRecorder gestures (processor);

    // Results 1 to 3 stand for the filter types 0 to 2. Result 4 has no type of its own: it is
    // type 2, Peak, with the harmonic mode on.
    editor->filterMenuChosen (4);
    EXPECT_FLOAT_EQ (value (ids::filterType), 2.0f);
    EXPECT_FLOAT_EQ (value (ids::harmonicMode), 1.0f);
    EXPECT_TRUE (gestures.isGestureSequence (indices ({ ids::filterType, ids::harmonicMode })));
    tick();
    EXPECT_EQ (button ("Filter selector").getButtonText(), "Harmonic");

    // The type is already 2, so the harmonic mode must be cleared, or the button would go on
    // reading "Harmonic".
    editor->filterMenuChosen (3);
    EXPECT_FLOAT_EQ (value (ids::filterType), 2.0f);
    EXPECT_FLOAT_EQ (value (ids::harmonicMode), 0.0f);
    tick();
    EXPECT_EQ (button ("Filter selector").getButtonText(), "Peak");

    editor->filterMenuChosen (1);
    EXPECT_FLOAT_EQ (value (ids::filterType), 0.0f);

    // Dismissed: nothing at all.
    gestures.events.clear();
    editor->filterMenuChosen (0);
    EXPECT_TRUE (gestures.events.empty());
    EXPECT_FLOAT_EQ (value (ids::filterType), 0.0f);
}

TEST_F (EditorActions, TimingMenuSetsTimingOrFlipsRunWhileStopped)
{
    // The result is the timing value plus one: 3 gives 2 and 2 gives 1.
    editor->timingMenuChosen (3);
    EXPECT_FLOAT_EQ (value (ids::timing), 2.0f);
    editor->timingMenuChosen (2);
    EXPECT_FLOAT_EQ (value (ids::timing), 1.0f);

    EXPECT_FLOAT_EQ (value (ids::runWhileStopped), 1.0f);
    // Result 10 lies outside the timing entries and flips run_while_stopped instead. The timing
    // chosen before must stay at 1.
    editor->timingMenuChosen (10);
    EXPECT_FLOAT_EQ (value (ids::runWhileStopped), 0.0f);
    EXPECT_FLOAT_EQ (value (ids::timing), 1.0f);
    editor->timingMenuChosen (10);
    EXPECT_FLOAT_EQ (value (ids::runWhileStopped), 1.0f);

    GestureRecorder gestures (processor);
    editor->timingMenuChosen (0);
    EXPECT_TRUE (gestures.events.empty());
}

TEST_F (EditorActions, CharacterMenuSetsTheCharacter)
{
    // Counts down so that the loop ends with the character at 0, the value the dismissed menu
    // below must leave alone.
    for (int result : { 3, 2, 1 })
    {
        editor->characterMenuChosen (result);
        EXPECT_FLOAT_EQ (value (ids::driveCharacter), (float) (result - 1)) << result;
    }

    editor->characterMenuChosen (0);
    EXPECT_FLOAT_EQ (value (ids::driveCharacter), 0.0f);
}

TEST_F (EditorActions, RandomizeShowsCustomAndRefreshesAtOnce)
{
    // Randomize must keep these three, so each gets a known value to compare afterwards. The tick
    // then absorbs the changes before the refreshes are counted.
    set (ids::outputDb, -6.0f);
    set (ids::bypass, 1.0f);
    set (ids::rateHz, 3.0f);
    tick();
    const int before = editor->fullRefreshCount();

    // A fixed seed makes draws from the shared generator the same in every run.
    juce::Random::getSystemRandom().setSeed (1234);
    click (button ("Randomize"));

    EXPECT_FLOAT_EQ (value (ids::outputDb), -6.0f);
    EXPECT_FLOAT_EQ (value (ids::bypass), 1.0f);
    EXPECT_FLOAT_EQ (value (ids::rateHz), 3.0f);
    // Read without a tick in between, so this one refresh was made by the click itself.
    EXPECT_EQ (editor->fullRefreshCount(), before + 1);

    auto* menu = dynamic_cast<juce::ComboBox*> (&titled ("Preset"));
    ASSERT_NE (menu, nullptr);
    // A ComboBox reports id 0 when no item is selected, so "Custom" is plain text and not an entry
    // of the list.
    EXPECT_EQ (menu->getSelectedId(), 0);
    EXPECT_EQ (menu->getText(), "Custom");

    // The refresh already shows the drawn values.
    const auto s = processor.parameters();
    // Compared with the parameters as they now are, so the check holds whichever values were
    // drawn.
    EXPECT_EQ (button ("Build enabled").getButtonText(), s.buildEnabled ? "ON" : "OFF");
    EXPECT_EQ (button ("Pan stereo mode").getToggleState(), s.stereoMode != 0);
}
