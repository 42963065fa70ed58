// Each snapshot field comes from its own parameter: every parameter is set to
// a value no other one has, and the fields and the rendered output are checked
// against the values set, not against the processor's own snapshot.
#include "helpers/ProcessorFixture.h"
#include "hosting/SimulatedPlayHead.h"

#include <cmath>

namespace
{

// A float parameter set to a normalised position, with the plain value that
// position stands for on the parameter's range.
struct FloatSetting
{
    const char* id;
    // The positions are sums of powers of two, such as 0.375 or 0.0625, so a float holds them
    // exactly.
    float position;
    double plain;
};

// One full set of processor settings beside the snapshot it should produce. The expected side is
// written by hand and must be changed along with the settings.
struct Scenario
{
    const char* name;
    std::vector<FloatSetting> floats;
    std::vector<std::pair<const char*, float>> choices; // plain indices, switches 0 or 1
    // These are set on the processor directly, as no parameter stands behind them.
    bool driveModel, soundRevision, independentPan;
    pulse::Parameters expected; // the same values in engine units
};

// rate_hz maps position p to 0.01 + 39.99 p^(1 / 0.35).
double rateHzAt (double position) { return 0.01 + 39.99 * std::pow (position, 1.0 / 0.35); }

pulse::Parameters syncWithBuild()
{
    pulse::Parameters p;
    // Dial 6 in the scenario below; the dial is the one choice that fills two fields.
    p.rate = 2; // "1/16"
    p.extraRate = 0;
    p.timing = 1;
    p.snapRate = true;
    // 0.5 + 249.5 * 0.0625, the attack range at position 0.0625. The release follows the same way
    // from its own range: 0.5 + 499.5 * 0.125 = 62.9375.
    p.attackMs = 16.09375;
    p.releaseMs = 62.9375;
    p.lengthPct = 52.5;
    p.depthPct = 75.0;
    p.stereoMode = 1;
    p.stereoPhaseDeg = 67.5;
    p.buildEnabled = true;
    p.buildPct = 62.5;
    p.filterType = 2;
    p.harmonicMode = true;
    p.drivePct = 87.5;
    p.driveCharacter = 0;
    p.driveLink = false;
    // -24 + 30 * 0.5, halfway between -24 and 6 dB.
    p.outputDb = -9.0;
    p.rateModeHz = false;
    // Expected even though rateModeHz is off: the snapshot carries the rate in Hz in either mode.
    p.rateHz = rateHzAt (0.5);
    p.runWhileStopped = true;
    p.driveModel = false;
    p.soundRevision = true;
    p.independentPan = false;
    return p;
}

pulse::Parameters hzWithEarlierRevision()
{
    pulse::Parameters p;
    // Dial 0, which the snapshot splits into rate 1 and extraRate 1.
    p.rate = 1; // "4 bars"
    p.extraRate = 1;
    p.timing = 2;
    p.snapRate = false;
    // Attack, release, length and build all sit at position 0.25 here, but their ranges differ, so
    // the results do too: 62.875, 125.375, 28.75 and 25.
    p.attackMs = 62.875;
    p.releaseMs = 125.375;
    p.lengthPct = 28.75;
    p.depthPct = 50.0;
    p.stereoMode = 0;
    p.stereoPhaseDeg = 135.0;
    p.buildEnabled = true;
    p.buildPct = 25.0;
    p.filterType = 1;
    p.harmonicMode = false;
    p.drivePct = 37.5;
    p.driveCharacter = 1;
    p.driveLink = true;
    p.outputDb = -1.5;
    p.rateModeHz = true;
    // 0.01 + 39.99 * 0.25^(1 / 0.35), about 0.77 Hz, as the skew leaves little at the low end.
    p.rateHz = rateHzAt (0.25);
    p.runWhileStopped = false;
    p.driveModel = true;
    p.soundRevision = false;
    p.independentPan = true;
    return p;
}

// Floats all different within each scenario; the four choices so that every
// pair of them differs in at least one scenario.
const Scenario scenarios[] = {
    { "sync with Build",
      { { "attack_ms", 0.0625f, 16.09375 }, { "release_ms", 0.125f, 62.9375 }, { "length_pct", 0.5f, 52.5 }, { "depth_pct", 0.75f, 75.0 }, { "stereo_phase", 0.375f, 67.5 }, { "build_pct", 0.625f, 62.5 }, { "drive_pct", 0.875f, 87.5 }, { "output_db", 0.5f, -9.0 }, { "rate_hz", 0.5f, rateHzAt (0.5) } },
      { { "rate_dial", 6.0f }, { "timing", 1.0f }, { "snap_rate", 1.0f }, { "stereo_mode", 1.0f }, { "build_enabled", 1.0f }, { "filter_type", 2.0f }, { "harmonic_mode", 1.0f }, { "drive_character", 0.0f }, { "drive_link", 0.0f }, { "bypass", 0.0f }, { "rate_mode", 0.0f }, { "run_while_stopped", 1.0f } },
      false,
      true,
      false,
      syncWithBuild() },
    { "Hz with the earlier revision",
      { { "attack_ms", 0.25f, 62.875 }, { "release_ms", 0.25f, 125.375 }, { "length_pct", 0.25f, 28.75 }, { "depth_pct", 0.5f, 50.0 }, { "stereo_phase", 0.75f, 135.0 }, { "build_pct", 0.25f, 25.0 }, { "drive_pct", 0.375f, 37.5 }, { "output_db", 0.75f, -1.5 }, { "rate_hz", 0.25f, rateHzAt (0.25) } },
      { { "rate_dial", 0.0f }, { "timing", 2.0f }, { "snap_rate", 0.0f }, { "stereo_mode", 0.0f }, { "build_enabled", 1.0f }, { "filter_type", 1.0f }, { "harmonic_mode", 0.0f }, { "drive_character", 1.0f }, { "drive_link", 1.0f }, { "bypass", 0.0f }, { "rate_mode", 1.0f }, { "run_while_stopped", 0.0f } },
      true,
      false,
      true,
      hzWithEarlierRevision() },
};

struct SnapshotWiring : ProcessorFixture
{
    // A scenario lists 9 floats and 12 choices, which together are the 21 parameters, so nothing
    // is left over from the scenario before. A parameter added to the processor belongs in both
    // scenarios.
    void apply (const Scenario& s)
    {
        for (const auto& f : s.floats)
            parameter (f.id).setValueNotifyingHost (f.position);
        for (const auto& [id, index] : s.choices)
            set (id, index);
        processor.driveModel = s.driveModel;
        processor.soundRevision = s.soundRevision;
        processor.independentPan = s.independentPan;
    }
};

} // namespace

TEST_F (SnapshotWiring, EveryFieldHoldsItsOwnParametersValue)
{
    for (const auto& scenario : scenarios)
    {
        apply (scenario);
        // Both scenarios run on the same processor, so a field that kept its value from the first
        // would fail in the second wherever the two differ.
        const auto s = processor.parameters();
        const auto& e = scenario.expected;
        const char* name = scenario.name;

        EXPECT_EQ (s.rate, e.rate) << name;
        EXPECT_EQ (s.extraRate, e.extraRate) << name;
        EXPECT_EQ (s.timing, e.timing) << name;
        EXPECT_EQ (s.stereoMode, e.stereoMode) << name;
        EXPECT_EQ (s.filterType, e.filterType) << name;
        EXPECT_EQ (s.driveCharacter, e.driveCharacter) << name;
        // The floats get a tolerance because the parameters work in single precision and the
        // expected values are doubles; the integers and flags must match exactly.
        EXPECT_NEAR (s.attackMs, e.attackMs, 1e-4) << name;
        EXPECT_NEAR (s.releaseMs, e.releaseMs, 1e-4) << name;
        EXPECT_NEAR (s.lengthPct, e.lengthPct, 1e-4) << name;
        EXPECT_NEAR (s.depthPct, e.depthPct, 1e-4) << name;
        EXPECT_NEAR (s.outputDb, e.outputDb, 1e-4) << name;
        EXPECT_NEAR (s.buildPct, e.buildPct, 1e-4) << name;
        EXPECT_NEAR (s.drivePct, e.drivePct, 1e-4) << name;
        EXPECT_NEAR (s.stereoPhaseDeg, e.stereoPhaseDeg, 1e-4) << name;
        EXPECT_NEAR (s.rateHz, e.rateHz, 1e-4) << name;
        EXPECT_EQ (s.buildEnabled, e.buildEnabled) << name;
        EXPECT_EQ (s.driveLink, e.driveLink) << name;
        EXPECT_EQ (s.harmonicMode, e.harmonicMode) << name;
        EXPECT_EQ (s.snapRate, e.snapRate) << name;
        EXPECT_EQ (s.rateModeHz, e.rateModeHz) << name;
        EXPECT_EQ (s.runWhileStopped, e.runWhileStopped) << name;
        EXPECT_EQ (s.driveModel, e.driveModel) << name;
        EXPECT_EQ (s.soundRevision, e.soundRevision) << name;
        EXPECT_EQ (s.independentPan, e.independentPan) << name;
    }
}

// Complements the scenarios, where several switches share the same value and a swapped pair could
// go unseen.
TEST_F (SnapshotWiring, EachSwitchAndFlagReachesOnlyItsOwnField)
{
    // One switch or flag on at a time, everything else off.
    const char* switches[] = { "snap_rate", "build_enabled", "harmonic_mode", "drive_link", "rate_mode",
                               "run_while_stopped", "bypass" };
    // Slots 0 to 6 follow the order of switches and 7 to 9 are the three flags. The snapshot is
    // given no bypass field here, so slot 6 is a constant false that keeps the numbering aligned.
    const auto fields = [] (const pulse::Parameters& s) {
        return std::vector<bool> { s.snapRate, s.buildEnabled, s.harmonicMode, s.driveLink, s.rateModeHz,
                                   s.runWhileStopped, false, s.driveModel, s.soundRevision, s.independentPan };
    };

    for (int on = 0; on < 10; ++on)
    {
        // When on is 7 or more this turns the seven switches off, and one of the flags below goes
        // on instead.
        for (int k = 0; k < 7; ++k)
            set (switches[k], k == on ? 1.0f : 0.0f);
        processor.driveModel = on == 7;
        processor.soundRevision = on == 8;
        processor.independentPan = on == 9;

        const auto got = fields (processor.parameters());
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ (got[(size_t) k], k == on && k != 6) << "only field " << on << " on; field " << k;
    }
}

TEST_F (SnapshotWiring, OutputIsTheEnginesForTheValuesSet)
{
    // The processor renders the host's blocks; an engine of our own renders
    // the same blocks with the values set, written out by hand above.
    constexpr double fs = 48000.0;
    constexpr int blockSize = 480;

    for (const auto& scenario : scenarios)
    {
        // The fixture's processor serves both scenarios, so it is prepared again to start level
        // with the new reference engine.
        processor.prepareToPlay (fs, blockSize);
        apply (scenario);
        pulse::Engine reference;
        reference.prepare (fs);

        hosting::SimulatedPlayHead playHead;
        // Starts between two beats, so a position that is dropped or taken as 0 would shift the
        // pulse and show up in the output.
        playHead.ppqPosition = 1.3;
        processor.setPlayHead (&playHead);
        juce::Random noise (11);
        juce::MidiBuffer midi;
        float worst = 0.0f;

        for (int block = 0; block < 100; ++block)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, noise.nextFloat() - 0.5f);
            juce::AudioBuffer<float> expected (buffer);

            // Read before advance(), so both sides get the same position. The tempo and 4/4 are
            // written out and have to agree with what the simulated play head reports.
            const pulse::Timing timing { *playHead.ppqPosition, 120.0, true, true, 4, 4 };
            processor.processBlock (buffer, midi);
            // Uses the hand-written values, not processor.parameters(): two parameters swapped in
            // the snapshot would otherwise reach both sides alike and cancel out.
            reference.process (expected.getArrayOfWritePointers(), 2, blockSize, scenario.expected, timing, false);
            playHead.advance (blockSize, fs);

            // Keeps the largest difference over both channels and all 100 blocks, one second of
            // sound.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    worst = std::max (worst, std::abs (buffer.getSample (ch, i) - expected.getSample (ch, i)));
        }
        // Not exact equality: the processor's values have passed through float parameters, while
        // the reference gets doubles, so tiny differences are expected.
        EXPECT_LT (worst, 1e-4f) << scenario.name;
    }
}
