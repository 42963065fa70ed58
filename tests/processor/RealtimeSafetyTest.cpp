// processBlock allocates nothing and takes no lock, in every mode.
#include "helpers/ProcessorFixture.h"
#include "helpers/RealtimeAudit.h"
#include "hosting/SimulatedPlayHead.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace
{

// Counts heap allocations and locks between audit::begin() and audit::end() and requires zero for
// the calls made on the audio thread. This first test allocates and locks on purpose, because a
// zero elsewhere means something only if the counter can see both. The second runs a list of
// settings through whole blocks, at two sample rates and with two flags on or off, and also checks
// that the output stays finite. The last does the same count for parameter changes. Setup, buffers
// and messages have to stay outside the counted stretch, as they may allocate themselves.
TEST (RealtimeAudit, SeesAllocationsAndLocks)
{
    std::mutex mutex;
    audit::begin();
    {
        // One allocation through the C++ allocator here and one through malloc below, one lock
        // from the standard library and one from JUCE: the counter has to catch each kind.
        std::vector<int> v (100);
        std::lock_guard<std::mutex> lock (mutex);
        juce::CriticalSection section;
        const juce::ScopedLock framework (section);
        void* volatile raw = std::malloc (64); // volatile: the pair may not be optimised away
        std::free (raw);
    }
    // Called after the inner scope has closed, so the releases fall inside the counted stretch
    // too.
    const auto counts = audit::end();
    // At least 2, not exactly 2, as a library may allocate more for the same work.
    EXPECT_GE (counts.allocations, 2);
    EXPECT_GE (counts.locks, 2);
}

// Filled by position in the list below, so the trailing true, false, true of the non-finite entry
// means playing, not bypassed, bad samples.
struct Setting
{
    const char* name;
    // Plain values, converted to normalised ones when they are applied. Parameters not named keep
    // their defaults; "stopped, running free" relies on run_while_stopped being on by default.
    std::vector<std::pair<const char*, float>> values;
    bool playing = true;
    bool bypassBlocks = false;
    bool badSamples = false; // NaN, infinities and a huge value in every block
    // Must not exceed the 512 given to prepareToPlay, and a setting with badSamples needs at least
    // 451, as the last bad sample goes to index 450.
    int blockSize = 512;
};

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    // clang-format off
    const Setting settings[] = {
        { "plain pulse", {} },
        { "pan, snapped long rate", { { "stereo_mode", 1 }, { "stereo_phase", 120 }, { "rate_dial", 1 },
                                      { "snap_rate", 1 }, { "timing", 1 } } },
        { "hz mode", { { "rate_mode", 1 }, { "rate_hz", 13 } } },
        { "stopped, running free", {}, false },
        { "bypass parameter", { { "bypass", 1 } } },
        { "host bypass", {}, true, true },
        { "every build feature", { { "build_enabled", 1 }, { "build_pct", 100 }, { "drive_pct", 100 },
                                   { "drive_character", 2 }, { "filter_type", 2 }, { "harmonic_mode", 1 },
                                   { "drive_link", 0 }, { "stereo_mode", 1 }, { "stereo_phase", 180 } } },
        { "non-finite input, every build feature", { { "build_enabled", 1 }, { "build_pct", 100 }, { "drive_pct", 100 },
                                                     { "drive_character", 2 }, { "filter_type", 2 }, { "harmonic_mode", 1 } },
          true, false, true },
        // Blocks that end inside the engine's passes and the drive model's groups of frames.
        { "every build feature, short odd blocks", { { "build_enabled", 1 }, { "build_pct", 60 }, { "drive_pct", 100 },
                                                     { "drive_character", 2 }, { "filter_type", 2 }, { "harmonic_mode", 1 },
                                                     { "stereo_mode", 1 }, { "stereo_phase", 120 } },
          true, false, false, 61 },
    };
    // clang-format on

    for (const double sampleRate : { 44100.0, 48000.0 })
    {
        for (const auto& setting : settings)
        {
            // Nine settings, two sample rates and two revisions make 36 runs, each with a
            // processor of its own.
            for (const bool earlierRevision : { false, true })
            {
                Processor processor;
                for (const auto& [id, plain] : setting.values)
                {
                    auto* p = processor.parameterTree.getParameter (id);
                    p->setValueNotifyingHost (p->convertTo0to1 (plain));
                }
                // The two flags go off together; driveModel keeps its default in both runs.
                processor.soundRevision = ! earlierRevision;
                processor.independentPan = ! earlierRevision;

                hosting::SimulatedPlayHead playHead;
                playHead.playing = setting.playing;
                processor.setPlayHead (&playHead);
                // Prepared for 512 samples even when the blocks have 61: the size given here is a
                // maximum, and shorter blocks must not cause a new allocation.
                processor.prepareToPlay (sampleRate, 512);

                const int n = setting.blockSize;
                juce::AudioBuffer<float> buffer (2, n);
                juce::MidiBuffer midi;
                juce::Random noise (3);

                long allocations = 0, locks = 0, nonFinite = 0;
                // 200 blocks of 512 samples last about 2.1 s at 48 kHz, so the run gets well past
                // the first block.
                for (int block = 0; block < 200; ++block)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; ++i)
                            buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

                    if (setting.badSamples)
                    {
                        // Written over the noise, and again in each block. 1.0e30f is itself
                        // finite, but its square is beyond the range of a float and would become
                        // infinite.
                        buffer.setSample (0, 17, std::numeric_limits<float>::quiet_NaN());
                        buffer.setSample (1, 200, std::numeric_limits<float>::infinity());
                        buffer.setSample (0, 301, -std::numeric_limits<float>::infinity());
                        buffer.setSample (1, 450, 1.0e30f);
                    }

                    audit::begin();
                    if (setting.bypassBlocks)
                        processor.processBlockBypassed (buffer, midi);
                    else
                        processor.processBlock (buffer, midi);
                    // Ends the count before the sums, the checks and the strings, which are not
                    // part of the audio call.
                    const auto counts = audit::end();

                    allocations += counts.allocations;
                    locks += counts.locks;

                    // Holds for the bad input too: NaN and infinity must neither pass through nor
                    // linger into later blocks.
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; ++i)
                            nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
                    playHead.advance (n, sampleRate);
                }

                const auto where = juce::String (setting.name) + (earlierRevision ? ", earlier revision" : "")
                                 + " at " + juce::String (sampleRate);
                // Checked once per run on the totals, so a fault in each block gives one message
                // instead of 200.
                EXPECT_EQ (allocations, 0) << where;
                EXPECT_EQ (locks, 0) << where;
                EXPECT_EQ (nonFinite, 0) << where;
            }
        }
    }
}

TEST (RealtimeSafety, ASwitchSetOnTheAudioThreadNeitherAllocatesNorLocks)
{
    // The VST3 wrapper hands host automation to the parameter on the audio
    // thread; a value that is neither 0 nor 1 only raises a flag there.
    Processor processor;
    for (const auto* id : { "snap_rate", "build_enabled", "harmonic_mode", "drive_link", "run_while_stopped", "bypass" })
    {
        auto* p = processor.parameterTree.getParameter (id);
        audit::begin();
        // Two values between the ends, one on either side of the halfway point, then both ends.
        // setValue() changes the parameter without notifying the host, unlike the setup in the
        // test above.
        for (const float value : { 0.26f, 0.74f, 1.0f, 0.0f })
            p->setValue (value);
        // Read before the expectations, whose messages may allocate.
        const auto counts = audit::end();
        EXPECT_EQ (counts.allocations, 0) << id;
        EXPECT_EQ (counts.locks, 0) << id;
    }
}

} // namespace
