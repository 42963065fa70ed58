// Engine rules where a plausible other rule would sound different: each case
// is chosen so that the right rule and the wrong one give different gains.
// With a constant input of 1 every output sample is the gain applied.
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

constexpr double fs = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr double samplesPerBeat = 24000.0; // 120 BPM at 48 kHz

void stop (EngineHarness& h)
{
    h.timing.isPlaying = false;
    h.timing.positionValid = true;
}

// The raised-cosine envelope at time t (ms) into a cycle whose window, attack
// and release fit (attack + release below the window).
double envelope (double t, double window, double attack, double release)
{
    const auto half = [] (double x) { return 0.5 - 0.5 * std::cos (pi * std::clamp (x, 0.0, 1.0)); };
    return t >= window ? 0.0 : std::min (half (t / attack), half ((window - t) / release));
}

} // namespace

TEST (EngineRules, FreeRunStartAndEndRestartALongCycleWhereTheyHappen)
{
    // "2 bars" at Length 100 % sounds for one bar from its origin. Both
    // transitions happen at beat 3 without a jump in position; the restart
    // puts the origin there (beats 3 to 7 sound), without it the origin
    // would stay at 0 (beats 0 to 4 and 8 to 12).
    struct Case
    {
        const char* name;
        bool playingFirst;
    };
    const Case cases[] = {
        { "playback stops into a free run", true },
        { "a free run turns into playback", false },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (fs);
        h.parameters.runWhileStopped = true;
        h.parameters.extraRate = 2;
        h.parameters.lengthPct = 100.0;
        h.timing.isPlaying = c.playingFirst;
        h.run ((int) (3.0 * samplesPerBeat));

        h.clear();
        h.timing.isPlaying = ! c.playingFirst;
        h.timing.ppqPosition = 3.0;
        h.run ((int) (6.0 * samplesPerBeat));

        const auto at = [&h] (double beat) { return h.gainLeft[(size_t) ((beat - 3.0) * samplesPerBeat)]; };
        EXPECT_NEAR (at (5.0), 1.0, 1e-6) << c.name << ": two beats into the cycle started at 3";
        EXPECT_NEAR (at (8.5), 0.0, 1e-6) << c.name << ": the second bar of that cycle is gap";
    }
}

TEST (EngineRules, SnapTakesAGridPointWithinOneNanobeat)
{
    // Snap on, "1/4" changed to "1 bar" in the block that starts at 8 + offset.
    // Within 1e-9 beat of 8 the bar cycle starts at 8 at once; further past,
    // the next multiple of 4 (12) is the snap point and the quarter cycle
    // goes on. At 8.8 the bar cycle holds, the quarter cycle is in its gap.
    struct Case
    {
        const char* name;
        double offset;
        float at8point8;
    };
    const Case cases[] = {
        { "half a nanobeat past 8", 0.5e-9, 1.0f },
        { "half a nanobeat before 8", -0.5e-9, 1.0f },
        { "two nanobeats past 8", 2.0e-9, 0.0f },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (fs);
        h.parameters.rate = 0;
        h.parameters.snapRate = true;
        h.timing.ppqPosition = 4.0 + c.offset;
        h.runUntilBeat (8.0 + c.offset);

        h.clear();
        h.timing.ppqPosition = 8.0 + c.offset;
        h.parameters.rate = 1;
        h.parameters.extraRate = 3;
        h.runUntilBeat (9.0);
        EXPECT_NEAR (h.gainLeft[(size_t) (0.8 * samplesPerBeat)], c.at8point8, 1e-6) << c.name;
    }
}

TEST (EngineRules, HzPanAlternatesSidesFromCycleToCycle)
{
    // Hz mode, Pan at 180 degrees, depth 0: the pan position is cos (pi a)
    // for the unwrapped accumulator a, which is kept below 2 rather than 1,
    // so odd cycles move from left to right and even ones back.
    EngineHarness h (fs);
    h.parameters.rateModeHz = true;
    h.parameters.rateHz = 10.0; // 4800 samples a cycle
    h.parameters.stereoMode = 1;
    h.parameters.stereoPhaseDeg = 180.0;
    h.parameters.depthPct = 0.0;
    stop (h);
    h.run (4 * 4800);

    for (const double a : { 0.75, 1.25, 1.5, 1.75, 2.25, 3.25, 3.75 })
    {
        const size_t i = (size_t) std::llround (a * 4800.0);
        EXPECT_NEAR (h.gainLeft[i], std::sqrt (1.0 - std::cos (pi * a)), 1e-5) << "left at a = " << a;
        EXPECT_NEAR (h.gainRight[i], std::sqrt (1.0 + std::cos (pi * a)), 1e-5) << "right at a = " << a;
    }
}

TEST (EngineRules, HzPhaseIsTheOneBeforeTheSamplesAdvance)
{
    // 4 Hz from a = 0 on the first sample: sample n sits at phase n * 4 / fs.
    // Attack and release are slow enough for the gain slew to follow the
    // envelope exactly, so a phase one sample late would show everywhere on
    // the slopes.
    EngineHarness h (fs, 1);
    h.parameters.rateModeHz = true;
    h.parameters.rateHz = 4.0;
    h.parameters.attackMs = 20.0;
    h.parameters.releaseMs = 40.0;
    stop (h);
    h.run (48000);

    for (size_t n = 24000; n < 48000; ++n)
    {
        const double phase = std::fmod ((double) n * 4.0 / fs, 1.0);
        ASSERT_NEAR (h.gainLeft[n], envelope (phase * 250.0, 162.5, 20.0, 40.0), 1e-6) << "sample " << n;
    }
}

TEST (EngineRules, DrySignalWhereverTheClockStopsOrTheHostBypasses)
{
    // Pulsing with Build on and -9 dB trim first; then each condition must
    // give the input back unchanged (no trim, no Build) once the gain slew
    // (1 ms) and the Build fade (10 ms) have run out.
    struct Case
    {
        const char* name;
        std::function<void (EngineHarness&)> apply;
    };
    const Case cases[] = {
        { "stopped, run-while-stopped off", [] (EngineHarness& h) { stop (h); } },
        { "playing without a valid position, run-while-stopped on",
          [] (EngineHarness& h) { h.timing.positionValid = false; h.parameters.runWhileStopped = true; } },
        { "playing without a valid position, run-while-stopped off",
          [] (EngineHarness& h) { h.timing.positionValid = false; } },
        { "bypassed while playing", [] (EngineHarness& h) { h.bypassed = true; } },
        { "bypassed in a free run",
          [] (EngineHarness& h) { stop (h); h.parameters.runWhileStopped = true; h.bypassed = true; } },
        { "bypassed in Hz mode", [] (EngineHarness& h) { h.parameters.rateModeHz = true; h.bypassed = true; } },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (fs);
        h.parameters.outputDb = -9.0;
        h.parameters.buildEnabled = true;
        h.parameters.buildPct = 60.0;
        h.parameters.drivePct = 80.0;
        h.parameters.driveCharacter = 0;
        h.runUntilBeat (1.45); // in the gap of a 1/8 cycle
        ASSERT_LT (h.gainLeft.back(), 0.01f) << c.name;

        h.clear();
        c.apply (h);
        h.run (9600);
        for (size_t i = 540; i < h.gainLeft.size(); ++i)
        {
            ASSERT_EQ (h.gainLeft[i], 1.0f) << c.name << ", sample " << i;
            ASSERT_EQ (h.gainRight[i], 1.0f) << c.name << ", sample " << i;
        }
    }
}
