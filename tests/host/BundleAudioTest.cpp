// Audio through Thrennox.vst3 under simulated host transports: the output must
// be the input times the pulse gain, sample for sample.
#include "helpers/HostedBundle.h"
#include "helpers/PulseReference.h"

#include <cstring>
#include <limits>
#include <vector>

namespace
{

using BundleAudio = HostedBundle;

// One block of host transport, and where the plug-in's clock must stand.
struct Block
{
    bool hasPlayHead = true;
    bool playing = true;
    std::optional<double> bpm { 120.0 };
    std::optional<double> ppq { 0.0 };
    int numerator = 4, denominator = 4;
    bool clockRuns = true;   // expected
    double clockStart = 0.0; // expected position of the block's first sample, beats
    double clockBpm = 120.0; // expected tempo of the clock
};

// One case of the main test. Its blocks run in order through one prepared plug-in and one
// reference, so the state of both carries over from block to block.
struct Scenario
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings; // parameter name -> text
    std::vector<Block> blocks;
};

constexpr double fs = 48000.0;
constexpr int n = HostedBundle::blockSize;
// At 48 kHz and 120 BPM a beat lasts 24000 samples, so this is n / 24000.
constexpr double beatsPerBlock120 = n * 120.0 / (60.0 * fs);

std::vector<Block> playing (int count, double from, double bpm = 120.0, int num = 4, int den = 4)
{
    std::vector<Block> blocks;
    for (int k = 0; k < count; ++k)
    {
        Block b;
        b.bpm = bpm;
        // Worked out from k rather than added up, so rounding doesn't build up over the blocks.
        // While the host plays, the clock is expected to stand exactly here.
        b.ppq = from + k * n * bpm / (60.0 * fs);
        b.numerator = num;
        b.denominator = den;
        b.clockStart = *b.ppq;
        b.clockBpm = bpm;
        blocks.push_back (b);
    }
    return blocks;
}

// Joins the lists as they are: the second part must already carry the positions at which its clock
// should start.
std::vector<Block> then (std::vector<Block> a, const std::vector<Block>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Blocks with the transport stopped; `runs` says whether the clock keeps
// going from `from` at `bpm` (run while stopped).
std::vector<Block> stopped (int count, bool runs, double from, double bpm, std::optional<double> hostBpm,
                            bool hasPlayHead = true)
{
    std::vector<Block> blocks;
    for (int k = 0; k < count; ++k)
    {
        Block b;
        b.hasPlayHead = hasPlayHead;
        b.playing = false;
        // hostBpm is what the host reports, bpm what the clock should use. They differ when the
        // host's tempo is zero, not finite or absent.
        b.bpm = hostBpm;
        b.ppq = 99.0; // a stopped host's cursor, unrelated to the clock
        b.clockRuns = runs;
        b.clockStart = from + k * n * bpm / (60.0 * fs);
        b.clockBpm = bpm;
        blocks.push_back (b);
    }
    return blocks;
}

TEST_F (BundleAudio, OutputIsTheInputTimesThePulseGain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Where 30 playing blocks from beat 0 end, and so where a clock that runs on must stand at the
    // first stopped block.
    const double after30 = 30 * beatsPerBlock120;

    // clang-format off
    const Scenario scenarios[] = {
        { "playing at 120 BPM", {}, playing (60, 0.0) },
        { "playing at 97 BPM in 7/8 from beat 3.3", {}, playing (60, 3.3, 97.0, 7, 8) },
        { "depth 60 %", { { "Depth", "60" } }, playing (40, 1.0) },
        { "stopped, run while stopped off", { { "Run while stopped", "0" } },
          then (playing (30, 0.0), stopped (30, false, 0.0, 120.0, 120.0)) },
        { "stopped, running on from the last position", {},
          then (playing (30, 0.0), stopped (40, true, after30, 120.0, 120.0)) },
        { "no play head: free run from 0 at 120 BPM", {}, stopped (40, true, 0.0, 120.0, {}, false) },
        { "zero tempo after 128: the clock keeps 128", {},
          then (playing (30, 0.0, 128.0), stopped (40, true, 30 * n * 128.0 / (60.0 * fs), 128.0, 0.0)) },
        { "non-finite tempo after 128: the clock keeps 128", {},
          then (playing (30, 0.0, 128.0), stopped (40, true, 30 * n * 128.0 / (60.0 * fs), 128.0, nan)) },
        { "loop jump from beat 2 back to beat 1", {}, then (playing (47, 0.0), playing (30, 1.0)) },
    };
    // clang-format on

    for (const auto& s : scenarios)
    {
        // GoogleTest already calls SetUp and TearDown around the whole test; the loop calls them
        // again for each scenario, so both must bear being repeated.
        SetUp();
        for (const auto& [name, text] : s.settings)
            setText (name, text);
        prepare();

        // getValue is normalised to 0..1, so 0.6 becomes 60 %. Reading it back also gives the
        // depth for scenarios that don't set one.
        const double depth = parameter ("Depth")->getValue() * 100.0;
        PulseReference reference (fs);
        juce::Random noise (11);
        int blockIndex = 0;

        for (const auto& b : s.blocks)
        {
            playHead.playing = b.playing;
            playHead.bpm = b.bpm;
            playHead.ppqPosition = b.ppq;
            playHead.timeSignature = juce::AudioPlayHead::TimeSignature { b.numerator, b.denominator };
            plugin->setPlayHead (b.hasPlayHead ? &playHead : nullptr);

            juce::AudioBuffer<float> buffer (2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, noise.nextFloat() * 1.6f - 0.8f);
            // process overwrites the buffer, so the expected output needs its own copy of the
            // input.
            const juce::AudioBuffer<float> input (buffer);

            process (buffer);

            // next is called once per sample, outside the channel loop, because both channels
            // share one gain. At 120 BPM, sample 240 lies 240 / 24000 = 0.01 beat after the
            // block's start.
            for (int i = 0; i < n; ++i)
            {
                // 7/8 only changes the bar, not a 1/8 cycle.
                const double gain = reference.next (b.clockRuns, b.clockStart + i * b.clockBpm / (60.0 * fs),
                                                    b.clockBpm, depth);
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i) * gain, 2e-6)
                        << s.name << ": block " << blockIndex << ", sample " << i << ", channel " << ch;
            }
            ++blockIndex;
        }
        TearDown();
    }
}

TEST_F (BundleAudio, MonoBusCarriesThePulseToo)
{
    prepare (1);
    PulseReference reference (fs);

    for (int block = 0; block < 30; ++block)
    {
        juce::AudioBuffer<float> buffer (1, n);
        // Taken before process, since the expected gain counts from the block's first sample and
        // this loop never sets the position itself.
        const double start = *playHead.ppqPosition;
        for (int i = 0; i < n; ++i)
            buffer.setSample (0, i, 0.5f);

        process (buffer);

        // A step of 1 / 24000 beat holds for 120 BPM at 48 kHz and has to change with either.
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (buffer.getSample (0, i), 0.5 * reference.next (true, start + i / 24000.0, 120.0), 2e-6)
                << "block " << block << ", sample " << i;
    }
}

TEST_F (BundleAudio, BypassParameterPassesTheInput)
{
    setText ("Bypass", "1");
    prepare();
    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> buffer (2, n);
        // Opposite signs make a channel mix-up visible: swapped channels would give -0.25 on the
        // first, a sum 0.
        for (int i = 0; i < n; ++i)
            buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, -0.25f);
        process (buffer);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (buffer.getSample (0, i), 0.25f) << "block " << block;
    }
}

// A NaN or an infinity from the plug-in before it, through the real bundle
// with the Build section on: the output is exactly that of silence in its
// place, so nothing of it stays, and the section keeps sounding.
TEST_F (BundleAudio, ANonFiniteSampleFromUpstreamIsTakenAsSilence)
{
    const auto run = [this] (float atSample) {
        SetUp();
        // Every run has to begin at the same place; a different start would shift the pulse and
        // break the bitwise comparison.
        playHead.ppqPosition = 0.0;
        playHead.timeInSamples = 0;
        setText ("Build on", "1");
        setText ("Build", "90");
        setText ("Drive", "100");
        prepare();

        std::vector<float> output;
        // The fixed seed gives all runs the same noise. The sample replaced below is drawn first
        // as well, so the ones after it stay in step.
        juce::Random noise (5);
        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> buffer (2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, noise.nextFloat() * 1.6f - 0.8f);
            if (block == 3)
                buffer.setSample (0, 100, atSample);

            process (buffer);

            // The order is block, then channel, then sample: the replaced sample of block 3 sits
            // at 6 * n + 100, which helps in reading a failure's index.
            for (int ch = 0; ch < 2; ++ch)
                output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        }
        TearDown();
        return output;
    };

    const auto silence = run (0.0f);

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        const auto output = run (bad);
        ASSERT_EQ (output.size(), silence.size());

        // Compares bits, because == would call two equal NaNs different and take 0 and -0 as the
        // same.
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (std::memcmp (&output[i], &silence[i], sizeof (float)), 0)
                << "input " << bad << ", sample " << i << ": " << output[i] << " instead of " << silence[i];

        // The later half, a few pulses long, still carries the signal.
        double laterEnergy = 0.0;
        // Guards against both runs being equally silent, which the comparison above would accept.
        // A NaN in the sum fails the check too. For scale, 100 samples of 0.1 add up to 1.
        for (size_t i = output.size() / 2; i < output.size(); ++i)
            laterEnergy += (double) output[i] * output[i];
        EXPECT_GT (laterEnergy, 1.0) << "input " << bad;
    }
}

} // namespace
