// --loop: the host position jumps back from the loop end to the loop start as
// a DAW loop does, and the plug-in's clock restarts at the first sample of the
// block that starts at the loop start. A cycle longer than a bar then starts
// afresh there; a cycle of a bar or less stays on the grid from beat 0.
#include "helpers/RenderTool.h"

#include <gtest/gtest.h>

namespace
{

using namespace rendertest;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int length = 12 * 48000;
constexpr double samplesPerBeat = 24000.0; // 120 BPM
constexpr float level = 0.25f;

struct Probe
{
    int samplesAfterJump; // negative: before the jump
    double gain;
};

struct LoopCase
{
    const char* name;
    const char* loop;
    double loopStart, loopEnd;
    int jumpSample; // the first sample played at the loop start
    Settings settings;
    std::vector<Probe> probes;
};

// Blocks of blockSize from the start, the one that reaches the loop end cut
// there, then blocks of blockSize again from the loop start.
std::vector<Block> loopedBlocks (int jumpSample, double loopStart)
{
    std::vector<Block> blocks;

    for (int start = 0; start < length;)
    {
        const bool afterJump = start >= jumpSample;
        const int limit = afterJump ? length : jumpSample;
        const int n = std::min (blockSize, limit - start);
        const double beat = afterJump ? loopStart + (start - jumpSample) / samplesPerBeat : start / samplesPerBeat;
        blocks.push_back ({ n, playingAt (beat, 120.0) });
        start += n;
    }

    return blocks;
}

TEST (RenderToolLoop, AHostLoopRestartsTheClockAtTheLoopStart)
{
    // With the default envelope (Length 65 %, attack 5 ms, release 40 ms,
    // Depth 100 %) the gain is the envelope: 0 in the gap, 1 on the hold.
    // clang-format off
    const LoopCase cases[] = {
        { "2 bars, loop 6:16: a new cycle starts at beat 6", "6:16", 6.0, 16.0, 384000, { { "rate_dial", 1 } },
          {
              { -1, 0.0 },       // beat 16 on the old grid: the second bar, gap
              { 0, 0.0 },        // cycle start
              { 120, 0.5 },      // half-way up the 5 ms attack
              { 12000, 1.0 },    // beat 6.5: on the hold (the old grid would be in the gap)
              { 108000, 0.0 },   // beat 10.5: the new cycle's second bar is gap (the old grid's first holds)
          } },
        { "1 bar, loop 6:16: the grid from beat 0 holds", "6:16", 6.0, 16.0, 384000, { { "rate_dial", 2 } },
          {
              { -1, 0.0 },       // the end of a bar: gap
              { 96, 1.0 },       // beat 6 is half a cycle in: on the hold at once
              { 19200, 0.0 },    // beat 6.8 = 2.8 beats in: past the 2.6-beat window
              { 48120, 0.5 },    // beat 8 starts a cycle on the grid: half-way up the attack
          } },
        { "2 bars, loop 6:15.3: the jump cuts the block at the loop end", "6:15.3", 6.0, 15.3, 367200, { { "rate_dial", 1 } },
          {
              { -1, 0.0 },
              { 120, 0.5 },
              { 12000, 1.0 },
          } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto input = constantSignal (1, length, level);
        ASSERT_TRUE (writeWav (folder.file ("input.wav"), input, rate));

        juce::StringArray arguments { folder.path ("input.wav"), "-o", folder.path ("looped.wav"), "--bit-depth", "32",
                                      "--block-size", juce::String (blockSize), "--bpm", "120", "--loop", c.loop };
        arguments.addArray (setArguments (c.settings));
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto output = readAudio (folder.file ("looped.wav"));
        ASSERT_TRUE (output.valid);
        ASSERT_EQ (output.samples.getNumSamples(), length);

        for (const auto& probe : c.probes)
        {
            const double gain = output.samples.getSample (0, c.jumpSample + probe.samplesAfterJump) / level;
            EXPECT_NEAR (gain, probe.gain, 2.0e-3) << probe.samplesAfterJump << " samples after the jump";
        }

        // And the whole file is what the engine makes of the looped timing.
        const auto expected = engineResult (input, rate, parametersFor (c.settings), loopedBlocks (c.jumpSample, c.loopStart));
        EXPECT_LT (maxDifference (output.samples, expected), 1.0e-6f);
    }
}

TEST (RenderToolLoop, ALoopThatIsNeverReachedChangesNothing)
{
    TempFolder folder;
    const auto input = constantSignal (1, 48000, level);
    ASSERT_TRUE (writeWav (folder.file ("input.wav"), input, rate));

    const auto render = [&] (const juce::StringArray& extra, const juce::String& name) {
        juce::StringArray arguments { folder.path ("input.wav"), "-o", folder.path (name), "--bit-depth", "32",
                                      "--set", "rate_dial=1", "--start-beat", "3" };
        arguments.addArray (extra);
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudio (folder.file (name)).samples;
    };

    // Playback starts past the loop end, so the position never jumps.
    const auto plain = render ({}, "plain.wav");
    const auto looped = render ({ "--loop", "0:2" }, "looped.wav");
    EXPECT_EQ (maxDifference (plain, looped), 0.0f);
    EXPECT_GT (maxDifference (plain, input), 0.1f);
}

} // namespace
