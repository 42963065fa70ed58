// --position-ticks: the host reports each block's position rounded to 1/N of a
// quarter note, as DAWs that count musical time in ticks do, loops included.
#include "helpers/RenderTool.h"

#include <gtest/gtest.h>

namespace
{

using namespace rendertest;

constexpr double rate = 48000.0;
constexpr float level = 0.25f;

struct TicksCase
{
    const char* name;
    // ticks is the number of steps per quarter note, blockSize a number of samples.
    int ticks, blockSize;
    double bpm;
    int numerator, denominator;
    // Both loop points are in quarter notes, while length below is in samples.
    double loopStart, loopEnd; // loopEnd 0: no loop
    int length;
};

// Renders a constant signal with the tool, rebuilds the tool's block list by hand and runs the
// engine on that list twice, with rounded and with exact starts. The tool must match the first run
// and differ from the second.
TEST (RenderToolTicks, TheClockSeesEveryBlockStartRoundedToTheTick)
{
    const TicksCase cases[] = {
        { "1/1920 in blocks of 8192 at 120 BPM", 1920, 8192, 120.0, 4, 4, 0.0, 0.0, 10 * 48000 },
        { "1/960 at 97 BPM in 7/8, loop 1.5:10", 960, 512, 97.0, 7, 8, 1.5, 10.0, 10 * 48000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto input = constantSignal (2, c.length, level);
        ASSERT_TRUE (writeWav (folder.file ("input.wav"), input, rate));

        juce::StringArray arguments { folder.path ("input.wav"), "-o", folder.path ("out.wav"), "--bit-depth", "32",
                                      "--set", "rate_dial=1", "--bpm", juce::String (c.bpm),
                                      "--timesig", juce::String (c.numerator) + "/" + juce::String (c.denominator),
                                      "--block-size", juce::String (c.blockSize), "--position-ticks", juce::String (c.ticks) };
        if (c.loopEnd > 0.0)
            arguments.addArray ({ "--loop", juce::String (c.loopStart) + ":" + juce::String (c.loopEnd) });
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto output = readAudio (folder.file ("out.wav"));
        ASSERT_TRUE (output.valid);

        // The blocks a DAW plays, each reported at its exact start rounded
        // to the nearest tick; a loop cuts the block at its end.
        const double step = c.bpm / (60.0 * rate);
        std::vector<Block> rounded, exact;
        double segmentStart = 0.0;
        int segment = 0;
        for (int done = 0; done < c.length;)
        {
            int n = std::min (c.blockSize, c.length - done);
            // Stays -1 without a loop, which segment can never equal after a block.
            int loopEnd = -1;
            if (c.loopEnd > 0.0 && segmentStart < c.loopEnd)
            {
                // Samples from the segment start to the loop end, rounded up: 10 beats at 97 BPM
                // are 296907.2 samples, so 296908. The small subtraction keeps floating-point
                // error from adding a sample to a whole result.
                loopEnd = (int) std::ceil ((c.loopEnd - segmentStart) / step - 1.0e-9);
                n = std::min (n, loopEnd - segment);
            }
            // Multiplying from the segment start keeps rounding errors from adding up over the
            // blocks.
            const double position = segmentStart + segment * step;
            // At 120 BPM the second block of 8192 starts at beat 0.341333, which is 655.36 ticks
            // of 1/1920 and is reported as 655.
            rounded.push_back ({ n, playingAt (std::round (position * c.ticks) / c.ticks, c.bpm, c.numerator, c.denominator) });
            exact.push_back ({ n, playingAt (position, c.bpm, c.numerator, c.denominator) });
            segment += n;
            done += n;
            if (segment == loopEnd)
            {
                segmentStart = c.loopStart;
                segment = 0;
            }
        }

        const auto parameters = parametersFor ({ { "rate_dial", 1.0f } });
        EXPECT_EQ (maxDifference (output.samples, engineResult (input, rate, parameters, rounded)), 0.0f);
        // Without this check, a tool that ignored the option could pass whenever rounding happened
        // to change nothing.
        EXPECT_GT (maxDifference (output.samples, engineResult (input, rate, parameters, exact)), 0.0f)
            << "the rounding must change some edges";
    }
}

} // namespace
