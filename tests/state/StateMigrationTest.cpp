/*
 * Restores small documents built in code and checks the parameters, flags, last active depth and
 * editor width that result. The table tests bend a helpers::Document of some version in a few
 * places, turn it into a block, load it into a fresh processor and read the raw values back. Loads
 * are host loads except in the last two tests, since a preset load leaves bypass and editor width
 * alone. The expected numbers are written out by hand, so a changed migration rule has to be
 * changed in these tables too.
 */
#include "helpers/ProcessorPicture.h"
#include "helpers/StateDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

using helpers::Document;
using helpers::pictureOf;
using helpers::rawValue;
using helpers::restore;
using helpers::setPlain;

// The value is in plain units, as rawValue returns it: a choice is its index, such as 6 for the
// dial's 1/16, and rateHz is in hertz.
struct Expected
{
    const char* id;
    float value;
};

struct MigrationCase
{
    const char* name;
    // Kept as a document and not as a finished block, so a failed restore can print its text.
    Document document;
    // Lists just the parameters the case is about; the others are not checked.
    std::vector<Expected> parameters;
    // Checked in every case, also where the document carries a value its version does not store.
    // The version 1 case sets driveModel and soundRevision to 1 and still expects both off.
    bool independentPan, soundRevision, driveModel;
};

// Each document carries what its version stores (see helpers::Document); a
// case adds or changes only what it is about.
TEST (StateMigration, EveryVersionGetsItsParametersAndFlags)
{
    // clang-format off
    const MigrationCase cases[] = {
        { "version 1: earlier defaults, both earlier revisions",
          Document (1).attr ("driveModel", "1").attr ("soundRevision", "1"),
          { { ids::rateDial, 5 }, { ids::timing, 0 }, { ids::stereoPhase, 0 }, { ids::stereoMode, 0 },
            { ids::filterType, 0 }, { ids::driveCharacter, 2 }, { ids::driveLink, 1 },
            { ids::harmonicMode, 0 }, { ids::snapRate, 0 }, { ids::rateMode, 0 }, { ids::rateHz, 2.0f },
            { ids::runWhileStopped, 0 }, { ids::attackMs, 12 }, { ids::outputDb, -3 } },
          false, false, false },

        { "version 2, rate 0: 1/4, reads no extra_rate, Heavy, link on, Straight, Pulse",
          Document (2).param ("rate", "0").param ("extra_rate", "3").param ("timing", "2")
                      .param ("stereo_mode", "1").param ("drive_character", "0").param ("drive_link", "0")
                      .param ("filter_type", "1").param ("stereo_phase", "45"),
          { { ids::rateDial, 4 }, { ids::driveCharacter, 2 }, { ids::driveLink, 1 }, { ids::timing, 0 },
            { ids::stereoMode, 0 }, { ids::filterType, 0 }, { ids::stereoPhase, 0 }, { ids::buildPct, 60 } },
          false, false, true },

        { "version 2 with driveModel 0",
          Document (2).attr ("driveModel", "0"),
          { { ids::rateDial, 5 } },
          false, false, false },

        { "version 3: current revision without reading soundRevision",
          Document (3).attr ("soundRevision", "0").param ("harmonic_mode", "1"),
          { { ids::timing, 1 }, { ids::driveLink, 0 }, { ids::driveCharacter, 1 }, { ids::stereoPhase, 30 },
            { ids::harmonicMode, 0 }, { ids::rateDial, 5 } },
          false, true, true },

        { "version 4 with soundRevision 0",
          Document (4).attr ("soundRevision", "0").param ("harmonic_mode", "1").param ("snap_rate", "1"),
          { { ids::harmonicMode, 0 }, { ids::snapRate, 0 }, { ids::filterType, 2 } },
          false, false, true },

        { "version 5: harmonic mode stored, rate snap not",
          Document (5).param ("snap_rate", "1"),
          { { ids::harmonicMode, 1 }, { ids::snapRate, 0 } },
          false, true, true },

        { "version 6, rate 2, extra_rate 0: 1/16",
          Document (6).param ("rate", "2").param ("extra_rate", "0"),
          { { ids::rateDial, 6 }, { ids::snapRate, 1 } }, false, true, true },
        { "version 6, extra_rate 1: 4 bars",
          Document (6).param ("rate", "2").param ("extra_rate", "1"), { { ids::rateDial, 0 } }, false, true, true },
        { "version 6, extra_rate 2: 2 bars",
          Document (6).param ("rate", "2").param ("extra_rate", "2"), { { ids::rateDial, 1 } }, false, true, true },
        { "version 6, extra_rate 3: 1 bar",
          Document (6).param ("rate", "2").param ("extra_rate", "3"), { { ids::rateDial, 2 } }, false, true, true },
        { "version 6, extra_rate 4: 1/2",
          Document (6).param ("rate", "2").param ("extra_rate", "4"), { { ids::rateDial, 3 } }, false, true, true },
        { "version 6, extra_rate 5: 1/32",
          Document (6).param ("rate", "2").param ("extra_rate", "5"), { { ids::rateDial, 7 } }, false, true, true },

        { "choice read: leading blanks, truncation and clamping",
          Document (6).param ("rate", "  2.9").param ("extra_rate", "-4"), { { ids::rateDial, 6 } }, false, true, true },
        { "choice read: above the bound",
          Document (6).param ("rate", "1").param ("extra_rate", "17"), { { ids::rateDial, 7 } }, false, true, true },
        { "choice read: rate above its bound",
          Document (6).param ("rate", "9").param ("extra_rate", "0"), { { ids::rateDial, 6 } }, false, true, true },

        { "version 7 with unifiedRate 0 migrates despite rate_dial",
          Document (7).attr ("unifiedRate", "0").param ("rate_dial", "0").param ("rate", "1").param ("extra_rate", "0"),
          { { ids::rateDial, 5 }, { ids::snapRate, 1 } }, false, true, true },

        { "version 7 with unifiedRate 1 copies rate_dial and ignores the old pair",
          Document (7).param ("rate", "junk"),
          { { ids::rateDial, 3 } }, false, true, true },

        { "version 8: Sync, 2 Hz, run while stopped off, independent pan off",
          Document (8).attr ("independentPan", "1").param ("rate_mode", "1").param ("rate_hz", "10")
                      .param ("run_while_stopped", "1"),
          { { ids::rateMode, 0 }, { ids::rateHz, 2.0f }, { ids::runWhileStopped, 0 }, { ids::rateDial, 3 } },
          false, true, true },

        { "version 9: Hz mode stored, run while stopped off",
          Document (9).param ("run_while_stopped", "1"),
          { { ids::rateMode, 1 }, { ids::rateHz, 5 }, { ids::runWhileStopped, 0 } },
          true, true, true },

        { "version 9 with independentPan 0",
          Document (9).attr ("independentPan", "0"), { { ids::rateMode, 1 } }, false, true, true },

        { "version 10: everything copied",
          Document (10).param ("run_while_stopped", "0").attr ("driveModel", "0"),
          { { ids::runWhileStopped, 0 }, { ids::rateMode, 1 }, { ids::rateHz, 5 }, { ids::rateDial, 3 },
            { ids::harmonicMode, 1 }, { ids::snapRate, 1 } },
          true, true, false },

        { "version 10 with unifiedRate 0 still migrates",
          Document (10).attr ("unifiedRate", "0").param ("rate", "0").param ("extra_rate", "0"),
          { { ids::rateDial, 4 } }, true, true, true },

        { "attributes and PARAMs the reader does not know are ignored",
          Document (10).attr ("colour", "teal").param ("wobble_pct", "nan"),
          { { ids::attackMs, 12 } }, true, true, true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // A new processor for each case, so a value left by the case before cannot pass for a
        // restored one.
        Processor processor;
        ASSERT_TRUE (restore (processor, c.document.block(), false)) << c.name << "\n"
                                                                     << c.document.text();

        // Several cases plant a PARAM the version does not know, to show that it is not read. In
        // the version 2 case rate 0 gives dial position 4; had its extra_rate 3 been read, the
        // dial would be at 2. In the version 7 case with unifiedRate 0, rate 1 gives 5 although
        // rate_dial says 0.
        for (const auto& e : c.parameters)
            EXPECT_FLOAT_EQ (rawValue (processor, e.id), e.value) << c.name << ": " << e.id;

        // The flags are atomics outside the parameter tree, so rawValue does not cover them.
        EXPECT_EQ (processor.independentPan.load(), c.independentPan) << c.name;
        EXPECT_EQ (processor.soundRevision.load(), c.soundRevision) << c.name;
        EXPECT_EQ (processor.driveModel.load(), c.driveModel) << c.name;
    }
}

// A finite number out of range is brought to the nearest legal value and not refused: 900 becomes
// 250, and 1e300, too large for a float, still ends at 6. Stepped parameters then round to the
// nearest step, so 1.7 gives 2 and 0.4 gives 0. A number too small for a double counts as 0. Text
// that is no finite number is another matter and makes the whole restore fail, which the refusal
// tests cover.
TEST (StateMigration, CopiedNumbersAreClampedAndSnapped)
{
    // clang-format off
    const struct { const char* name; const char* id; const char* stored; float restored; } cases[] = {
        { "attack above its range",       ids::attackMs,     "900",      250.0f },
        { "attack below its range",       ids::attackMs,     "-5",       0.5f },
        { "timing between steps",         ids::timing,       "1.7",      2.0f },
        { "timing just above a step",     ids::timing,       "0.4",      0.0f },
        { "choice far above",             ids::rateDial,     "12",       7.0f },
        { "bool above one half",          ids::buildEnabled, "0.7",      1.0f },
        { "bool below one half",          ids::bypass,       "0.2",      0.0f },
        { "skewed rate above its range",  ids::rateHz,       "100",      40.0f },
        { "skewed rate at zero",          ids::rateHz,       "0",        0.01f },
        { "huge but finite",              ids::outputDb,     "1e300",    6.0f },
        { "blanks at both ends",          ids::depthPct,     "  55.5  ", 55.5f },
        { "exponent form",                ids::depthPct,     "5e1",      50.0f },
        { "too small for a double",       ids::drivePct,     "1e-999",   0.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        Processor processor;
        // One PARAM is changed and the rest stay as version 10 stores them, so the document is
        // complete and the restore has to succeed.
        ASSERT_TRUE (restore (processor, Document (10).param (c.id, c.stored).block(), false)) << c.name;
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.restored) << c.name;
    }
}

// Numbers go through the parameter's normalised range in single precision,
// so a stored value may come back a step of float rounding away from the
// decimal text; the factory presets' output trim is such a number.
TEST (StateMigration, CopiedNumbersStayWithinFloatRoundingOfTheText)
{
    Processor processor;
    ASSERT_TRUE (restore (processor, Document (10).param ("output_db", "3.576278686523438e-7").param ("depth_pct", "30").block(), false));
    // An absolute tolerance, as one relative to a value next to 0 would leave no room at all.
    EXPECT_NEAR (rawValue (processor, ids::outputDb), 0.0, 1.0e-6);
    // The tolerance is 3e-6; neighbouring floats near 30 lie about 1.9e-6 apart, so one step of
    // rounding passes and two do not.
    EXPECT_NEAR (rawValue (processor, ids::depthPct), 30.0, 30.0 * 1.0e-7);
}

// The stored attribute counts only when the restored depth is 0, and then only above 0 and up to
// 100; otherwise the result is 100. The text must be a number as a whole: "40abc" gives 100 and
// not 40. "1e-60" is above 0 as a double but becomes 0 as a float, so it gives 100 as well.
TEST (StateMigration, LastActiveDepthFollowsTheDepthOrTheDocument)
{
    // Stands for "whatever depth came back". It can be told from a real expectation because those
    // are all above 0.
    constexpr float restoredDepth = -1.0f; // the depth the document restores
    // clang-format off
    const struct { const char* name; const char* depth; std::optional<const char*> stored; float expected; } cases[] = {
        { "depth above 0 wins",        "30", "55.9",  restoredDepth },
        { "tiny depth above 0 wins",   "0.001", "55.9", restoredDepth },
        { "depth 0 takes the stored",  "0",  "55.9",  55.9f },
        { "stored absent",             "0",  {},      100.0f },
        { "stored above 100",          "0",  "150",   100.0f },
        { "stored just below 100",     "0",  "99.5",  99.5f },
        { "stored just above 100",     "0",  "100.5", 100.0f },
        { "stored negative",           "0",  "-3",    100.0f },
        { "stored zero",               "0",  "0",     100.0f },
        { "stored not a number",       "0",  "nan",   100.0f },
        { "stored partly numeric",     "0",  "40abc", 100.0f },
        { "stored below float range",  "0",  "1e-60", 100.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto document = Document (10).param ("depth_pct", c.depth);
        // An empty optional takes the attribute away, which is a different case from an attribute
        // with unusable text.
        if (c.stored)
            document.attr ("lastActiveDepth", *c.stored);
        else
            document.withoutAttr ("lastActiveDepth");

        Processor processor;
        ASSERT_TRUE (restore (processor, document.block(), false)) << c.name;
        // The restored depth is read back and not written as 30, because the comparison below is
        // exact and the parameter may sit a float step away from the text.
        const float expected = c.expected == restoredDepth ? rawValue (processor, ids::depthPct) : c.expected;
        // Guards the case with depth 0.001: if that came back as 0, the comparison below could
        // pass with both sides at 0.
        EXPECT_GT (expected, 0.0f) << c.name;
        EXPECT_EQ (processor.lastActiveDepth.load(), expected) << c.name;
    }
}

// Follows the stored value to where it is used: with the depth at 0, the toggle has to bring back
// lastActiveDepth, here 55.9 and not the fallback of 100.
TEST (StateMigration, DepthToggleBringsBackTheStoredDepth)
{
    Processor processor;
    ASSERT_TRUE (restore (processor, Document (10).param ("depth_pct", "0").attr ("lastActiveDepth", "55.9").block(), false));
    // Makes sure the toggle starts from depth 0; otherwise it would have nothing to bring back.
    EXPECT_EQ (rawValue (processor, ids::depthPct), 0.0f);

    processor.togglePulse();
    EXPECT_FLOAT_EQ (rawValue (processor, ids::depthPct), 55.9f);
}

// Unlike a bad parameter number, a bad width does not make the restore fail. 5000 gives 1520 and
// 100 gives 760, the two ends of the range; 1000.9 loses its fraction; missing text and "wide"
// both end at 760.
TEST (StateMigration, EditorWidthIsClampedOrFallsBack)
{
    // clang-format off
    const struct { const char* name; std::optional<const char*> stored; int expected; } cases[] = {
        { "too wide",      "5000",   1520 },
        { "absent",        {},       760 },
        { "too narrow",    "100",    760 },
        { "in range",      "1111",   1111 },
        { "fractional",    "1000.9", 1000 },
        { "not a number",  "wide",   760 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto document = Document (10);
        // As with lastActiveDepth, an empty optional removes the attribute.
        if (c.stored)
            document.attr ("editorWidth", *c.stored);
        else
            document.withoutAttr ("editorWidth");

        Processor processor;
        ASSERT_TRUE (restore (processor, document.block(), false)) << c.name;
        EXPECT_EQ (processor.editorWidth.load(), c.expected) << c.name;
    }
}

// One block is loaded both ways into processors prepared alike, so the load kind is the one thing
// that can cause a difference.
TEST (StateMigration, PresetLoadKeepsBypassAndWidthHostLoadRestoresBoth)
{
    const auto block = Document (10).param ("bypass", "0").attr ("editorWidth", "900").block();

    for (const bool asPreset : { true, false })
    {
        Processor processor;
        // Bypass and width are set to values the block does not hold (1 against 0, 1400 against
        // 900), so kept and restored can be told apart.
        setPlain (processor, ids::bypass, 1.0f);
        processor.editorWidth.store (1400);

        ASSERT_TRUE (restore (processor, block, asPreset));
        // Shows that the block was applied in both loads; without it, a preset load that did
        // nothing would pass the two checks that follow.
        EXPECT_EQ (rawValue (processor, ids::attackMs), 12.0f) << "asPreset " << asPreset;
        EXPECT_EQ (rawValue (processor, ids::bypass), asPreset ? 1.0f : 0.0f) << "asPreset " << asPreset;
        EXPECT_EQ (processor.editorWidth.load(), asPreset ? 1400 : 900) << "asPreset " << asPreset;
    }
}

// Uses one processor for both loads on purpose. The flags are part of the state, so what an old
// document sets must not outlast the next load, and a fresh processor would not show that.
TEST (StateMigration, ALaterStateSwitchesTheEarlierBehavioursOffAgain)
{
    Processor processor;
    ASSERT_TRUE (restore (processor, Document (1).block(), false));
    // All three have to be off here, as the final check would prove nothing if a flag had been on
    // from the start.
    ASSERT_FALSE (processor.soundRevision.load() || processor.driveModel.load() || processor.independentPan.load());

    // Loaded as a preset to show that the flags follow the document there too, unlike bypass and
    // editor width.
    ASSERT_TRUE (restore (processor, Document (10).block(), true));
    EXPECT_TRUE (processor.soundRevision.load() && processor.driveModel.load() && processor.independentPan.load());
}

} // namespace
