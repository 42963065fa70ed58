// thrennox-render's sound settings reach the hosted bundle: a factory preset,
// a state file and --set values, applied in that order, sound as the engine
// does with the same parameters.
#include "helpers/RenderTool.h"
#include "ui/Presets.h"

#include <gtest/gtest.h>

namespace
{

using namespace rendertest;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// Two seconds, or one 4/4 bar at 120 BPM. 96000 / 512 is 187.5, so the length is no whole number
// of blocks.
constexpr int length = 96000;

std::vector<Block> fromBeatZeroAt120()
{
    // At 48 kHz and 120 BPM a beat lasts 24000 samples, so a block starting at sample 512 is at
    // beat 0.0213. render passes no tempo, start beat or block size, so these values must match
    // the tool's defaults.
    return steadyBlocks (length, blockSize, [] (int start) { return playingAt (start / 24000.0, 120.0); });
}

class RenderToolSound : public ::testing::Test
{
protected:
    // The same samples go to the tool as a file and to the engine from memory. A fatal failure
    // here keeps the test body from running.
    void SetUp() override
    {
        input = testSignal (2, length, rate);
        ASSERT_TRUE (writeWav (folder.file ("input.wav"), input, rate));
    }

    // Each call names the same out.wav, so the samples are read back before a later call can
    // replace them. The exit code is checked with EXPECT because ASSERT can't be used in a
    // function that returns a value.
    juce::AudioBuffer<float> render (const juce::StringArray& extra)
    {
        juce::StringArray arguments { folder.path ("input.wav"), "-o", folder.path ("out.wav"), "--bit-depth", "32" };
        arguments.addArray (extra);
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudio (folder.file ("out.wav")).samples;
    }

    juce::AudioBuffer<float> expected (const Processor& processor) const
    {
        return engineResult (input, rate, processor.parameters(), fromBeatZeroAt120());
    }

    // The ending of the name matters to the tool: the last test writes one state as .thrennox and
    // as .state and expects different results. A failed write ends only this helper, not the
    // calling test.
    void writeState (Processor& processor, const juce::String& name)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        ASSERT_TRUE (folder.file (name).replaceWithData (block.getData(), block.getSize()));
    }

    TempFolder folder;
    juce::AudioBuffer<float> input;
};

TEST_F (RenderToolSound, ListPresetsPrintsTheFactoryNames)
{
    const auto run = runTool ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const juce::StringArray expectedNames { "Frantic Pulse", "Get To Da Choppa", "Heated Bar Accents", "Heavy Quarters",
                                            "Just Distortion", "Mini Riser", "Pan Pulse", "Utter Annihilation",
                                            "Warm Tremolo", "Wide Movement" };
    // The comparison is ordered, so the tool must list the names in this sequence. Trimming first
    // keeps the final newline from adding an empty entry.
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()), expectedNames) << run.output;
}

TEST_F (RenderToolSound, EveryFactoryPresetRendersAsTheEngineWithThatPreset)
{
    const auto plain = render ({});

    for (const auto& name : ui::presets::factoryNames())
    {
        SCOPED_TRACE (name);
        // A new processor for each preset, so no value from the one before can linger in the
        // expected result.
        Processor processor;
        ASSERT_TRUE (ui::presets::loadFactory (processor, name));

        const auto output = render ({ "--preset", name });
        EXPECT_LT (maxDifference (output, expected (processor)), 1.0e-6f);
    }

    // The presets are really in: they do not sound like the defaults.
    EXPECT_GT (maxDifference (render ({ "--preset", "Get To Da Choppa" }), plain), 0.05f);
    EXPECT_GT (maxDifference (render ({ "--preset", "Pan Pulse" }), plain), 0.05f);
}

TEST_F (RenderToolSound, SetValuesApplyAfterThePresetWhereverTheyStand)
{
    Processor processor;
    ASSERT_TRUE (ui::presets::loadFactory (processor, "Warm Tremolo"));
    // Dial position 3 is what the text 1/2 selects. The command line below puts both --set options
    // before --preset, so a tool that worked strictly from left to right would let the preset
    // overwrite them.
    applySettings (processor, { { "depth_pct", 40 }, { "rate_dial", 3 } });

    const auto output = render ({ "--set", "depth_pct=40", "--set", "rate_dial=1/2", "--preset", "Warm Tremolo" });
    EXPECT_LT (maxDifference (output, expected (processor)), 1.0e-6f);
}

TEST_F (RenderToolSound, AStateFileRendersAsTheStateItHolds)
{
    Processor saved;
    applySettings (saved, { { "rate_dial", 6 }, { "timing", 2 }, { "depth_pct", 55 }, { "stereo_mode", 1 }, { "stereo_phase", 60 }, { "length_pct", 30 } });
    writeState (saved, "song.state");

    const auto output = render ({ "--state", folder.path ("song.state") });
    EXPECT_LT (maxDifference (output, expected (saved)), 1.0e-6f);
    // Guards against a match that means nothing, where tool and engine both pass the input
    // through.
    EXPECT_GT (maxDifference (output, input), 0.05f);

    // A state file given with a preset wins over it, and --set over both.
    const auto layered = render ({ "--preset", "Frantic Pulse", "--state", folder.path ("song.state"), "--set", "depth_pct=90" });
    // `saved` still holds the values of song.state, so only the depth has to change. Nothing of
    // Frantic Pulse is added, since the state replaces it.
    applySettings (saved, { { "depth_pct", 90 } });
    EXPECT_LT (maxDifference (layered, expected (saved)), 1.0e-6f);
}

TEST_F (RenderToolSound, AStateThroughAPipeRendersAsTheFile)
{
    Processor saved;
    // Bypass is left alone here: a pipe's path lacks the .thrennox ending, and the expected sound
    // should not hang on which kind of state the tool takes it for.
    applySettings (saved, { { "rate_dial", 6 }, { "depth_pct", 65 }, { "length_pct", 40 } });
    writeState (saved, "my.thrennox");

    // What a shell makes of --state <(cat my.thrennox): a pipe that reports no size.
    const auto run = runInShell ("TOOL " + folder.path ("input.wav") + " -o " + folder.path ("out.wav")
                                 + " --bit-depth 32 --state <(cat " + folder.path ("my.thrennox") + ")");
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto output = readAudio (folder.file ("out.wav")).samples;
    EXPECT_LT (maxDifference (output, expected (saved)), 1.0e-6f);
    EXPECT_GT (maxDifference (output, input), 0.05f);
}

TEST_F (RenderToolSound, APresetFileKeepsTheBypassAHostStateRestoresIt)
{
    Processor saved;
    applySettings (saved, { { "rate_dial", 6 }, { "bypass", 1 } });
    // Both files hold the state of the same processor, so only the ending can make the tool treat
    // them differently.
    writeState (saved, "bypassed.thrennox");
    writeState (saved, "bypassed.state");

    // As a preset: bypass stays off, the pulse runs.
    Processor asPreset;
    applySettings (asPreset, { { "rate_dial", 6 } });
    EXPECT_LT (maxDifference (render ({ "--state", folder.path ("bypassed.thrennox") }), expected (asPreset)), 1.0e-6f);

    // As a host's saved state: bypassed, the input passes unchanged.
    EXPECT_LT (maxDifference (render ({ "--state", folder.path ("bypassed.state") }), input), 1.0e-6f);
}

} // namespace
