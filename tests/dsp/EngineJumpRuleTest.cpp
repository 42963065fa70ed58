// When the clock takes a block start for a host jump. A start that is not
// where the previous block ended restarts the cycle; a start within the
// rounding hosts apply to their positions is continuous playback.
#include "EngineHarness.h"

#include <gtest/gtest.h>

namespace
{

// Continuity reaches 1/64 of a quarter note from the expected start, or two
// samples' worth of position where that is more.
constexpr double tolerance = 1.0 / 64.0;

void twoBars (pulse::Parameters& p)
{
    p.rate = 1;
    p.extraRate = 2;
    p.timing = 0;
}

struct StartCase
{
    const char* name;
    double sampleRate;
    double bpm;
    double offset; // beats from where the previous block ended
    bool restarts;
};

TEST (EngineJumpRule, BlockStartsWithinTheToleranceContinueTheCycle)
{
    const double twoStepsAt999 = 2.0 * 999.0 / (60.0 * 1000.0);
    // clang-format off
    const StartCase cases[] = {
        { "a 1/1920 tick late",                48000.0, 120.0,   1.0 / 1920.0,         false },
        { "a 1/960 tick early",                48000.0, 120.0,  -1.0 / 960.0,          false },
        { "just inside the tolerance, late",   48000.0, 97.0,    0.9 * tolerance,      false },
        { "just inside the tolerance, early",  44100.0, 133.33, -0.9 * tolerance,      false },
        { "just past the tolerance, late",     48000.0, 97.0,    1.1 * tolerance,      true },
        { "just past the tolerance, early",    44100.0, 133.33, -1.1 * tolerance,      true },
        { "back by a 1/64 note",               48000.0, 120.0,  -1.0 / 16.0,           true },
        { "seek back half a bar",              96000.0, 120.0,  -2.0,                  true },
        { "seek two bars ahead",               48000.0, 97.0,    8.0,                  true },
        { "two steps of a coarse clock",       1000.0,  999.0,   0.95 * twoStepsAt999, false },
        { "past two steps of a coarse clock",  1000.0,  999.0,   1.1 * twoStepsAt999,  true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // "2 bars" in 4/4 sounds in its first bar only. Playback stops at
        // beat 6, in the gap of the first cycle, and the host then reports
        // the next block at 6 + offset.
        EngineHarness h (c.sampleRate);
        twoBars (h.parameters);
        h.timing.bpm = c.bpm;
        h.runUntilBeat (6.0);
        ASSERT_EQ (h.gainLeft.back(), 0.0f) << c.name;

        const double start = h.timing.ppqPosition + c.offset;
        h.timing.ppqPosition = start;
        h.clear();
        h.run ((int) std::llround (0.6 / h.beatsPerSample()));

        // Half a beat later a restarted cycle holds its window open (origin
        // at the new start); a continued one, with its origin at 0, is in a
        // second bar.
        const auto probe = h.sampleAt (start + 0.5, start);
        const double continuedBeat = std::fmod (start + 0.5, 8.0);
        ASSERT_TRUE (continuedBeat > 4.1 && continuedBeat < 7.9) << c.name;

        if (c.restarts)
            EXPECT_NEAR (h.gainLeft[probe], 1.0, 1e-6) << c.name << ": the cycle restarts at " << start;
        else
            EXPECT_EQ (h.gainLeft[probe], 0.0f) << c.name << ": the cycle goes on from origin 0";
    }
}

TEST (EngineJumpRule, EveryPassOfAShortLoopRestarts)
{
    // A loop of a 1/64 note (1/16 quarter note) at beat 5, in the gap of a
    // "2 bars" cycle: every jump back restarts the cycle there, so each pass
    // rises into the window instead of staying shut.
    EngineHarness h (48000.0);
    twoBars (h.parameters);
    h.runUntilBeat (5.0);
    ASSERT_EQ (h.gainLeft.back(), 0.0f);

    const double loopStart = h.timing.ppqPosition;
    const int passSamples = (int) std::llround (1.0 / 16.0 / h.beatsPerSample()); // 1500 at 120 BPM

    // The first pass is plain playback into the loop; each later one begins
    // with the jump back.
    for (int pass = 0; pass < 9; ++pass)
    {
        h.clear();
        h.timing.ppqPosition = loopStart;
        h.run (passSamples); // in blocks of 512, the last one cut at the loop end

        if (pass == 0)
            EXPECT_EQ (h.gainLeft[1000], 0.0f) << "before the first jump the gap goes on";
        else
            EXPECT_NEAR (h.gainLeft[1000], 1.0, 1e-6) << "pass " << pass << ": 5 ms attack, open from 240 samples on";
    }
}

TEST (EngineJumpRule, RoundedStartsKeepALongCycleAndItsPendingSnap)
{
    // Every block start rounded to 1/960 of a quarter note. "2 bars" keeps
    // its origin, so its second bar is shut in every cycle, and a rate
    // change with snap waits for its grid point although the host's
    // positions never quite line up with the engine's own count.
    EngineHarness h (48000.0);
    twoBars (h.parameters);
    h.parameters.snapRate = true;
    h.timing.bpm = 97.0;

    const double bps = h.beatsPerSample();
    const int blockSize = 512;
    double exact = 0.0;
    const auto runRounded = [&] (double untilBeat) {
        while (exact + blockSize * bps <= untilBeat)
        {
            h.timing.ppqPosition = std::round (exact * 960.0) / 960.0;
            h.run (blockSize, blockSize);
            exact += blockSize * bps;
        }
    };
    const auto gainAt = [&] (double beat) { return h.gainLeft[(size_t) std::llround (beat / bps)]; };

    runRounded (33.0);
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        const double origin = 8.0 * cycle;
        EXPECT_NEAR (gainAt (origin + 2.0), 1.0, 1e-6) << "cycle " << cycle << ": first bar open";
        EXPECT_EQ (gainAt (origin + 6.0), 0.0f) << "cycle " << cycle << ": second bar shut";
    }

    // "1 bar" chosen at beat 33: it takes over at the next multiple of 4,
    // beat 36; until then the "2 bars" cycle (origin 32) goes on.
    h.parameters.extraRate = 3;
    runRounded (44.0);
    EXPECT_NEAR (gainAt (35.0), 1.0, 1e-6) << "still the first bar of the cycle from 32";
    EXPECT_NEAR (gainAt (37.0), 1.0, 1e-6) << "the bar cycle from 36";
    EXPECT_EQ (gainAt (39.5), 0.0f) << "the bar cycle from 36 is shut after 65 % of it";
    EXPECT_NEAR (gainAt (41.0), 1.0, 1e-6);
}

} // namespace
