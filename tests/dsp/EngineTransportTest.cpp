// Stopped transport, run-while-stopped, the free-running Hz mode and bypass.
#include "EngineHarness.h"

#include <gtest/gtest.h>

namespace
{

constexpr double fs = 48000.0;

std::vector<long> onsets (const std::vector<float>& gains, size_t from = 1)
{
    std::vector<long> found;
    for (size_t i = std::max<size_t> (from, 1); i < gains.size(); ++i)
        if (gains[i - 1] == 0.0f && gains[i] > 0.0f)
            found.push_back ((long) i - 1);
    return found;
}

void stop (EngineHarness& h, bool keepPosition)
{
    h.timing.isPlaying = false;
    h.timing.positionValid = keepPosition;
}

TEST (EngineTransport, StoppedSyncPassesTheDrySignalAtUnity)
{
    EngineHarness h (fs);
    h.parameters.outputDb = -12.0;
    h.runUntilBeat (0.45); // in the gap of a 1/8 cycle
    ASSERT_EQ (h.gainLeft.back(), 0.0f);

    h.clear();
    stop (h, true);
    h.run (2400);
    EXPECT_LT (h.gainLeft[40], 1.0f);
    for (size_t i = 48; i < h.gainLeft.size(); ++i)
        ASSERT_EQ (h.gainLeft[i], 1.0f) << "unity, without the output trim, from 1 ms on: sample " << i;
    EXPECT_EQ (h.gainRight.back(), 1.0f);
}

TEST (EngineTransport, BypassRisesToUnityWithinOneMillisecond)
{
    EngineHarness h (fs);
    h.runUntilBeat (0.45);
    ASSERT_EQ (h.gainLeft.back(), 0.0f);
    h.clear();
    h.bypassed = true;
    h.run (480);
    EXPECT_GT (h.gainLeft[0], 0.0f);
    EXPECT_LT (h.gainLeft[0], 0.05f);
    EXPECT_EQ (h.gainLeft[48], 1.0f);
    EXPECT_EQ (h.gainRight[48], 1.0f);
}

TEST (EngineTransport, RunWhileStoppedContinuesFromWherePlaybackStopped)
{
    EngineHarness stopped (fs), playing (fs);

    for (auto* h : { &stopped, &playing })
    {
        h->parameters.runWhileStopped = true;
        h->parameters.rate = 0; // 1/4
        h->timing.bpm = 100.0;
        h->runUntilBeat (10.3);
        h->clear();
    }

    stop (stopped, true);
    stopped.timing.ppqPosition = 3.0; // where the host reports its stopped cursor
    stopped.run (96000);
    playing.run (96000);

    ASSERT_EQ (stopped.gainLeft.size(), playing.gainLeft.size());
    for (size_t i = 0; i < stopped.gainLeft.size(); ++i)
        ASSERT_NEAR (stopped.gainLeft[i], playing.gainLeft[i], 1e-5) << "sample " << i;
}

TEST (EngineTransport, FreshInstanceRunsFromTheReportedPositionAtTheReportedTempo)
{
    // clang-format off
    struct Case { const char* name; bool position; double bpm; long firstOnset; };
    const Case cases[] = {
        // 1/4 from beat 2.5 at 90 BPM: the next cycle starts half a beat later.
        { "host position",    true,  90.0, 16000 },
        // No position: from 0 at the last known tempo.
        { "no host position", false, 120.0, 24000 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EngineHarness h (fs);
        h.parameters.runWhileStopped = true;
        h.parameters.rate = 0;
        h.timing.bpm = c.bpm;
        h.timing.ppqPosition = c.position ? 2.5 : 0.0;
        stop (h, c.position);
        h.run (60000);

        const auto starts = onsets (h.gainLeft);
        ASSERT_FALSE (starts.empty()) << c.name;
        EXPECT_NEAR (starts[0], c.firstOnset, 1) << c.name;
    }
}

TEST (EngineTransport, HzModeRunsFreelyAndIgnoresTempoSettings)
{
    // 40 Hz: 25 ms cycles, transport stopped, whatever the synced rate says.
    EngineHarness h (fs);
    h.parameters.rateModeHz = true;
    h.parameters.rateHz = 40.0;
    h.parameters.extraRate = 2; // "2 bars"
    h.parameters.snapRate = true;
    stop (h, false);
    h.run (6000);

    const auto starts = onsets (h.gainLeft);
    ASSERT_GE (starts.size(), 3u);
    for (size_t k = 1; k < starts.size(); ++k)
        EXPECT_NEAR (starts[k] - starts[k - 1], 1200, 1);

    // No one-bar cap in Hz mode: at 0.2 Hz a cycle (5 s) is far longer than
    // a bar at 120 BPM (2 s), and at Length 100 % the window is all of it.
    EngineHarness slow (fs);
    slow.parameters.rateModeHz = true;
    slow.parameters.rateHz = 0.2;
    slow.parameters.lengthPct = 100.0;
    stop (slow, false);
    slow.run (4 * 48000);
    EXPECT_NEAR (slow.gainLeft[3 * 48000], 1.0, 1e-6) << "3 s into the cycle, past a capped window's end";
}

TEST (EngineTransport, HzRateIsClampedToItsRange)
{
    struct Case
    {
        double asked, acts;
    };
    const Case cases[] = { { 0.001, 0.01 }, { -5.0, 0.01 }, { 90.0, 40.0 } };

    for (const auto& c : cases)
    {
        EngineHarness asked (fs), acts (fs);
        for (auto* h : { &asked, &acts })
        {
            h->parameters.rateModeHz = true;
            stop (*h, false);
        }
        asked.parameters.rateHz = c.asked;
        acts.parameters.rateHz = c.acts;
        asked.run (20000);
        acts.run (20000);
        EXPECT_EQ (asked.gainLeft, acts.gainLeft) << c.asked << " Hz acts as " << c.acts;
    }
}

TEST (EngineTransport, HzRateChangeGlidesWithoutAPhaseJump)
{
    EngineHarness h (fs);
    h.parameters.rateModeHz = true;
    h.parameters.rateHz = 2.0; // 24000-sample cycles
    stop (h, false);
    h.run (60000);

    const auto before = onsets (h.gainLeft);
    ASSERT_GE (before.size(), 2u);
    EXPECT_NEAR (before[1] - before[0], 24000, 1);

    const long change = (long) h.gainLeft.size();
    const double phase = double (change - before.back()) / 24000.0;
    h.parameters.rateHz = 4.0;
    h.run (30000);

    // The remaining phase plays at the new rate; the 5 ms glide from 2 Hz
    // lags it by 2 Hz x 5 ms = 0.01 cycle, i.e. 120 samples at 4 Hz.
    const auto after = onsets (h.gainLeft, (size_t) change);
    ASSERT_GE (after.size(), 2u);
    EXPECT_NEAR (after[0] - change, (1.0 - phase) * 12000.0 + 120.0, 6.0);
    EXPECT_NEAR (after[1] - after[0], 12000, 1);
}

TEST (EngineTransport, EnteringHzStartsFromTheTempoClockPhase)
{
    // Playing 1/4 at beat 2.25; the Hz accumulator takes the running phase.
    EngineHarness h (fs);
    h.parameters.rate = 0;
    h.timing.ppqPosition = 2.25;
    h.parameters.rateModeHz = true;
    h.parameters.rateHz = 1.0; // 48000-sample cycles
    h.run (60000);

    const auto starts = onsets (h.gainLeft);
    ASSERT_FALSE (starts.empty());
    EXPECT_NEAR (starts[0], 36000, 1) << "three quarters of a cycle remained";
}

} // namespace
