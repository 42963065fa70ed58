// thrennox-render end to end: the tool hosts the built bundle, and what it
// writes must be what the pulse engine itself makes of the same input under
// the same transport and settings.
#include "helpers/RenderTool.h"
#include "helpers/SoundFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace rendertest;

// One transport described twice: as options for the tool and as a function giving the engine its
// timing. The two must be changed together, or the case compares different positions.
struct TransportCase
{
    const char* name;
    juce::StringArray transportArguments;
    Settings settings;
    // Takes the first sample of a block. While stopped or without a play head, the result is the
    // same for every block.
    std::function<pulse::Timing (int startSample)> timingAt;
    bool changesTheSignal; // false: the plug-in is expected to pass the input unchanged
};

constexpr double rate = 44100.0;
// Passed to the tool and used for the engine's blocks too, so both get their timing at the same
// samples. The short block at the end has 101430 - 338 * 300 = 30 samples.
constexpr int blockSize = 300;
constexpr int length = 101430; // 2.3 s: 338 full blocks and a short one

class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        input = testSignal (2, length, rate);
        ASSERT_TRUE (writeWav (folder.file ("input.wav"), input, rate));
    }

    // `extra` goes behind the fixed arguments, so a test can override them, as the 24-bit test
    // does with a second --bit-depth. Tests that compare two renders give each its own output
    // name.
    Audio render (const juce::StringArray& extra, const juce::String& outputName = "output.wav")
    {
        juce::StringArray arguments { folder.path ("input.wav"), "--output", folder.path (outputName),
                                      "--bit-depth", "32", "--block-size", juce::String (blockSize) };
        arguments.addArray (extra);
        last = runTool (arguments);
        EXPECT_TRUE (last.finished);
        EXPECT_EQ (last.exitCode, 0) << last.output;
        return readAudio (folder.file (outputName));
    }

    TempFolder folder;
    juce::AudioBuffer<float> input;
    // The run made last through render or renderFile, kept for tests that check what the tool
    // printed. Direct calls of runTool leave it alone.
    ToolRun last;
};

// While playing, a block's beat is the start beat plus start * BPM / (60 * rate). In the first
// case the second block starts at sample 300, so at 2.5 + 300 * 97 / 2646000, about beat 2.511.
// The stopped cases hold their beat, and those without a play head expect 120 BPM although 140 was
// asked for.
TEST_F (RenderToolTest, OutputMatchesTheEngineUnderTheSameTransport)
{
    // clang-format off
    const TransportCase cases[] = {
        { "playing 7/8 at 97 BPM from beat 2.5",
          { "--bpm", "97", "--timesig", "7/8", "--start-beat", "2.5" },
          { { "rate_dial", 6 }, { "depth_pct", 70 }, { "stereo_phase", 90 }, { "attack_ms", 3 }, { "release_ms", 60 } },
          [] (int start) { return playingAt (2.5 + start * 97.0 / (60.0 * rate), 97.0, 7, 8); },
          true },
        { "playing a 1 bar cycle in 3/4 from beat 1",
          { "--bpm", "150", "--timesig", "3/4", "--start-beat", "1" },
          { { "rate_dial", 2 }, { "length_pct", 40 }, { "output_db", -6 } },
          [] (int start) { return playingAt (1.0 + start * 150.0 / (60.0 * rate), 150.0, 3, 4); },
          true },
        { "stopped at beat 3, running free",
          { "--bpm", "100", "--start-beat", "3", "--stopped" },
          { { "rate_dial", 4 }, { "depth_pct", 80 } },
          [] (int) { auto t = playingAt (3.0, 100.0); t.isPlaying = false; return t; },
          true },
        { "stopped with run while stopped off",
          { "--bpm", "100", "--stopped" },
          { { "run_while_stopped", 0 } },
          [] (int) { auto t = playingAt (0.0, 100.0); t.isPlaying = false; return t; },
          false },
        { "no play head: 120 BPM and 4/4 whatever was asked",
          { "--no-playhead", "--bpm", "140", "--timesig", "3/4" },
          { { "rate_dial", 5 }, { "depth_pct", 60 }, { "run_while_stopped", 0 } },
          [] (int) { pulse::Timing t; t.bpm = 120.0; return t; },
          false },
        { "no play head, running free at 120 BPM",
          { "--no-playhead", "--bpm", "140" },
          { { "rate_dial", 5 }, { "depth_pct", 60 } },
          [] (int) { pulse::Timing t; t.bpm = 120.0; return t; },
          true },
        { "Build on, Heavy drive through the Peak sweep, 1/4 dotted",
          { "--bpm", "128" },
          { { "build_enabled", 1 }, { "build_pct", 80 }, { "drive_character", 2 }, { "filter_type", 2 },
            { "rate_dial", 4 }, { "timing", 1 } },
          [] (int start) { return playingAt (start * 128.0 / (60.0 * rate), 128.0); },
          true },
        { "Hz mode, Pan",
          { "--bpm", "90" },
          { { "rate_mode", 1 }, { "rate_hz", 7.5f }, { "stereo_mode", 1 }, { "stereo_phase", 120 } },
          [] (int start) { return playingAt (start * 90.0 / (60.0 * rate), 90.0); },
          true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto arguments = c.transportArguments;
        // The tool gets the settings as --set options, the engine gets the same list through
        // parametersFor below, so a mistake in passing them to the plug-in shows as a difference.
        arguments.addArray (setArguments (c.settings));

        const auto output = render (arguments);
        ASSERT_TRUE (output.valid);
        EXPECT_TRUE (output.isFloat);
        EXPECT_EQ (output.sampleRate, rate);

        const auto expected = engineResult (input, rate, parametersFor (c.settings),
                                            steadyBlocks (length, blockSize, c.timingAt));
        // One millionth of full scale, about -120 dB: room for rounding, but not for a gain or
        // timing error that could be heard.
        EXPECT_LT (maxDifference (output.samples, expected), 1.0e-6f);

        // Agreement with the engine alone would also hold if neither did anything. This makes the
        // active cases prove that they pulse, and the idle ones that they leave the input as it
        // was.
        if (c.changesTheSignal)
            EXPECT_GT (maxDifference (output.samples, input), 0.05f);
        else
            EXPECT_LT (maxDifference (output.samples, input), 1.0e-6f);
    }
}

TEST_F (RenderToolTest, MonoInputIsRenderedOnAMonoBus)
{
    const auto mono = testSignal (1, length, rate);
    // Replaces the stereo file from SetUp, because render reads input.wav whatever the test. The
    // member `input` stays stereo, so the comparisons below use `mono`.
    ASSERT_TRUE (writeWav (folder.file ("input.wav"), mono, rate));

    const Settings settings { { "rate_dial", 6 }, { "depth_pct", 90 } };
    const auto output = render (setArguments (settings));
    ASSERT_TRUE (output.valid);
    ASSERT_EQ (output.samples.getNumChannels(), 1);

    // No tempo is passed, so the default of 120 BPM applies: two beats a second, which puts sample
    // 300 at beat 600 / 44100, about 0.0136.
    const auto expected = engineResult (mono, rate, parametersFor (settings),
                                        steadyBlocks (length, blockSize, [] (int start) { return playingAt (start * 2.0 / rate, 120.0); }));
    EXPECT_LT (maxDifference (output.samples, expected), 1.0e-6f);
    EXPECT_GT (maxDifference (output.samples, mono), 0.05f);
    EXPECT_NE (last.output.indexOf (", mono, "), -1) << last.output;
}

TEST_F (RenderToolTest, EveryInputFormatRendersLikeTheSameWav)
{
    struct Format
    {
        const char* name;
        const char* fileName;
        // A libsndfile format: the container combined with the coding of the samples.
        int format;
        // Chooses the check: bit-exact agreement among the lossless files, or an error limit for
        // the codecs.
        bool lossless;
    };

    // Lossless files are written at 24 bits, so the decoded samples agree
    // exactly; the lossy codecs must still give the same signal in the same
    // place (an offset of one sample would already show as a large error).
    const Format formats[] = {
        { "WAV", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true },
        { "AIFF", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, true },
        { "FLAC", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, true },
        { "Ogg Vorbis", "in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false },
        { "Opus", "in.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, false },
        { "MP3", "in.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false },
    };

    // Opus runs at 48 kHz only; two steady sines a channel, which every
    // codec keeps well.
    constexpr double formatRate = 48000.0;
    constexpr int frames = 96000;
    juce::AudioBuffer<float> tones (2, frames);
    // The left channel has 440 and 660 Hz, the right 880 and 1320 Hz, so swapped or merged
    // channels would show. The amplitudes add up to 0.5 at most, which leaves the codecs headroom
    // before clipping.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            tones.setSample (c, i, static_cast<float> (0.3 * std::sin (2.0 * M_PI * 440.0 * (c + 1) * i / formatRate) + 0.2 * std::sin (2.0 * M_PI * 660.0 * (c + 1) * i / formatRate)));

    const juce::StringArray pulse { "--bit-depth", "32", "--set", "rate_dial=6", "--set", "depth_pct=50" };
    // Unlike the fixture's render, this names its input with --input and keeps the tool's own
    // block size. Every format goes through the same arguments, so differences can only come from
    // reading the file.
    const auto renderFile = [&] (const juce::String& inputName, const juce::String& outputName) {
        juce::StringArray arguments { "--input", folder.path (inputName), "-o", folder.path (outputName) };
        arguments.addArray (pulse);
        last = runTool (arguments);
        EXPECT_EQ (last.exitCode, 0) << inputName << ": " << last.output;
        return readAudio (folder.file (outputName));
    };

    // What the same tones make as a float WAV, which holds them exactly.
    ASSERT_TRUE (writeWav (folder.file ("reference.wav"), tones, formatRate));
    const auto reference = renderFile ("reference.wav", "reference-out.wav");
    ASSERT_TRUE (reference.valid);
    // Measured on the left channel only but used as the scale for both, since both carry sines of
    // the same amplitudes.
    const float referenceRms = reference.samples.getRMSLevel (0, 0, frames);
    EXPECT_GT (maxDifference (reference.samples, tones), 0.05f);

    Audio lossless;

    for (const auto& f : formats)
    {
        SCOPED_TRACE (f.name);
        ASSERT_TRUE (writeSoundFile (folder.file (f.fileName), tones, formatRate, f.format));

        // The input name is kept inside the output name, as in out-in.ogg.wav, so no format can be
        // checked against a file left by another.
        const auto output = renderFile (f.fileName, juce::String ("out-") + f.fileName + ".wav");
        ASSERT_TRUE (output.valid);
        EXPECT_EQ (output.sampleRate, formatRate);
        ASSERT_EQ (output.samples.getNumChannels(), 2);
        // Exact for the lossy formats too: any delay or padding a codec adds must be gone after
        // decoding, or the transport would run against shifted audio.
        ASSERT_EQ (output.samples.getNumSamples(), frames);

        if (f.lossless)
        {
            // The first lossless format in the table, WAV, becomes the standard for the others.
            // Its comparison with itself is trivially zero, but the one with the float reference
            // still tests it.
            if (! lossless.valid)
                lossless = output;

            EXPECT_EQ (maxDifference (output.samples, lossless.samples), 0.0f);
            // The reference was never reduced to 24 bits, so this cannot be exact. One 24-bit step
            // is about 1.2e-7, well within the limit.
            EXPECT_LT (maxDifference (output.samples, reference.samples), 1.0e-6f);
            continue;
        }

        // The codecs' own error (within 26 dB of the signal; a shift by one
        // sample alone would come to about -20 dB), well away from the file's ends.
        juce::AudioBuffer<float> difference (2, frames);
        for (int c = 0; c < 2; ++c)
        {
            // Copying the output and adding the reference with a gain of -1 leaves the error
            // signal.
            difference.copyFrom (c, 0, output.samples, c, 0, frames);
            difference.addFrom (c, 0, reference.samples, c, 0, frames, -1.0f);
        }

        // Leaves out 4800 samples, 0.1 s, at either end. A factor of 0.05 is the 26 dB named
        // above.
        for (int c = 0; c < 2; ++c)
            EXPECT_LT (difference.getRMSLevel (c, 4800, frames - 9600), referenceRms * 0.05f) << "channel " << c;
    }
}

TEST_F (RenderToolTest, TwentyFourBitOutputIsTheFloatRenderQuantised)
{
    const auto floating = render ({ "--set", "rate_dial=7" }, "float.wav");
    const auto fixed = render ({ "--set", "rate_dial=7", "--bit-depth", "24" }, "fixed.wav"); // the later --bit-depth wins

    ASSERT_TRUE (floating.valid && fixed.valid);
    EXPECT_TRUE (floating.isFloat);
    EXPECT_EQ (floating.bitsPerSample, 32);
    EXPECT_FALSE (fixed.isFloat);
    EXPECT_EQ (fixed.bitsPerSample, 24);

    const float difference = maxDifference (floating.samples, fixed.samples);
    // 8388608 is 2 to the power of 23, so the limit is one 24-bit step. The difference must also
    // be above zero, or the samples would not have been reduced to 24 bits at all.
    EXPECT_LE (difference, 1.0f / 8388608.0f);
    EXPECT_GT (difference, 0.0f);
}

TEST_F (RenderToolTest, SecondsCutsTheInput)
{
    const auto cut = render ({ "--seconds", "1.5" }, "cut.wav");
    ASSERT_TRUE (cut.valid);
    // 1.5 * 44100. That is 220.5 blocks of 300, so the cut falls in the middle of a block.
    ASSERT_EQ (cut.samples.getNumSamples(), 66150);

    // The first 1.5 s are those of a full render.
    const auto full = render ({}, "full.wav");
    // Must be fatal: the copies below read 66150 samples from this buffer.
    ASSERT_EQ (full.samples.getNumSamples(), length);
    juce::AudioBuffer<float> head (2, 66150);
    for (int c = 0; c < 2; ++c)
        head.copyFrom (c, 0, full.samples, c, 0, 66150);
    // Exact equality, although the cut render ends on a block of 150 samples where the full one
    // has 300: the sound may not depend on how the end is divided.
    EXPECT_EQ (maxDifference (cut.samples, head), 0.0f);
}

TEST_F (RenderToolTest, AnotherRateResamplesTheInput)
{
    // A 1 kHz sine at 44.1 kHz, rendered at 48 kHz with the pulse off.
    juce::AudioBuffer<float> sine (1, length);
    for (int i = 0; i < length; ++i)
        sine.setSample (0, i, static_cast<float> (0.5 * std::sin (6.283185307179586 * 1000.0 * i / rate)));
    ASSERT_TRUE (writeWav (folder.file ("input.wav"), sine, rate));

    const auto resampled = render ({ "--sample-rate", "48000", "--set", "depth_pct=0" });
    ASSERT_TRUE (resampled.valid);
    EXPECT_EQ (resampled.sampleRate, 48000.0);
    // 2.3 s at 48 kHz are 110400 samples, and one more or less is accepted for rounding.
    EXPECT_NEAR (resampled.samples.getNumSamples(), length * 48000.0 / rate, 1.0);

    // Same pitch and level: 1000 upward zero crossings a second at 0.5 peak.
    int crossings = 0;
    // One second, starting 0.1 s in to stay clear of the abrupt start. Asking for below zero and
    // then zero or above counts a crossing once even when a sample is exactly zero. The count may
    // be off by one because the window can cut a period at its edges.
    for (int i = 4801; i < 4800 + 48000; ++i)
        if (resampled.samples.getSample (0, i - 1) < 0.0f && resampled.samples.getSample (0, i) >= 0.0f)
            ++crossings;
    EXPECT_NEAR (crossings, 1000, 1);
    // A period is 48 samples, so some sample lies within 3.75 degrees of each crest and reads at
    // most 0.2 % low. The tolerance easily covers that.
    EXPECT_NEAR (resampled.samples.getMagnitude (0, 4800, 48000), 0.5f, 0.02f);
}

TEST_F (RenderToolTest, WithoutInputTheDemoSignalIsRendered)
{
    // Calls the tool directly because render always names an input file. Depth 0 keeps the pulse
    // from cutting gaps into the signal being checked.
    const auto run = runTool ({ "--output", folder.path ("demo.wav"), "--bit-depth", "32", "--set", "depth_pct=0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto demo = readAudio (folder.file ("demo.wav"));
    ASSERT_TRUE (demo.valid);
    EXPECT_EQ (demo.samples.getNumChannels(), 2);
    EXPECT_EQ (demo.sampleRate, 48000.0);
    // The tool's defaults without an input: 8 s at 48 kHz.
    ASSERT_EQ (demo.samples.getNumSamples(), 8 * 48000);

    // A sustained signal: every half second but the fade-out holds sound,
    // well below clipping, and the two channels differ.
    for (int start = 0; start + 24000 <= demo.samples.getNumSamples() - 24000; start += 24000)
    {
        // The windows start at samples 0 to 336000, which makes 15 of the 16 half seconds. Each
        // channel is checked by itself, so a silent one can't hide behind the other.
        EXPECT_GT (demo.samples.getRMSLevel (0, start, 24000), 0.03f) << "at sample " << start;
        EXPECT_GT (demo.samples.getRMSLevel (1, start, 24000), 0.03f) << "at sample " << start;
        // Without a channel argument the magnitude is the largest over both channels.
        EXPECT_LT (demo.samples.getMagnitude (start, 24000), 0.9f) << "at sample " << start;
    }

    // The largest gap between left and right at the same sample in the first second. Two identical
    // channels would give zero.
    float channelDifference = 0.0f;
    for (int i = 0; i < 48000; ++i)
        channelDifference = std::max (channelDifference, std::abs (demo.samples.getSample (0, i) - demo.samples.getSample (1, i)));
    EXPECT_GT (channelDifference, 0.05f);

    // A shorter demo at another rate.
    const auto shortRun = runTool ({ "-o", folder.path ("short.wav"), "--seconds", "2.5", "--sample-rate", "44100" });
    ASSERT_EQ (shortRun.exitCode, 0) << shortRun.output;
    const auto shortDemo = readAudio (folder.file ("short.wav"));
    EXPECT_EQ (shortDemo.sampleRate, 44100.0);
    // 2.5 * 44100, so --seconds sets the demo's length and counts at the requested rate.
    EXPECT_EQ (shortDemo.samples.getNumSamples(), 110250);
}

TEST_F (RenderToolTest, SummaryLineGivesFileLengthLevelsTimeAndSpeed)
{
    const auto output = render ({ "--set", "rate_dial=6" });
    ASSERT_TRUE (output.valid);

    // Trimming removes the final newline, so that the line count is not affected by an empty
    // entry.
    const auto lines = juce::StringArray::fromLines (last.output.trim());
    ASSERT_EQ (lines.size(), 1) << last.output; // no progress bar when not on a terminal
    const auto& line = lines[0];

    EXPECT_TRUE (line.startsWith ("Wrote " + folder.path ("output.wav") + ": 2.300 s, stereo, 44100 Hz, 32-bit float; ")) << line;

    // The levels printed are those of the file written.
    float peak = 0.0f;
    // A double, since adding some 200000 small squares in single precision would lose accuracy.
    double sumOfSquares = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            const float x = output.samples.getSample (c, i);
            peak = std::max (peak, std::abs (x));
            sumOfSquares += static_cast<double> (x) * x;
        }

    const double peakDb = 20.0 * std::log10 (peak);
    // Both channels are pooled, hence 2 * length values. The factor is 10, not 20, because the
    // mean square is already a power.
    const double rmsDb = 10.0 * std::log10 (sumOfSquares / (2.0 * length));
    // The number is read from behind its label and parsing stops at the unit. The tolerance is
    // just above 0.05, the largest error of rounding to one decimal.
    EXPECT_NEAR (line.fromFirstOccurrenceOf ("peak ", false, false).getDoubleValue(), peakDb, 0.051) << line;
    EXPECT_NEAR (line.fromFirstOccurrenceOf ("RMS ", false, false).getDoubleValue(), rmsDb, 0.051) << line;

    // Speed is length over time taken.
    const double took = line.fromFirstOccurrenceOf ("took ", false, false).getDoubleValue();
    // Taken from the last bracket, so that one earlier in the line, say in the folder's path,
    // can't be mistaken for it.
    const double speed = line.fromLastOccurrenceOf ("(", false, false).getDoubleValue();
    EXPECT_TRUE (line.endsWith ("x real time)")) << line;
    // A missing number parses as zero, so this also catches changed wording before the division
    // below.
    EXPECT_GT (speed, 0.0) << line;

    // The file lasts 2.3 s, so a speed of 10 would mean 0.23 s taken.
    EXPECT_NEAR (2.3 / speed, took, 0.006) << line; // both printed rounded

    // --quiet prints nothing at all but still renders.
    const auto quiet = runTool ({ folder.path ("input.wav"), "-o", folder.path ("quiet.wav"), "--quiet" });
    EXPECT_EQ (quiet.exitCode, 0);
    EXPECT_TRUE (quiet.output.isEmpty()) << quiet.output;
    EXPECT_TRUE (folder.file ("quiet.wav").existsAsFile());
}

TEST (RenderToolListing, ParametersShowIdNameRangeDefaultAndCurrentValue)
{
    // --set together with the listing should alter only the last column. The values are given as a
    // number, a note length and a word, so each way of writing them is covered.
    const auto run = runTool ({ "--list-parameters", "--set", "depth_pct=70", "--set", "rate_dial=1/16",
                                "--set", "harmonic_mode=on" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto lines = juce::StringArray::fromLines (run.output.trim());
    // One line per parameter and one for the header.
    ASSERT_EQ (lines.size(), ids::count + 1) << run.output;
    EXPECT_TRUE (lines[0].startsWith ("ID")) << lines[0];

    // The listing must follow the order of ids::all. The added space makes the whole ID match, not
    // just the beginning of a longer one.
    for (int i = 0; i < ids::count; ++i)
        EXPECT_TRUE (lines[i + 1].startsWith (juce::String (ids::all[i]) + " ")) << lines[i + 1];

    // Columns are separated by at least two spaces.
    const auto columns = [&lines] (const char* id) {
        juce::StringArray cells;

        for (const auto& line : lines)
            if (line.startsWith (juce::String (id) + " "))
                for (auto rest = line; rest.isNotEmpty();)
                {
                    // Cuts at the first double space, so single spaces stay inside a cell: "Rate
                    // Hz" remains one. The rest loses its padding before the next turn. Without
                    // another gap the remainder is the last cell, and emptying `rest` ends the
                    // loop. An unknown ID leaves no cells, which fails the comparison.
                    const auto gap = rest.indexOf ("  ");
                    cells.add (gap < 0 ? rest : rest.substring (0, gap));
                    rest = gap < 0 ? juce::String() : rest.substring (gap).trimStart();
                }

        return cells;
    };

    EXPECT_EQ (columns ("depth_pct"), juce::StringArray ({ "depth_pct", "Depth", "0 to 100 %", "100 %", "70 %" }));
    // Not set above, so the default and the current value must be equal, as for rate_hz.
    EXPECT_EQ (columns ("attack_ms"), juce::StringArray ({ "attack_ms", "Attack", "0.5 to 250 ms", "5 ms", "5 ms" }));
    EXPECT_EQ (columns ("harmonic_mode"), juce::StringArray ({ "harmonic_mode", "Harmonic mode", "0 or 1: off, on", "0 (off)", "1 (on)" }));
    // The note lengths are separated by a comma and one space, so the long range stays a single
    // cell. Position 5 is the default and 1/16 has been turned into 6.
    EXPECT_EQ (columns ("rate_dial"), juce::StringArray ({ "rate_dial", "Rate", "0 to 7: 4 bars, 2 bars, 1 bar, 1/2, 1/4, 1/8, 1/16, 1/32",
                                                           "5 (1/8)", "6 (1/16)" }));
    EXPECT_EQ (columns ("rate_hz"), juce::StringArray ({ "rate_hz", "Rate Hz", "0.01 to 40 Hz", "2 Hz", "2 Hz" }));
}

TEST (RenderToolListing, HelpNamesEveryOption)
{
    const auto run = runTool ({ "--help" });
    ASSERT_EQ (run.exitCode, 0);

    // Kept by hand: an option added to the tool is only checked once it is added here. The test
    // looks for the name anywhere in the text, not for its description.
    for (const auto* option : { "--output", "--bit-depth", "--bundle", "--preset", "--state", "--set", "--bpm", "--timesig",
                                "--start-beat", "--stopped", "--no-playhead", "--loop", "--sample-rate", "--block-size",
                                "--seconds", "--list-parameters", "--list-presets", "--input", "--editor-png", "--width",
                                "--quiet", "--help", "--version" })
        EXPECT_NE (run.output.indexOf (option), -1) << option;
}

TEST (RenderToolListing, VersionIsTheProjectVersion)
{
    const auto run = runTool ({ "--version" });
    ASSERT_EQ (run.exitCode, 0);
    // Compares the entire output with the version set by the build, so any extra line or a missing
    // newline fails.
    EXPECT_EQ (run.output, juce::String ("thrennox-render ") + THRENNOX_PROJECT_VERSION + "\n");
}

//==============================================================================
// Runs the tool on a pseudo-terminal, as from an interactive shell, and
// returns everything it wrote there.
std::string runOnTerminal (const std::vector<std::string>& arguments, int& exitCode)
{
    // Owns the text that argv points into. It must be complete before the pointers are taken,
    // because growing the vector could move the strings.
    std::vector<std::string> words { THRENNOX_RENDER_TOOL };
    words.insert (words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back (nullptr);

    int terminal = -1;
    // The child gets the new terminal as its standard input, output and error, and the parent
    // keeps the other end in `terminal`. If the fork fails, the function returns an empty string
    // and leaves exitCode as the caller set it.
    const pid_t pid = forkpty (&terminal, nullptr, nullptr, nullptr);

    if (pid == 0)
    {
        // Returns only if the tool could not be started. _exit then ends the child at once,
        // without running the test program's exit handlers or flushing its copied buffers a second
        // time.
        execv (argv[0], argv.data());
        _exit (127);
    }

    std::string written;

    if (pid > 0)
    {
        char chunk[4096];

        // Reading ends with an error once the tool has closed the terminal.
        for (ssize_t n; (n = read (terminal, chunk, sizeof (chunk))) > 0;)
            written.append (chunk, static_cast<size_t> (n));

        int status = 0;
        // Only after the output has been read to its end: waiting first could hang, with the tool
        // blocked on a full terminal buffer. The terminal is closed last because closing it
        // earlier could end the tool with a hang-up signal.
        waitpid (pid, &status, 0);
        // An end by signal has no exit code and is reported as -1.
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        close (terminal);
    }

    return written;
}

TEST (RenderToolTerminal, ProgressBarRunsOnATerminalAndNowhereElse)
{
    TempFolder folder;
    int exitCode = -1;
    const auto written = runOnTerminal ({ "-o", folder.path ("demo.wav").toStdString(), "--seconds", "30" }, exitCode);

    EXPECT_EQ (exitCode, 0) << written;
    // Forty # signs are the full bar, so the progress must reach 100 %. The carriage return shows
    // that it is redrawn in place and not printed line by line.
    EXPECT_NE (written.find ("\rRendering [" + std::string (40, '#') + "] 100%"), std::string::npos) << written;
    EXPECT_NE (written.find ("Wrote " + folder.path ("demo.wav").toStdString()), std::string::npos) << written;

    // The bar is wiped before the summary, so the summary stands alone on its line.
    const auto summary = written.find ("Wrote ");
    ASSERT_NE (summary, std::string::npos);
    // A line feed here would mean that the bar was left standing on a line of its own.
    EXPECT_EQ (written[summary - 1], '\r') << written;

    // Through a pipe: the summary only.
    const auto piped = runTool ({ "-o", folder.path ("piped.wav"), "--seconds", "30" });
    EXPECT_EQ (piped.exitCode, 0);
    EXPECT_EQ (piped.output.indexOf ("Rendering"), -1) << piped.output;
    EXPECT_TRUE (piped.output.startsWith ("Wrote ")) << piped.output;
}

} // namespace
