// The editor's refresh tick: the status line in every transport state, and
// what follows the parameters once a tick has seen them change.
#include "helpers/EditorFixture.h"
#include "helpers/Pixels.h"

namespace
{
const juce::Colour red { 0xffec625c };
// The normal colour of the Depth value; red replaces it while Depth is at 0.
const juce::Colour accent { 0xffa6dcf7 };

// The framework keeps a component's alpha in eight bits.
constexpr float alphaStep = 1.0f / 255.0f;

struct EditorRefresh : EditorFixture
{
    // Writes the transport straight into the processor, as no host is running. As the cases below
    // use them, 0 is no host timing, 1 stopped, 2 playing with timing and 3 playing without it.
    // The default tempo equals the one the editor starts with, so a change of state alone does not
    // count as a tempo change, which would cause a full refresh.
    void transport (int state, double bpm = 120.0)
    {
        processor.transportState.store (state);
        processor.lastKnownBpm.store (bpm);
    }

    // A property that was never set reads as false here, so a false result covers both "off" and
    // "not set yet".
    bool property (const char* sliderTitle, const char* name)
    {
        return static_cast<bool> (slider (sliderTitle).getProperties()[name]);
    }
};
}

// The line is decided in a fixed order: Bypass wins over everything, then Hz mode silences the
// line, and only in Sync does the transport matter.
TEST_F (EditorRefresh, StatusLineFollowsBypassModeAndTransport)
{
    struct Case
    {
        const char* name;
        bool bypass, hz, runWhileStopped;
        int transport;
        double bpm;
        const char* expected;
    };

    // The tempo is shown with one decimal, so 97.26 reads as 97.3. Running while stopped helps in
    // states 0 and 1 only: in state 3 the transport is playing, so the line asks for host timing
    // whatever that switch says. An empty text means there is nothing to report.
    const Case cases[] = {
        { "no host timing yet, running while stopped", false, false, true, 0, 120.0,
          "Sync running at 120.0 BPM (transport stopped)." },
        { "stopped, running while stopped, last tempo 97.26", false, false, true, 1, 97.26,
          "Sync running at 97.3 BPM (transport stopped)." },
        { "stopped with a position", false, false, false, 1, 120.0, "Sync is stopped. Start playback or choose Hz." },
        { "no host timing, not running while stopped", false, false, false, 0, 120.0,
          "Sync needs host timing. Choose Hz to run freely." },
        { "playing without timing, running while stopped", false, false, true, 3, 120.0,
          "Sync needs host timing. Choose Hz to run freely." },
        { "playing without timing", false, false, false, 3, 120.0, "Sync needs host timing. Choose Hz to run freely." },
        { "running in sync", false, false, true, 2, 128.0, "" },
        { "Hz while stopped", false, true, false, 1, 120.0, "" },
        { "Hz without timing", false, true, true, 0, 120.0, "" },
        { "bypassed while running in sync", true, false, true, 2, 120.0, "Bypassed. Turn off Bypass to enable processing." },
        { "bypassed in Hz", true, true, false, 0, 120.0, "Bypassed. Turn off Bypass to enable processing." },
        { "bypassed while stopped", true, false, false, 1, 120.0, "Bypassed. Turn off Bypass to enable processing." },
    };

    for (const auto& c : cases)
    {
        // Every input is written for every case, so no case depends on what the one before it left
        // behind.
        set (ids::bypass, c.bypass ? 1.0f : 0.0f);
        set (ids::rateMode, c.hz ? 1.0f : 0.0f);
        set (ids::runWhileStopped, c.runWhileStopped ? 1.0f : 0.0f);
        transport (c.transport, c.bpm);
        tick();

        EXPECT_EQ (status(), juce::String (c.expected)) << c.name;
        // The colour is the same in all states, warnings and the empty line included.
        EXPECT_EQ (label (titled ("Processing status")).findColour (juce::Label::textColourId), juce::Colour (0xffb4c5ce))
            << c.name;
    }
}

TEST_F (EditorRefresh, StatusLineIsWrittenEvenOnIdleTicks)
{
    // Settles the editor, so that the count below starts from an idle state.
    tick();
    const int refreshes = editor->fullRefreshCount();

    // The transport is not a parameter: only the status line may follow it.
    transport (1);
    // With this switch on, a stopped transport would read as "Sync running". Being a parameter, it
    // also accounts for the one full refresh expected at the end.
    set (ids::runWhileStopped, 0.0f);
    tick();
    EXPECT_EQ (status(), "Sync is stopped. Start playback or choose Hz.");

    // Only the transport changes this time, so the tick rewrites the text without a full refresh.
    transport (2);
    tick();
    EXPECT_EQ (status(), "");
    EXPECT_EQ (editor->fullRefreshCount(), refreshes + 1); // only the run_while_stopped change
}

TEST_F (EditorRefresh, ConstructionEndsWithOneFullRefreshAndIdleTicksStayIdle)
{
    // Read before this test has ticked at all, so the refresh counted here comes from opening the
    // editor. The two ticks below find nothing new and must not add to it.
    EXPECT_EQ (editor->fullRefreshCount(), 1);
    tick();
    tick();
    EXPECT_EQ (editor->fullRefreshCount(), 1);
}

TEST_F (EditorRefresh, EachKindOfChangeCausesExactlyOneFullRefresh)
{
    struct Case
    {
        const char* name;
        // Takes the fixture as an argument, so that the lambdas in the table need no captures and
        // can still reach the processor and set().
        std::function<void (EditorRefresh&)> change;
    };
    // The first four are values the processor keeps outside its parameters, so the tick has to
    // watch them separately. Each entry must move its value away from what the editor last saw,
    // since storing an equal value would cause no refresh.
    const Case cases[] = {
        { "tempo 120 -> 121", [] (EditorRefresh& f) { f.processor.lastKnownBpm.store (121.0); } },
        { "numerator 4 -> 3", [] (EditorRefresh& f) { f.processor.lastTimeSigNumerator.store (3); } },
        { "denominator 4 -> 8", [] (EditorRefresh& f) { f.processor.lastTimeSigDenominator.store (8); } },
        { "independentPan off", [] (EditorRefresh& f) { f.processor.independentPan.store (false); } },
        { "a parameter (attack)", [] (EditorRefresh& f) { f.set (ids::attackMs, 20.0f); } },
        { "the last watched parameter", [] (EditorRefresh& f) { f.set (ids::runWhileStopped, 0.0f); } },
    };

    for (const auto& c : cases)
    {
        // Takes in whatever is still pending, so that the count covers only the change of this
        // case. Changes from earlier cases stay in place.
        tick();
        const int before = editor->fullRefreshCount();
        c.change (*this);
        tick();
        EXPECT_EQ (editor->fullRefreshCount(), before + 1) << c.name;
        // A second tick shows that the first one recorded the new value as seen; otherwise the
        // editor would refresh at every tick.
        tick();
        EXPECT_EQ (editor->fullRefreshCount(), before + 1) << c.name << ": the next tick should be idle";
    }
}

TEST_F (EditorRefresh, HzModeRebindsRateAndFadesSnapAndTiming)
{
    // These references are kept through both mode changes: the same knob is bound to another
    // parameter, not replaced by a new one.
    auto& rate = slider ("Rate");
    auto& snap = button ("Snap rate changes");
    auto& timing = button ("Timing modifier");

    EXPECT_FALSE (property ("Rate", "hzMode"));
    EXPECT_TRUE (snap.isEnabled());
    EXPECT_NEAR (timing.getAlpha(), 1.0f, alphaStep);

    automate (ids::rateMode, 1.0f);
    EXPECT_TRUE (property ("Rate", "hzMode"));
    // The text comes from rate_hz with two decimals, so the knob's value and its formatting have
    // both been switched, not just the flag.
    EXPECT_EQ (rate.getTextFromValue (rate.getValue()), "2.00 Hz");
    EXPECT_FALSE (snap.isEnabled());
    EXPECT_FALSE (timing.isEnabled());
    // The tolerance is needed because 0.35 * 255 = 89.25 is stored as a whole number; 89 / 255
    // reads back as about 0.349.
    EXPECT_NEAR (snap.getAlpha(), 0.35f, alphaStep);
    EXPECT_NEAR (timing.getAlpha(), 0.35f, alphaStep);
    // The two segments are checked as a pair, because exactly one of them may be lit.
    EXPECT_TRUE (button ("Hz rate mode").getToggleState());
    EXPECT_FALSE (button ("Sync rate mode").getToggleState());

    // The knob now drives rate_hz and leaves rate_dial alone (at "1/8", 5;
    // 7 would be "1/32").
    rate.setValue (7.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value (ids::rateHz), 7.0f);
    // Were the knob still bound to the dial as well, this would have become 7.
    EXPECT_FLOAT_EQ (value (ids::rateDial), 5.0f);

    automate (ids::rateMode, 0.0f);
    EXPECT_FALSE (property ("Rate", "hzMode"));
    // Back in Sync the knob shows the dial position it had before, untouched by the move made in
    // Hz mode.
    EXPECT_EQ (rate.getTextFromValue (rate.getValue()), "1/8");
    EXPECT_TRUE (snap.isEnabled());
    EXPECT_TRUE (timing.isEnabled());
    EXPECT_NEAR (snap.getAlpha(), 1.0f, alphaStep);
    EXPECT_TRUE (button ("Sync rate mode").getToggleState());
}

TEST_F (EditorRefresh, BuildOffDimsTheSection)
{
    // Called for off, on and off again, so that both the dimming and its removal are seen. The
    // state text tells the calls apart in a failure message.
    auto check = [this] (bool on) {
        const juce::String state = on ? "Build on" : "Build off";
        EXPECT_EQ (button ("Build enabled").getButtonText(), on ? "ON" : "OFF") << state;
        EXPECT_EQ (button ("Build enabled").getToggleState(), on) << state;
        // The two knobs are marked through a property, while the three buttons below are disabled
        // and made translucent.
        EXPECT_EQ (property ("Build", "inactive"), ! on) << state;
        EXPECT_EQ (property ("Drive", "inactive"), ! on) << state;

        for (const char* title : { "Filter selector", "Character selector", "Build and Drive linked" })
        {
            EXPECT_EQ (titled (title).isEnabled(), on) << state << ": " << title;
            EXPECT_NEAR (titled (title).getAlpha(), on ? 1.0f : 0.4f, alphaStep) << state << ": " << title;
        }

        // The rest of the window is unaffected.
        EXPECT_FALSE (property ("Attack", "inactive")) << state;
        EXPECT_TRUE (titled ("Pan stereo mode").isEnabled()) << state;
    };

    // Nothing has been changed yet, so this checks the state in which the editor opens, with Build
    // off.
    check (false);
    automate (ids::buildEnabled, 1.0f);
    check (true);
    automate (ids::buildEnabled, 0.0f);
    check (false);
}

TEST_F (EditorRefresh, DepthAtZeroShowsThePulseOff)
{
    auto& depth = slider ("Depth");
    EXPECT_FALSE (property ("Depth", "pulseOff"));
    // The starting colour is checked so that the change to red below is known to be a change.
    EXPECT_EQ (depth.findColour (juce::Slider::textBoxTextColourId), accent);

    automate (ids::depthPct, 0.0f);
    EXPECT_TRUE (property ("Depth", "pulseOff"));
    EXPECT_TRUE (property ("Depth", "inactive"));
    EXPECT_EQ (depth.findColour (juce::Slider::textBoxTextColourId), red);
    ASSERT_NE (valueBox (depth), nullptr);
    // The slider's colour and that of the label inside it are held separately, and it is the label
    // that draws the text, so both have to follow.
    EXPECT_EQ (valueBox (depth)->findColour (juce::Label::textColourId), red);

    // Just above zero the pulse is on again.
    automate (ids::depthPct, 0.5f);
    EXPECT_FALSE (property ("Depth", "pulseOff"));
    EXPECT_FALSE (property ("Depth", "inactive"));
    EXPECT_EQ (depth.findColour (juce::Slider::textBoxTextColourId), accent);
}

TEST_F (EditorRefresh, DepthValueReadsInTheAccentWhateverDepthWasBefore)
{
    // A third text colour, which must not turn up in the Depth value at any step.
    const juce::Colour bright { 0xfff0f6ff };

    // The value box as the window draws it, enlarged so that the inside of
    // each stroke is pure text colour: how many pixels carry each colour.
    auto countDrawn = [this] (juce::Colour colour) {
        auto* box = valueBox (slider ("Depth"));
        // ASSERT macros return without a value and cannot be used in a lambda that returns a
        // count, hence the EXPECT followed by an explicit return.
        EXPECT_NE (box, nullptr);
        if (box == nullptr)
            return 0;

        // The snapshot is taken from the whole editor and cut to the box, so it shows the text
        // together with whatever is painted around it. The box's bounds must therefore be
        // converted to the editor's coordinates first.
        const auto area = editor->getLocalArea (box, box->getLocalBounds());
        const auto image = editor->createComponentSnapshot (area, true, 4.0f);
        int count = 0;
        // Counts pixels within a small tolerance of the colour. The blended edges of the letters
        // mostly fall outside it and belong to neither colour.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += testing_pixels::near (image.getPixelAt (x, y), colour, 6) ? 1 : 0;
        return count;
    };

    struct Step
    {
        const char* name;
        float depth; // negative: the editor as it opens
        juce::Colour expected;
    };

    // The order is the point of the test: each step starts from the colour the previous one left,
    // so accent is checked on a fresh editor and twice after red.
    const Step steps[] = {
        { "a fresh editor", -1.0f, accent },
        { "Depth at 0", 0.0f, red },
        { "Depth back at 50", 50.0f, accent },
        { "Depth at 0 again", 0.0f, red },
        { "Depth back at 100", 100.0f, accent },
    };

    for (const auto& step : steps)
    {
        // The first step has a negative depth and is skipped here, leaving the editor as it
        // opened.
        if (step.depth >= 0.0f)
            automate (ids::depthPct, step.depth);

        // More than a few stray pixels are required, so an empty or hidden value box cannot pass.
        EXPECT_GT (countDrawn (step.expected), 20) << step.name << ": too little text in " << testing_pixels::describe (step.expected);

        // The other two colours must be missing entirely, which catches text that was only partly
        // recoloured or drawn twice.
        for (const auto other : { accent, red, bright })
        {
            if (other == step.expected)
                continue;

            EXPECT_EQ (countDrawn (other), 0) << step.name << ": text in " << testing_pixels::describe (other);
        }
    }
}

TEST_F (EditorRefresh, DriveShowsTheAmountActuallyApplied)
{
    auto& drive = slider ("Drive");
    // These two are only set; the refresh made by automate below then sees all the values
    // together.
    set (ids::drivePct, 80.0f);
    set (ids::buildPct, 50.0f);
    automate (ids::driveLink, 1.0f);

    // Linked, the applied amount is less than proportional to Build: 80 * 0.5 * 0.5 = 20, where a
    // straight proportion would give 40.
    EXPECT_DOUBLE_EQ (static_cast<double> (drive.getProperties()["appliedDrive"]), 20.0);
    ASSERT_NE (valueBox (drive), nullptr);
    // The box shows the applied amount and not the knob's own setting, which is still 80.
    EXPECT_EQ (valueBox (drive)->getText(), "20 %");
    EXPECT_EQ (drive.getTooltip(), "Linked: dial follows applied Drive as Build rises. Drag sets the maximum at full Build.");

    automate (ids::driveLink, 0.0f);
    // Unlinked, Build at 50 no longer has a say and the full 80 applies.
    EXPECT_DOUBLE_EQ (static_cast<double> (drive.getProperties()["appliedDrive"]), 80.0);
    EXPECT_EQ (valueBox (drive)->getText(), "80 %");
    EXPECT_EQ (drive.getTooltip(), "Independent Drive amount.");
}

TEST_F (EditorRefresh, LinkButtonFollowsDriveLink)
{
    auto& link = button ("Build and Drive linked");
    // The link is on when the editor opens, so the first change below has to switch it off.
    EXPECT_TRUE (link.getToggleState());

    automate (ids::driveLink, 0.0f);
    EXPECT_FALSE (link.getToggleState());
    // The icon is kept as path text in a property, so comparing the text tells which of the two
    // icons the button has been given.
    EXPECT_EQ (link.getProperties()["icon"].toString(),
               "M8 16l-1 1a4 4 0 0 1-6-6l4-4M16 8l1-1a4 4 0 0 1 6 6l-4 4M8 5l-2-2M16 19l2 2");
    EXPECT_EQ (link.getTooltip(), "Unlinked: Drive stays at the knob setting. Click to make it follow Build.");

    automate (ids::driveLink, 1.0f);
    EXPECT_TRUE (link.getToggleState());
    EXPECT_EQ (link.getProperties()["icon"].toString(),
               "M9 15l6-6M8 16l-1 1a4 4 0 0 1-6-6l4-4a4 4 0 0 1 6 0M16 8l1-1a4 4 0 0 1 6 6l-4 4a4 4 0 0 1-6 0");
    EXPECT_EQ (link.getTooltip(), "Linked: Build ramps Drive from zero to the knob setting. Click to hold Drive steady.");
}

TEST_F (EditorRefresh, SelectorAndTimingTextsFollowTheirParameters)
{
    // clang-format off
    struct Case { float filter, harmonic; const char* text; };
    // The harmonic flag counts only with filter type 2. The last two rows leave it on with types 0
    // and 1, where the name must stay that of the plain filter.
    const Case filters[] = { { 0, 0, "Low Pass" }, { 1, 0, "High Pass" }, { 2, 0, "Peak" },
                             { 2, 1, "Harmonic" }, { 0, 1, "Low Pass" }, { 1, 1, "High Pass" } };
    // clang-format on

    for (const auto& c : filters)
    {
        // Set without a refresh of its own; automate then shows both values at once, so no mixed
        // state is checked.
        set (ids::filterType, c.filter);
        automate (ids::harmonicMode, c.harmonic);
        EXPECT_EQ (button ("Filter selector").getButtonText(), c.text) << c.filter << " harmonic " << c.harmonic;
    }

    const char* characters[] = { "Warm", "Grit", "Heavy" };
    const char* timings[] = { "Straight", "Dotted", "Triplet" };

    // Runs downwards, so the first step already moves both parameters to the far end of their
    // lists. The value is used directly as the index of the text.
    for (int i = 2; i >= 0; --i)
    {
        automate (ids::driveCharacter, (float) i);
        EXPECT_EQ (button ("Character selector").getButtonText(), characters[i]);
        automate (ids::timing, (float) i);
        EXPECT_EQ (button ("Timing modifier").getButtonText(), timings[i]);
    }

    automate (ids::snapRate, 1.0f);
    EXPECT_TRUE (button ("Snap rate changes").getToggleState());
    // The caption stays the same in both states; only the toggle state tells them apart.
    EXPECT_EQ (button ("Snap rate changes").getButtonText(), "Snap");
    automate (ids::snapRate, 0.0f);
    EXPECT_FALSE (button ("Snap rate changes").getToggleState());
}

TEST_F (EditorRefresh, StereoModeSwitchesSegmentsAndPhaseTooltip)
{
    automate (ids::stereoMode, 1.0f);
    EXPECT_TRUE (button ("Pan stereo mode").getToggleState());
    EXPECT_FALSE (button ("Pulse stereo mode").getToggleState());
    // One knob serves both modes, so its tooltip has to change with the mode.
    EXPECT_EQ (slider ("Stereo phase").getTooltip(), "Pan width: 0 degrees centers Pan, 180 sweeps fully left and right.");

    automate (ids::stereoMode, 0.0f);
    EXPECT_FALSE (button ("Pan stereo mode").getToggleState());
    EXPECT_TRUE (button ("Pulse stereo mode").getToggleState());
    EXPECT_EQ (slider ("Stereo phase").getTooltip(), "Stereo phase: offset the right pulse envelope from the left.");
}

TEST_F (EditorRefresh, ANewEditorStartsFromNeverSeen)
{
    // Changes made while no editor was open show at once in the next one.
    editor.reset();
    // No editor exists at this point, so these changes reach only the processor and no tick sees
    // them.
    set (ids::buildEnabled, 1.0f);
    set (ids::filterType, 1.0f);
    set (ids::rateMode, 1.0f);
    open();

    // Checked without a tick after opening: the new editor must show the current values during its
    // construction, not treat them as already seen.
    EXPECT_EQ (button ("Build enabled").getButtonText(), "ON");
    EXPECT_EQ (button ("Filter selector").getButtonText(), "High Pass");
    EXPECT_TRUE (property ("Rate", "hzMode"));
    EXPECT_FALSE (button ("Snap rate changes").isEnabled());
}
