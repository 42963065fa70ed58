// The right channel's phase offset, the Pan movement and its pan law.
#include "EngineHarness.h"

#include <gtest/gtest.h>

namespace
{

// At 120 BPM this rate gives 24000 samples a beat, so the 1/8 cycles start on whole samples and
// gains can be checked at exact indices.
constexpr double fs = 48000.0;
// The largest gain of the pan law: with left sqrt (1 - x) and right sqrt (1 + x), x = 1 gives 0
// and sqrt (2), while x = 0 leaves both sides at 1.
const double root2 = std::sqrt (2.0);

// 1/8 at 120 BPM: cycle k starts at sample 12000 k; c = p / 0.5.
size_t cycleStart (int k) { return (size_t) k * 12000; }

// Length 50 % opens the first 6000 samples of a cycle and each 0.5 ms ramp lasts 24 samples, so a
// probe away from the edges reads a plain 1 or 0.
EngineHarness pulseWith (double phaseDeg, int mode)
{
    EngineHarness h (fs);
    h.parameters.stereoPhaseDeg = phaseDeg;
    h.parameters.stereoMode = mode;
    h.parameters.attackMs = 0.5;
    h.parameters.releaseMs = 0.5;
    h.parameters.lengthPct = 50.0;
    return h;
}

TEST (EngineStereo, PulseModeOffsetsTheRightEnvelope)
{
    // clang-format off
    struct Probe { double phase; float left, right; };
    // The right channel runs ahead by degrees / 360 of a cycle. At 90 degrees, phase 0.8 puts it
    // at 1.05, open again, and phase 0.35 puts it at 0.6, already shut. A delay instead would swap
    // those results; 180 degrees alone could not tell the two apart.
    struct Case { const char* name; double degrees; std::vector<Probe> probes; };
    const Case cases[] = {
        { "0 degrees",   0.0,   { { 0.25, 1, 1 }, { 0.75, 0, 0 } } },
        { "90 degrees",  90.0,  { { 0.35, 1, 0 }, { 0.45, 1, 0 }, { 0.6, 0, 0 }, { 0.8, 0, 1 }, { 0.1, 1, 1 } } },
        { "180 degrees", 180.0, { { 0.25, 1, 0 }, { 0.75, 0, 1 } } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto h = pulseWith (c.degrees, 0);
        h.run (60000);
        for (const auto& probe : c.probes)
        {
            const size_t i = cycleStart (3) + (size_t) (probe.phase * 12000);
            EXPECT_NEAR (h.gainLeft[i], probe.left, 1e-6) << c.name << " left at phase " << probe.phase;
            EXPECT_NEAR (h.gainRight[i], probe.right, 1e-6) << c.name << " right at phase " << probe.phase;
        }
    }
}

// Gains are read at cycle starts because cos (pi c) is at its extremes there: x is +spread for
// even c and -spread for odd c, with spread = degrees / 180. At 90 degrees an even start gives
// left sqrt (1 - 0.5) and right sqrt (1 + 0.5).
TEST (EngineStereo, PanGenerationsFollowTheirFlags)
{
    // Depth 0: no volume pulse, so only the movement is left.
    struct Case
    {
        const char* name;
        bool independentPan, soundRevision;
        double degrees, depth;
        double leftAtEven, rightAtEven, leftAtOdd, rightAtOdd;
    };
    // clang-format off
    const Case cases[] = {
        { "independent, 90 degrees, depth 0",   true,  true,  90.0, 0.0,
          std::sqrt (0.5), std::sqrt (1.5), std::sqrt (1.5), std::sqrt (0.5) },
        { "independent, 180 degrees, depth 0",  true,  true,  180.0, 0.0, 0.0, root2, root2, 0.0 },
        { "independent, earlier revision",      true,  false, 180.0, 0.0, 0.0, root2, root2, 0.0 },
        { "depth-scaled, depth 0: no movement", false, true,  180.0, 0.0, 1.0, 1.0, 1.0, 1.0 },
        // Pulse gain 0.5 at the cycle start, movement scaled to x = 0.5.
        { "depth-scaled, depth 50",             false, true,  180.0, 50.0,
          0.5 * std::sqrt (0.5), 0.5 * std::sqrt (1.5), 0.5 * std::sqrt (1.5), 0.5 * std::sqrt (0.5) },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto h = pulseWith (c.degrees, 1);
        h.parameters.independentPan = c.independentPan;
        h.parameters.soundRevision = c.soundRevision;
        h.parameters.depthPct = c.depth;
        h.run (60000);

        // Even and odd cycle starts (c = 4 and c = 3).
        EXPECT_NEAR (h.gainLeft[cycleStart (4)], c.leftAtEven, 1e-5) << c.name;
        EXPECT_NEAR (h.gainRight[cycleStart (4)], c.rightAtEven, 1e-5) << c.name;
        EXPECT_NEAR (h.gainLeft[cycleStart (3)], c.leftAtOdd, 1e-5) << c.name;
        EXPECT_NEAR (h.gainRight[cycleStart (3)], c.rightAtOdd, 1e-5) << c.name;
    }
}

TEST (EngineStereo, EarliestPanFollowsTheEnvelopeDifferenceWithoutVolumePulse)
{
    // Both flags off: x = (eR - eL) * depth, and no pulse gain.
    for (const double degrees : { 0.0, 180.0 })
    {
        auto h = pulseWith (degrees, 1);
        h.parameters.independentPan = false;
        h.parameters.soundRevision = false;
        h.parameters.outputDb = -6.0;
        h.run (60000);

        const double out = std::pow (10.0, -6.0 / 20.0);
        // Phases 0.25 and 0.75 of cycle 3, where at 180 degrees exactly one envelope is open: x is
        // -1 at the first and +1 at the second.
        const size_t leftOn = cycleStart (3) + 3000, rightOn = cycleStart (3) + 9000;

        if (degrees == 0.0)
        {
            // Equal envelopes cancel, so x stays 0. The two cycles scanned include their gaps,
            // where a volume pulse would pull the gain below the trim.
            for (size_t i = cycleStart (2); i < cycleStart (4); i += 500)
            {
                ASSERT_NEAR (h.gainLeft[i], out, 1e-6) << "only the output trim: sample " << i;
                ASSERT_NEAR (h.gainRight[i], out, 1e-6) << "only the output trim: sample " << i;
            }
        }
        else
        {
            EXPECT_NEAR (h.gainLeft[leftOn], root2 * out, 1e-5);
            EXPECT_NEAR (h.gainRight[leftOn], 0.0, 1e-5);
            EXPECT_NEAR (h.gainLeft[rightOn], 0.0, 1e-5);
            EXPECT_NEAR (h.gainRight[rightOn], root2 * out, 1e-5);
        }
    }
}

TEST (EngineStereo, PulseToPanCrossfadesLinearlyOverTenMilliseconds)
{
    auto h = pulseWith (90.0, 0);
    h.parameters.depthPct = 0.0;
    h.runUntilBeat (1.0); // c = 2: an even cycle start
    const size_t switchAt = h.gainLeft.size();
    // The harness hands parameters over with each block, so the new mode takes effect exactly at
    // switchAt.
    h.parameters.stereoMode = 1;
    h.run (960);

    // Spread 0.5 and c = 2 + k / 12000 at sample k after the switch.
    const auto panLeft = [] (size_t k) { return std::sqrt (1.0 - 0.5 * std::cos (3.14159265358979 * (2.0 + k / 12000.0))); };
    for (const size_t k : { 0u, 120u, 240u, 360u, 479u })
    {
        // The fade counts its first sample, so m runs from 1/480 at k = 0 to 1 at k = 479. The pan
        // keeps moving meanwhile: at k = 240, m is 0.502 and the gain about 0.498 + 0.502 * 0.708
        // = 0.853.
        const double m = (k + 1) / 480.0;
        EXPECT_NEAR (h.gainLeft[switchAt + k], (1.0 - m) + m * panLeft (k), 1e-5) << "sample " << k;
    }
    // Past the fade, the gain must stay on the pan curve alone.
    EXPECT_NEAR (h.gainLeft[switchAt + 600], panLeft (600), 1e-5);
}

TEST (EngineStereo, MonoPanUsesTheLeftPulseGainOnly)
{
    EngineHarness mono (fs, 1), reference (fs, 1);
    mono.parameters.stereoMode = 1;
    mono.parameters.stereoPhaseDeg = 180.0;
    mono.parameters.depthPct = 70.0;
    reference.parameters.depthPct = 70.0;
    mono.run (48000);
    reference.run (48000);
    // Exact equality, since any pan gain would show: at 180 degrees it would silence the left side
    // at even cycle starts.
    EXPECT_EQ (mono.gainLeft, reference.gainLeft);
}

} // namespace
