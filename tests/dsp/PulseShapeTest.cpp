/*
 * Checks the pulse's timing maths one step at a time against values worked out by hand, with no
 * engine or audio involved. A window length in milliseconds goes through fit, which gives the
 * ramps that envelope follows, and pulseGain turns the envelope's level into a gain. The 162.5 ms
 * window used for the ramps and the envelope is the one windowMs gives for 65 % of a 250 ms cycle.
 */
#include "dsp/PulseShape.h"

#include <gtest/gtest.h>

namespace
{

struct CycleCase
{
    const char* name;
    // A non-zero extraRate sets the length in place of rate. Timing 1 multiplies it by 1.5, timing
    // 2 by 2/3.
    int rate, extraRate, timing, numerator, denominator;
    // In quarter notes, so a bar is numerator * 4 / denominator: 7/8 gives 3.5.
    double beats;
};

TEST (PulseShape, CycleLengthForEveryRateTimingAndMeter)
{
    // clang-format off
    const CycleCase cases[] = {
        { "1/4",             0, 0, 0, 4, 4, 1.0 },
        { "1/8",             1, 0, 0, 4, 4, 0.5 },
        { "1/16",            2, 0, 0, 4, 4, 0.25 },
        { "4 bars",          1, 1, 0, 4, 4, 16.0 },
        { "2 bars",          1, 2, 0, 4, 4, 8.0 },
        { "1 bar",           1, 3, 0, 4, 4, 4.0 },
        { "1/2",             1, 4, 0, 4, 4, 2.0 },
        { "1/32",            1, 5, 0, 4, 4, 0.125 },
        { "1/8 dotted",      1, 0, 1, 4, 4, 0.75 },
        { "1/8 triplet",     1, 0, 2, 4, 4, 1.0 / 3.0 },
        { "1 bar dotted",    1, 3, 1, 4, 4, 6.0 },
        { "1/32 triplet",    1, 5, 2, 4, 4, 0.125 * 2.0 / 3.0 },
        { "1 bar in 7/8",    1, 3, 0, 7, 8, 3.5 },
        { "2 bars in 7/8",   1, 2, 0, 7, 8, 7.0 },
        { "4 bars in 3/4",   1, 1, 0, 3, 4, 12.0 },
        { "1 bar in 5/16",   1, 3, 0, 5, 16, 1.25 },
        { "1/2 ignores 7/8", 1, 4, 0, 7, 8, 2.0 },
        { "meter clamped",   1, 3, 0, 0, 99, 4.0 / 64.0 },
        { "rate clamped",    9, 0, 0, 4, 4, 0.25 },
        { "extra clamped",   1, 9, 0, 4, 4, 0.125 },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (pulse::shape::cycleBeats (c.rate, c.extraRate, c.timing, c.numerator, c.denominator), c.beats)
            << c.name;
}

TEST (PulseShape, AttackAndReleaseFitProportionallyIntoTheWindow)
{
    // "1/16" at 120 BPM with Length 100 %: a 125 ms window for 250 + 500 ms.
    const auto f = pulse::shape::fit (125.0, 250.0, 500.0);
    // Both times shrink by 125 / 750, which keeps their 1:2 ratio and leaves no hold.
    EXPECT_NEAR (f.attack, 125.0 / 3.0, 1e-12);
    EXPECT_NEAR (f.release, 250.0 / 3.0, 1e-12);

    // 5 ms + 40 ms fit into 162.5 ms unscaled.
    const auto g = pulse::shape::fit (162.5, 5.0, 40.0);
    EXPECT_DOUBLE_EQ (g.attack, 5.0);
    EXPECT_DOUBLE_EQ (g.release, 40.0);
}

TEST (PulseShape, EnvelopeRisesHoldsFallsAndRests)
{
    const double cycleMs = 250.0;
    const auto f = pulse::shape::fit (162.5, 5.0, 40.0);
    // The envelope takes its position as a fraction of the cycle, hence the division.
    const auto at = [&] (double ms) { return pulse::shape::envelope (ms / cycleMs, cycleMs, f); };

    EXPECT_DOUBLE_EQ (at (0.0), 0.0);
    EXPECT_DOUBLE_EQ (at (2.5), 0.5); // half-way through the attack
    EXPECT_DOUBLE_EQ (at (5.0), 1.0);
    EXPECT_DOUBLE_EQ (at (100.0), 1.0);          // hold
    // The release starts at 162.5 - 40 = 122.5 ms.
    EXPECT_NEAR (at (162.5 - 20.0), 0.5, 1e-12); // half-way through the release
    EXPECT_DOUBLE_EQ (at (162.5), 0.0);          // the gap starts at the window's end
    EXPECT_DOUBLE_EQ (at (200.0), 0.0);

    // Depth 60 %: 0.7 half-way up the attack, 0.4 in the gap.
    EXPECT_NEAR (pulse::shape::pulseGain (60.0, at (2.5)), 0.7, 1e-15);
    // The gain is 1 - depth * (1 - envelope), here 1 - 0.6 * 1.
    EXPECT_NEAR (pulse::shape::pulseGain (60.0, at (200.0)), 0.4, 1e-15);
}

TEST (PulseShape, WindowIsCappedAtOneBarOnlyWhenAsked)
{
    // "2 bars" in 4/4 at 120 BPM: cycle 4000 ms, bar 2000 ms.
    EXPECT_DOUBLE_EQ (pulse::shape::windowMs (100.0, 4000.0, 2000.0, true), 2000.0);
    // The percentage is of the whole cycle, not of the capped bar, which would give 600.
    EXPECT_DOUBLE_EQ (pulse::shape::windowMs (30.0, 4000.0, 2000.0, true), 1200.0);
    EXPECT_DOUBLE_EQ (pulse::shape::windowMs (100.0, 4000.0, 2000.0, false), 4000.0);
    EXPECT_DOUBLE_EQ (pulse::shape::windowMs (65.0, 250.0, 2000.0, true), 162.5);
}

} // namespace
