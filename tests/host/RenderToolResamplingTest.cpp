// thrennox-render at another rate than the input's: the conversion must add
// nothing audible (no image, no alias, no spur within 100 dB of the tone) and
// must keep time, so that the input and the host transport still line up.
#include "helpers/RenderTool.h"
#include "helpers/Spectrum.h"
#include "helpers/SpurLevel.h"

#include <gtest/gtest.h>

namespace
{

using namespace rendertest;

constexpr double toneAmplitude = 0.5;

struct Conversion
{
    const char* name;
    double inputRate, outputRate;
};

const Conversion conversions[] = {
    { "44.1 to 48 kHz", 44100.0, 48000.0 },
    { "48 to 44.1 kHz", 48000.0, 44100.0 },
    { "96 to 48 kHz", 96000.0, 48000.0 },
};

class RenderToolResampling : public ::testing::Test
{
protected:
    // Writes `signal` at `inputRate`, renders it at `outputRate` with the
    // settings given (32-bit float out) and reads the result.
    Audio render (const juce::AudioBuffer<float>& signal, double inputRate, double outputRate,
                  const juce::StringArray& extra)
    {
        EXPECT_TRUE (writeWav (folder.file ("in.wav"), signal, inputRate));
        juce::StringArray arguments { folder.path ("in.wav"), "-o", folder.path ("out.wav"), "--bit-depth", "32",
                                      "--sample-rate", juce::String (outputRate) };
        arguments.addArray (extra);
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudio (folder.file ("out.wav"));
    }

    static juce::AudioBuffer<float> tone (double frequency, double rate, int frames)
    {
        juce::AudioBuffer<float> signal (1, frames);
        for (int n = 0; n < frames; ++n)
            signal.setSample (0, n, static_cast<float> (toneAmplitude * std::sin (2.0 * M_PI * frequency * n / rate)));
        return signal;
    }

    // Where the signal first rises through `level` after `from`, in samples,
    // between the two samples on either side.
    static double risingCrossing (const juce::AudioBuffer<float>& signal, float level, int from)
    {
        for (int n = std::max (from, 1); n < signal.getNumSamples(); ++n)
        {
            const float before = signal.getSample (0, n - 1), after = signal.getSample (0, n);

            if (before < level && after >= level)
                return n - 1 + (level - before) / (after - before);
        }

        return -1.0;
    }

    static juce::int64 convertedLength (int inputFrames, const Conversion& c)
    {
        return static_cast<juce::int64> (std::ceil (inputFrames * c.outputRate / c.inputRate));
    }

    TempFolder folder;
};

TEST_F (RenderToolResampling, NoImageOrSpurWithin100DecibelsOfTheTone)
{
    struct Case
    {
        Conversion conversion;
        double frequency;
        bool passes; // false: above the output's band, so it must vanish
    };

    // The high quality converter keeps 91.3 % of the lower rate's band, so
    // 19.5 kHz is near the edge at 44.1 kHz; 23 and 30 kHz lie beyond it.
    const Case cases[] = {
        { conversions[0], 1000.0, true },
        { conversions[0], 15000.0, true },
        { conversions[0], 19500.0, true },
        { conversions[1], 1000.0, true },
        { conversions[1], 19500.0, true },
        { conversions[1], 23000.0, false },
        { conversions[2], 20000.0, true },
        { conversions[2], 30000.0, false },
    };

    for (const auto& c : cases)
    {
        const auto& rates = c.conversion;
        const auto label = juce::String (rates.name) + ", " + juce::String (c.frequency / 1000.0, 1) + " kHz";
        SCOPED_TRACE (label);

        const int inputFrames = static_cast<int> (2.0 * rates.inputRate);
        const auto output = render (tone (c.frequency, rates.inputRate, inputFrames), rates.inputRate, rates.outputRate,
                                    { "--set", "depth_pct=0" });
        ASSERT_TRUE (output.valid);
        ASSERT_EQ (output.samples.getNumSamples(), convertedLength (inputFrames, rates));

        // Away from the start and the end, where the file begins and stops abruptly.
        const int start = static_cast<int> (0.25 * rates.outputRate);
        const auto purity = helpers::measurePurity (output.samples.getReadPointer (0), start, 65536, rates.outputRate,
                                                    c.passes ? c.frequency : -1.0, toneAmplitude);
        EXPECT_LT (purity.worstSpurDb, -100.0) << "at " << purity.worstSpurFrequency << " Hz";

        if (c.passes)
        {
            // One second holds a whole number of periods, so one bin gives the level.
            const auto* first = output.samples.getReadPointer (0, start);
            const std::vector<double> second (first, first + static_cast<int> (rates.outputRate));
            const double level = helpers::amplitude (second, c.frequency, rates.outputRate, second.size());
            EXPECT_NEAR (helpers::decibels (level / toneAmplitude), 0.0, 0.05);
        }
    }
}

TEST_F (RenderToolResampling, TheInputAndTheTransportKeepTheirTime)
{
    for (const auto& rates : conversions)
    {
        SCOPED_TRACE (rates.name);
        const int inputFrames = static_cast<int> (rates.inputRate);

        // A step from silence to 0.5 between input samples k - 1 and k: once
        // band-limited, it passes half its height at k - 0.5 input samples.
        const int k = static_cast<int> (0.3 * rates.inputRate) + 7;
        juce::AudioBuffer<float> step (1, inputFrames);
        step.clear();
        for (int n = k; n < inputFrames; ++n)
            step.setSample (0, n, 0.5f);

        const auto stepOut = render (step, rates.inputRate, rates.outputRate, { "--set", "depth_pct=0" });
        ASSERT_TRUE (stepOut.valid);
        EXPECT_EQ (stepOut.samples.getNumSamples(), convertedLength (inputFrames, rates));
        EXPECT_NEAR (risingCrossing (stepOut.samples, 0.25f, 0), (k - 0.5) * rates.outputRate / rates.inputRate, 1.0);

        // A steady input pulsed at 1/4 from beat 0.8 at 120 BPM: the gap
        // (Length 65 %) lasts until the cycle starts at beat 1, 0.1 s in, and
        // the 5 ms raised-cosine attack is half way 2.5 ms later.
        juce::AudioBuffer<float> steady (1, inputFrames);
        for (int n = 0; n < inputFrames; ++n)
            steady.setSample (0, n, 0.5f);

        const auto pulsed = render (steady, rates.inputRate, rates.outputRate,
                                    { "--bpm", "120", "--start-beat", "0.8", "--set", "rate_dial=4",
                                      "--set", "depth_pct=100", "--set", "length_pct=65", "--set", "attack_ms=5" });
        ASSERT_TRUE (pulsed.valid);
        EXPECT_EQ (pulsed.samples.getNumSamples(), convertedLength (inputFrames, rates));
        EXPECT_LT (pulsed.samples.getMagnitude (0, static_cast<int> (0.002 * rates.outputRate),
                                                static_cast<int> (0.097 * rates.outputRate)),
                   1.0e-6f)
            << "the gap";
        EXPECT_NEAR (risingCrossing (pulsed.samples, 0.25f, static_cast<int> (0.05 * rates.outputRate)),
                     0.1025 * rates.outputRate, 1.0);
    }
}

} // namespace
