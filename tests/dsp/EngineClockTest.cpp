// The clock and the pulse envelope seen from the output: with a constant
// input of 1 every output sample is the gain the engine applied.
#include "EngineHarness.h"

#include <gtest/gtest.h>

namespace
{

constexpr double fs = 48000.0;
constexpr int samplesPerBeat = 24000; // 120 BPM at 48 kHz

// Samples at which a new cycle's rise starts: the gain leaves an exact 0.
std::vector<long> onsets (const std::vector<float>& gains)
{
    std::vector<long> found;
    for (size_t i = 1; i < gains.size(); ++i)
        if (gains[i - 1] == 0.0f && gains[i] > 0.0f)
            found.push_back ((long) i - 1);
    return found;
}

void setRate (pulse::Parameters& p, int rate, int extraRate, int timing = 0)
{
    p.rate = rate;
    p.extraRate = extraRate;
    p.timing = timing;
}

struct PeriodCase
{
    const char* name;
    int rate, extraRate, timing, numerator, denominator;
    long periodSamples;
};

TEST (EngineClock, CyclePeriodForRatesTimingsAndMeters)
{
    // clang-format off
    const PeriodCase cases[] = {
        { "1/4",             0, 0, 0, 4, 4, 24000 },
        { "1/8",             1, 0, 0, 4, 4, 12000 },
        { "1/16",            2, 0, 0, 4, 4, 6000 },
        { "1/32",            1, 5, 0, 4, 4, 3000 },
        { "1/2",             1, 4, 0, 4, 4, 48000 },
        { "1 bar",           1, 3, 0, 4, 4, 96000 },
        { "2 bars",          1, 2, 0, 4, 4, 192000 },
        { "4 bars in 3/4",   1, 1, 0, 3, 4, 288000 },
        { "1/8 dotted",      1, 0, 1, 4, 4, 18000 },
        { "1/8 triplet",     1, 0, 2, 4, 4, 8000 },
        { "1/4 triplet",     0, 0, 2, 4, 4, 16000 },
        { "1 bar in 7/8",    1, 3, 0, 7, 8, 84000 },
        { "1 bar in 5/16",   1, 3, 0, 5, 16, 30000 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EngineHarness h (fs);
        setRate (h.parameters, c.rate, c.extraRate, c.timing);
        h.timing.timeSigNumerator = c.numerator;
        h.timing.timeSigDenominator = c.denominator;
        h.run ((int) (3 * c.periodSamples + 100));

        const auto starts = onsets (h.gainLeft);
        ASSERT_GE (starts.size(), 3u) << c.name;
        for (size_t k = 1; k < starts.size(); ++k)
            EXPECT_NEAR (starts[k] - starts[k - 1], c.periodSamples, 1) << c.name;
        // The gain starts at 1, so the first cycle's rise is not an onset.
        EXPECT_NEAR (starts[0], c.periodSamples, 1) << c.name << ": the grid starts at position 0";
    }
}

TEST (EngineClock, EnvelopeValuesAtTheDefaultRate)
{
    // 1/8 at 120 BPM: 12000-sample cycles, a 162.5 ms window, 5 ms attack and
    // 40 ms release unscaled.
    EngineHarness h (fs);
    h.parameters.depthPct = 60.0;
    h.run (48000);

    const auto& g = h.gainLeft;
    const size_t cycle = 24000;                     // a cycle start, smoothing long settled
    EXPECT_NEAR (g[cycle + 120], 0.7, 1e-5);        // half-way through the attack
    EXPECT_NEAR (g[cycle + 1000], 1.0, 1e-6);       // hold
    EXPECT_NEAR (g[cycle + 7800 - 960], 0.7, 1e-5); // half-way through the release (window ends at 7800)
    EXPECT_NEAR (g[cycle + 9000], 0.4, 1e-6);       // the gap sits at 1 - depth
}

TEST (EngineClock, AttackAndReleaseShrinkTogetherToFitTheWindow)
{
    // 1/16, Length 100 %: a 125 ms window for 250 ms + 500 ms, so a 41.7 ms
    // rise (2000 samples) and an 83.3 ms fall (4000 samples).
    EngineHarness h (fs);
    setRate (h.parameters, 2, 0);
    h.parameters.attackMs = 250.0;
    h.parameters.releaseMs = 500.0;
    h.parameters.lengthPct = 100.0;
    h.run (60000);

    const auto& g = h.gainLeft;
    const size_t cycle = 48000;
    EXPECT_NEAR (g[cycle], 0.0, 1e-6);
    EXPECT_NEAR (g[cycle + 1000], 0.5, 1e-4);
    EXPECT_NEAR (g[cycle + 2000], 1.0, 1e-6);
    EXPECT_NEAR (g[cycle + 4000], 0.5, 1e-4);
    EXPECT_NEAR (g[cycle + 5999], 0.0, 1e-4);
}

TEST (EngineClock, LongCyclesSoundForOneBarOnlyInTheCurrentRevision)
{
    for (const bool current : { true, false })
    {
        EngineHarness h (fs);
        h.parameters.soundRevision = current;
        setRate (h.parameters, 1, 2); // 2 bars
        h.parameters.lengthPct = 100.0;
        h.run (8 * samplesPerBeat);

        EXPECT_NEAR (h.gainLeft[h.sampleAt (2.0)], 1.0, 1e-6);
        EXPECT_NEAR (h.gainLeft[h.sampleAt (6.0)], current ? 0.0 : 1.0, 1e-6)
            << (current ? "the second bar is gap" : "the earlier window covers both bars");
    }
}

TEST (EngineClock, OutputTrimAppliesWhileRunning)
{
    EngineHarness h (fs);
    h.parameters.outputDb = -12.0;
    h.run (24000);
    EXPECT_NEAR (h.gainLeft[12000 + 1000], std::pow (10.0, -12.0 / 20.0), 1e-6);
}

TEST (EngineClock, SnapDefersARateChangeToTheNewGrid)
{
    // 4/4, "1/4" changed to "1 bar" at position 5.3.
    for (const bool snap : { true, false })
    {
        EngineHarness h (fs);
        setRate (h.parameters, 0, 0);
        h.parameters.snapRate = snap;
        h.timing.ppqPosition = 4.0;
        h.runUntilBeat (5.3);
        setRate (h.parameters, 1, 3);
        h.runUntilBeat (13.0);

        const auto at = [&h] (double beat) { return h.gainLeft[h.sampleAt (beat, 4.0)]; };

        if (snap)
        {
            EXPECT_NEAR (at (6.8), 0.0, 1e-6) << "the 1-beat cycle continues";
            EXPECT_NEAR (at (7.3), 1.0, 1e-6);
            EXPECT_NEAR (at (9.8), 1.0, 1e-6) << "the bar cycle starts at 8";
            EXPECT_NEAR (at (11.0), 0.0, 1e-6);
            EXPECT_NEAR (at (12.3), 1.0, 1e-6);
        }
        else
        {
            EXPECT_NEAR (at (6.8), 1.0, 1e-6) << "the bar cycle starts at 5.3";
            EXPECT_NEAR (at (7.95), 0.0, 1e-6);
            EXPECT_NEAR (at (9.35), 1.0, 1e-6);
        }
    }
}

TEST (EngineClock, SnapBackToTheRunningLengthCancelsThePendingChange)
{
    EngineHarness h (fs);
    setRate (h.parameters, 0, 0);
    h.parameters.snapRate = true;
    h.runUntilBeat (5.3);
    setRate (h.parameters, 1, 3);
    h.runUntilBeat (6.5);
    setRate (h.parameters, 0, 0);
    h.runUntilBeat (10.0);

    EXPECT_NEAR (h.gainLeft[h.sampleAt (8.8)], 0.0, 1e-6) << "still the 1-beat cycle after beat 8";
    EXPECT_NEAR (h.gainLeft[h.sampleAt (9.3)], 1.0, 1e-6);
}

TEST (EngineClock, LoopJumpRestartsLongCyclesAndKeepsShortOnesOnTheGrid)
{
    // clang-format off
    struct Case { const char* name; int extraRate; double probe; float expected; };
    const Case cases[] = {
        { "2 bars restart at 6", 2, 8.5, 1.0f },   // 2.5 beats into a new cycle
        { "2 bars restart at 6", 2, 10.5, 0.0f },  // second bar of it: gap
        { "1 bar on the grid",   3, 9.0, 1.0f },   // the cycle from 8 holds (from 6 it would be gap)
        { "1 bar on the grid",   3, 6.7, 0.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EngineHarness h (fs);
        setRate (h.parameters, 1, c.extraRate);
        h.timing.ppqPosition = 12.0;
        h.runUntilBeat (16.0);
        h.clear();
        h.timing.ppqPosition = 6.0; // the host loops back
        h.runUntilBeat (12.0);

        EXPECT_NEAR (h.gainLeft[h.sampleAt (c.probe, 6.0)], c.expected, 1e-6) << c.name << " at " << c.probe;
    }
}

TEST (EngineClock, TransportStartJumpsToTheGridPhase)
{
    EngineHarness h (fs);
    setRate (h.parameters, 0, 0);
    h.timing.isPlaying = false;
    h.run (4800);
    for (float g : h.gainLeft)
        ASSERT_EQ (g, 1.0f);

    h.clear();
    h.timing.isPlaying = true;
    h.timing.ppqPosition = 2.8; // in the gap of a 1/4 cycle
    h.run (960);
    EXPECT_GT (h.gainLeft[10], 0.5f);
    EXPECT_EQ (h.gainLeft[49], 0.0f) << "the gain reaches the envelope within 1 ms";
}

TEST (EngineClock, TempoChangeWhilePlayingFollowsWithoutRestart)
{
    EngineHarness h (fs);
    setRate (h.parameters, 0, 0);
    h.runUntilBeat (4.0);
    const size_t changeAt = h.gainLeft.size();
    h.timing.bpm = 60.0; // one beat is now 48000 samples
    h.run (3 * 48000 + 10);

    const auto starts = onsets (h.gainLeft);
    std::vector<long> after;
    for (long s : starts)
        if (s >= (long) changeAt)
            after.push_back (s - (long) changeAt);

    ASSERT_GE (after.size(), 3u);
    EXPECT_NEAR (after[0], 0, 1);
    EXPECT_NEAR (after[1], 48000, 1);
    EXPECT_NEAR (after[2], 96000, 1);
}

TEST (EngineClock, EarlierRevisionTakesRateChangesAtTheNextBeat)
{
    EngineHarness h (fs);
    h.parameters.soundRevision = false;
    setRate (h.parameters, 0, 0);
    h.runUntilBeat (5.3);
    setRate (h.parameters, 2, 0); // 1/16
    h.runUntilBeat (7.0);

    EXPECT_NEAR (h.gainLeft[h.sampleAt (5.8)], 0.0, 1e-6) << "1/4 until beat 6";
    EXPECT_NEAR (h.gainLeft[h.sampleAt (6.2)], 0.0, 1e-6) << "1/16 from beat 6: .2 beat is the gap";
    EXPECT_NEAR (h.gainLeft[h.sampleAt (6.3)], 1.0, 1e-6);
}

TEST (EngineClock, ZeroLengthBlockStillMovesTheExpectedPosition)
{
    // "2 bars", Length 30 %: the window is 2.4 beats. A zero-length block at
    // beat 3 takes the jump, so the block after it continues the grid.
    EngineHarness h (fs);
    setRate (h.parameters, 1, 2);
    h.parameters.lengthPct = 30.0;
    h.runUntilBeat (1.0);

    float* none[] = { nullptr, nullptr };
    h.timing.ppqPosition = 3.0;
    h.engine.process (none, 2, 0, h.parameters, h.timing, false);
    h.clear();
    h.runUntilBeat (4.0);

    EXPECT_NEAR (h.gainLeft[h.sampleAt (3.5, 3.0)], 0.0, 1e-6) << "origin stays at 0: 3.5 beats is gap";
}

} // namespace
