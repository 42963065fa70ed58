// The parameter set, the snapshot, the depth toggle and the randomizer.
#include "helpers/GestureRecorder.h"
#include "helpers/ProcessorFixture.h"

#include <map>

namespace
{

// Pins the processor's parameters down from the outside: ids, names, ranges, defaults and host
// order against a table, then how set values reach the engine snapshot, and finally what the depth
// toggle and the randomizer do to them. Each test gets a fixture of its own, so it starts from the
// defaults in the table. Values go in through the fixture's set() or straight into the processor,
// and come out through value(), parameters() or a GestureRecorder. The row order of the table is
// part of the check, because a row's index gives both the host position and the version hint.
struct Expected
{
    const char* id;
    const char* name;
    // Plain values, not normalised ones. A choice or switch ranges over its indices, so high is
    // choices - 1: rate_dial has 8 steps and ends at 7.
    float low, high, defaultValue;
    const char* label;
    int choices; // 0 for floats, 2 for switches
};

// clang-format off
const Expected table[] = {
    { "rate_dial",         "Rate",              0.0f,   7.0f,   5.0f,   "", 8 },
    { "timing",            "Timing",            0.0f,   2.0f,   0.0f,   "", 3 },
    { "snap_rate",         "Rate snap",         0.0f,   1.0f,   0.0f,   "", 2 },
    { "attack_ms",         "Attack",            0.5f,   250.0f, 5.0f,   "ms", 0 },
    { "release_ms",        "Release",           0.5f,   500.0f, 40.0f,  "ms", 0 },
    { "length_pct",        "Length",            5.0f,   100.0f, 65.0f,  "%", 0 },
    { "depth_pct",         "Depth",             0.0f,   100.0f, 100.0f, "%", 0 },
    { "stereo_mode",       "Stereo mode",       0.0f,   1.0f,   0.0f,   "", 2 },
    { "stereo_phase",      "Stereo phase",      0.0f,   180.0f, 0.0f,   "degrees", 0 },
    { "build_enabled",     "Build on",          0.0f,   1.0f,   0.0f,   "", 2 },
    { "build_pct",         "Build",             0.0f,   100.0f, 75.0f,  "%", 0 },
    { "filter_type",       "Filter type",       0.0f,   2.0f,   0.0f,   "", 3 },
    { "harmonic_mode",     "Harmonic mode",     0.0f,   1.0f,   0.0f,   "", 2 },
    { "drive_pct",         "Drive",             0.0f,   100.0f, 35.0f,  "%", 0 },
    { "drive_character",   "Drive character",   0.0f,   2.0f,   0.0f,   "", 3 },
    { "drive_link",        "Drive link",        0.0f,   1.0f,   1.0f,   "", 2 },
    { "output_db",         "Output",            -24.0f, 6.0f,   0.0f,   "dB", 0 },
    { "bypass",            "Bypass",            0.0f,   1.0f,   0.0f,   "", 2 },
    { "rate_mode",         "Rate mode",         0.0f,   1.0f,   0.0f,   "", 2 },
    { "rate_hz",           "Rate Hz",           0.01f,  40.0f,  2.0f,   "Hz", 0 },
    { "run_while_stopped", "Run while stopped", 0.0f,   1.0f,   1.0f,   "", 2 },
};
// clang-format on

using ParameterSet = ProcessorFixture;

// Compares each parameter with the row of the same index, so a parameter inserted in the middle
// shifts those behind it and fails their rows too.
TEST_F (ParameterSet, TwentyOneParametersInHostOrderWithTheirVersionHints)
{
    const auto& all = processor.getParameters();
    // Stops here on a different count, since the loop below indexes both lists up to 20.
    ASSERT_EQ (all.size(), 21);

    for (int i = 0; i < 21; ++i)
    {
        const auto& e = table[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (p, nullptr) << e.id;
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name) << e.id;
        // Hints count from 1 in host order: rate_dial has 1 and run_while_stopped, at index 20,
        // has 21.
        EXPECT_EQ (p->getVersionHint(), i + 1) << e.id;
        EXPECT_EQ (p->getLabel(), e.label) << e.id;
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, e.low) << e.id;
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, e.high) << e.id;
        // getDefaultValue() is normalised, so it goes back through the range before it can be
        // compared with the plain default.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue) << e.id;
        EXPECT_EQ (p->isDiscrete(), e.choices > 0) << e.id;
        if (e.choices > 0)
            EXPECT_EQ (p->getNumSteps(), e.choices) << e.id;
        else
            EXPECT_EQ (p->getNormalisableRange().interval, 0.0f) << e.id;
    }

    // Row 17 is "bypass"; the host must be given that very object, not a second parameter.
    EXPECT_EQ (processor.getBypassParameter(), all[17]);
}

// With an exponent of 1 / 0.35, half the travel gives 0.01 + 39.99 * 0.138, about 5.5 Hz of the 40
// Hz range.
TEST_F (ParameterSet, RateHzGivesTheLowerRatesMostOfTheTravel)
{
    auto& p = parameter ("rate_hz");
    for (const float position : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        EXPECT_NEAR (p.convertFrom0to1 (position), 0.01 + 39.99 * std::pow (position, 1.0 / 0.35), 1e-4)
            << "position " << position;
}

TEST_F (ParameterSet, NewInstanceSnapshot)
{
    const auto s = processor.parameters();
    // Dial 5, the default, stands for the pair 1 and 0, as the dial test below spells out.
    EXPECT_EQ (s.rate, 1);
    EXPECT_EQ (s.extraRate, 0);
    EXPECT_TRUE (s.driveLink);
    EXPECT_TRUE (s.runWhileStopped);
    EXPECT_DOUBLE_EQ (s.depthPct, 100.0);
    EXPECT_NEAR (s.rateHz, 2.0, 1e-6); // the skewed range round-trips in single precision
    EXPECT_DOUBLE_EQ (s.buildPct, 75.0);
    EXPECT_EQ (s.driveCharacter, 0);
    // These three flags have no row in the table; they are members of the processor that the
    // snapshot copies, and they start out on.
    EXPECT_TRUE (s.driveModel);
    EXPECT_TRUE (s.soundRevision);
    EXPECT_TRUE (s.independentPan);
    EXPECT_EQ (processor.rateIndex(), 5);
}

TEST_F (ParameterSet, RateDialMapsToTheEngineRatePair)
{
    // Indexed by dial, as { rate, extraRate }. Where extraRate is not 0, rate stays at 1: dial 7
    // gives { 1, 5 }, while dial 6 gives { 2, 0 }.
    const int expected[8][2] = { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 0, 0 }, { 1, 0 }, { 2, 0 }, { 1, 5 } };
    for (int dial = 0; dial < 8; ++dial)
    {
        set ("rate_dial", (float) dial);
        const auto s = processor.parameters();
        EXPECT_EQ (s.rate, expected[dial][0]) << "dial " << dial;
        EXPECT_EQ (s.extraRate, expected[dial][1]) << "dial " << dial;
        EXPECT_EQ (processor.rateIndex(), dial);
    }
}

// The values differ from the defaults, so a field left at its default would fail.
TEST_F (ParameterSet, SnapshotCarriesEngineUnitsAndFlags)
{
    set ("attack_ms", 12.5f);
    set ("stereo_phase", 90.0f);
    set ("output_db", -3.0f);
    set ("drive_character", 2.0f);
    set ("stereo_mode", 1.0f);
    set ("rate_mode", 1.0f);
    set ("rate_hz", 7.5f);
    processor.soundRevision = false;
    processor.independentPan = false;
    processor.driveModel = false;

    const auto s = processor.parameters();
    EXPECT_DOUBLE_EQ (s.attackMs, 12.5);
    EXPECT_DOUBLE_EQ (s.stereoPhaseDeg, 90.0);
    EXPECT_DOUBLE_EQ (s.outputDb, -3.0);
    EXPECT_EQ (s.driveCharacter, 2);
    EXPECT_EQ (s.stereoMode, 1);
    EXPECT_TRUE (s.rateModeHz);
    EXPECT_NEAR (s.rateHz, 7.5, 1e-4);
    EXPECT_FALSE (s.soundRevision);
    EXPECT_FALSE (s.independentPan);
    EXPECT_FALSE (s.driveModel);
}

TEST_F (ParameterSet, SwitchReadsOnFromHalfway)
{
    // The raw value of a switch set by a host can sit anywhere in 0...1.
    auto* raw = processor.parameterTree.getRawParameterValue ("build_enabled");
    // Storing to the raw value goes around the parameter's own conversion, which is how 0.49 can
    // arrive in the snapshot as it is. The threshold itself, 0.5, counts as on.
    raw->store (0.5f);
    EXPECT_TRUE (processor.parameters().buildEnabled);
    raw->store (0.49f);
    EXPECT_FALSE (processor.parameters().buildEnabled);
}

TEST_F (ParameterSet, DepthToggleRemembersTheLastActiveDepth)
{
    // clang-format off
    struct Step { const char* action; float value; float depthAfter; };
    // The steps run on one processor, each starting from the depth the step before left. A toggle
    // goes to 0 from an active depth and back to the remembered one from 0; a depth of 0 must
    // never replace the remembered 70. The value of a toggle step is not used.
    const std::vector<Step> steps = {
        { "toggle", 0.0f, 0.0f },      // from the default 100 %
        { "toggle", 0.0f, 100.0f },    // nothing else was active
        { "set",    70.0f, 70.0f },
        { "toggle", 0.0f, 0.0f },
        { "toggle", 0.0f, 70.0f },
        { "set",    0.0f, 0.0f },      // automation to 0 keeps 70 remembered
        { "toggle", 0.0f, 70.0f },
    };
    // clang-format on

    for (const auto& step : steps)
    {
        // Wrapped in a juce::String to compare the text; two const char* would compare addresses.
        if (juce::String (step.action) == "set")
            set ("depth_pct", step.value);
        else
            processor.togglePulse();

        EXPECT_NEAR (value ("depth_pct"), step.depthAfter, 1e-4) << step.action << " " << step.value;
    }
}

TEST_F (ParameterSet, DepthToggleIsOneHostGesture)
{
    // The recorder has to exist before the toggle, or it would miss the gesture.
    GestureRecorder recorder (processor);
    processor.togglePulse();
    EXPECT_TRUE (recorder.isGestureSequence ({ indexOf ("depth_pct") }));
}

TEST_F (ParameterSet, RandomizerDrawsSixteenParametersAsGestures)
{
    // The five parameters the randomizer must leave alone, each moved off its default so that a
    // reset to the default shows up as well as a random draw.
    set ("output_db", -7.0f);
    set ("bypass", 1.0f);
    set ("rate_mode", 1.0f);
    set ("rate_hz", 3.3f);
    set ("run_while_stopped", 0.0f);
    // Read back instead of reusing the literals: 3.3 Hz passes through the skewed range in single
    // precision, and the comparison at the end is exact.
    const float untouched[] = { value ("output_db"), value ("bypass"), value ("rate_mode"),
                                value ("rate_hz"), value ("run_while_stopped") };

    // Created after the calls to set(), so that their changes stay out of the recorded sequence.
    GestureRecorder recorder (processor);
    juce::Random random (1234);
    processor.randomizeSettings (random);

    // The order of the draws, not the host order: attack_ms, index 3, comes first and rate_dial,
    // index 0, last. With a seeded generator a different order would hand the same random numbers
    // to other parameters.
    std::vector<int> order;
    for (const char* id : { "attack_ms", "release_ms", "length_pct", "depth_pct", "build_enabled",
                            "build_pct", "drive_pct", "timing", "stereo_phase", "stereo_mode",
                            "filter_type", "drive_character", "drive_link", "harmonic_mode",
                            "snap_rate", "rate_dial" })
        order.push_back (indexOf (id));
    EXPECT_TRUE (recorder.isGestureSequence (order));

    const float after[] = { value ("output_db"), value ("bypass"), value ("rate_mode"),
                            value ("rate_hz"), value ("run_while_stopped") };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (after[i], untouched[i]) << i;
}

TEST_F (ParameterSet, RandomizerGivesEveryChoiceAndUniformFloats)
{
    // A fixed seed makes the counts the same on each run, so the tolerances below can't fail by
    // chance.
    juce::Random random (99);
    std::map<int, int> dialCounts, buildCounts;
    double attackSum = 0.0;
    const int draws = 4000;

    for (int n = 0; n < draws; ++n)
    {
        processor.randomizeSettings (random);
        const float dial = value ("rate_dial");
        const float build = value ("build_enabled");
        // Checked before the casts to int below, which would cut a fraction off and hide it.
        ASSERT_EQ (dial, std::round (dial));
        ASSERT_TRUE (build == 0.0f || build == 1.0f);
        ASSERT_GE (value ("timing"), 0.0f);
        ASSERT_LE (value ("timing"), 2.0f);
        ++dialCounts[(int) dial];
        ++buildCounts[(int) build];
        // Scales 0.5...250 ms to 0...1, so 125.25 ms adds 0.5 and the mean of a uniform draw comes
        // out near 0.5.
        attackSum += (value ("attack_ms") - 0.5) / 249.5;
    }

    // The loop below visits only the steps that were drawn; without this check a step that never
    // came up would pass unnoticed.
    ASSERT_EQ (dialCounts.size(), 8u);
    for (const auto& [index, count] : dialCounts)
        EXPECT_NEAR (count, draws / 8, draws / 8 * 0.2) << "rate step " << index;
    // 2000 of the 4000 draws should be on, give or take 200; for the dial above it is 500 per
    // step, give or take 100.
    EXPECT_NEAR (buildCounts[1], draws / 2, draws * 0.05);
    EXPECT_NEAR (attackSum / draws, 0.5, 0.03) << "uniform over the range";
}

TEST_F (ParameterSet, ProgramInterfaceHasOneDefaultProgram)
{
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Selecting a program that doesn't exist and renaming the one that does must both leave no
    // trace.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Mine");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (5), "Default");
}

} // namespace
