// What the processor makes of the host's play head: every block's output must
// equal an engine run directly with the timing record the rules give.
#include "helpers/ProcessorFixture.h"
#include "hosting/SimulatedPlayHead.h"

#include <limits>

namespace
{

// Feeds blocks to a Processor and to a pulse::Engine side by side and requires equal samples from
// both. In the table test a HostBlock says what the host reports, and the Bridged next to it holds
// the timing record the engine should get and the transport state the processor should publish.
// The blocks of one Case run in order through the same pair, because the last usable tempo and the
// time signature carry over from block to block. The other two tests cover the bypassed route,
// with the same pairing, and the bus layouts with the fixed properties of the processor.
constexpr double fs = 48000.0;
constexpr int blockSize = 480;
// NaN fails every ordered comparison, so a test for bpm <= 0 alone would let it through.
const double nan = std::numeric_limits<double>::quiet_NaN();

// The defaults describe a host playing in sync at 120 bpm in 4/4; the builders below change only
// what a case is about. An empty optional means the host doesn't report that value.
struct HostBlock
{
    bool hasPlayHead = true;
    // Separate from hasPlayHead: here the processor does get a play head, but one that has no
    // position to give.
    bool reportsPosition = true;
    std::optional<double> bpm { 120.0 };
    std::optional<double> ppq { 0.0 };
    std::optional<juce::AudioPlayHead::TimeSignature> signature { juce::AudioPlayHead::TimeSignature { 4, 4 } };
    bool playing = true;
};

struct Bridged
{
    pulse::Timing timing;
    // 0 is stopped without valid timing, 1 stopped with it, 2 playing with it and 3 playing
    // without it.
    int transportState;
};

struct Case
{
    const char* name;
    std::vector<std::pair<HostBlock, Bridged>> blocks;
};

// Fills the record by position, so the arguments have to keep the member order of pulse::Timing.
// valid means that both tempo and position were usable.
pulse::Timing timing (double ppq, double bpm, bool playing, bool valid, int num = 4, int den = 4)
{
    return { ppq, bpm, playing, valid, num, den };
}

HostBlock host (std::optional<double> bpm, std::optional<double> ppq, bool playing)
{
    HostBlock b;
    b.bpm = bpm;
    b.ppq = ppq;
    b.playing = playing;
    return b;
}

// Takes the block by value and returns it, so it can wrap another builder, as in withSignature
// (host (...), 3, 4).
HostBlock withSignature (HostBlock b, int num, int den)
{
    b.signature = juce::AudioPlayHead::TimeSignature { num, den };
    return b;
}

HostBlock noPlayHead()
{
    HostBlock b;
    b.hasPlayHead = false;
    return b;
}
HostBlock noPosition()
{
    HostBlock b;
    b.reportsPosition = false;
    return b;
}

TEST (PlayHeadBridge, TimingRecordAndTransportStateFollowTheRules)
{
    // Without a usable tempo and position the record is invalid and its position is 0, even when
    // the host gave one: ppq 2.0 with no tempo becomes 0. A missing, zero, negative or non-finite
    // tempo is replaced by the last good one, 128 after a block at 128 and 120 at the start. A
    // good tempo is kept even if the position is unusable. Signature parts outside 1...64 move to
    // the nearer end, so 99/128 becomes 64/64, and the result outlives the loss of the play head.
    const Case cases[] = {
        { "no play head", { { noPlayHead(), { timing (0, 120, false, false), 0 } } } },
        { "no position", { { noPosition(), { timing (0, 120, false, false), 0 } } } },
        { "playing in sync",
          { { withSignature (host (128.0, 3.0, true), 3, 4), { timing (3.0, 128, true, true, 3, 4), 2 } } } },
        { "stopped with a position", { { host (90.0, 7.5, false), { timing (7.5, 90, false, true), 1 } } } },
        { "playing without tempo", { { host ({}, 2.0, true), { timing (0, 120, true, false), 3 } } } },
        { "playing without position", { { host (100.0, {}, true), { timing (0, 100, true, false), 3 } } } },
        { "zero tempo after 128",
          { { host (128.0, 0.0, true), { timing (0.0, 128, true, true), 2 } },
            { host (0.0, 0.1, false), { timing (0, 128, false, false), 0 } },
            { host (-5.0, 0.2, true), { timing (0, 128, true, false), 3 } } } },
        { "non-finite tempo after 128",
          { { host (128.0, 0.0, true), { timing (0.0, 128, true, true), 2 } },
            { host (nan, 0.1, true), { timing (0, 128, true, false), 3 } } } },
        { "non-finite position",
          { { host (110.0, std::numeric_limits<double>::infinity(), true), { timing (0, 110, true, false), 3 } } } },
        { "time signature 0/0 becomes 1/1 and is kept",
          { { withSignature (host (120.0, 0.0, true), 0, 0), { timing (0, 120, true, true, 1, 1), 2 } },
            { noPlayHead(), { timing (0, 120, false, false, 1, 1), 0 } } } },
        { "time signature 99/128 becomes 64/64",
          { { withSignature (host (120.0, 0.0, true), 99, 128), { timing (0, 120, true, true, 64, 64), 2 } } } },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so no remembered tempo or signature leaks in from the
        // case before.
        Processor processor;
        processor.prepareToPlay (fs, blockSize);
        pulse::Engine reference;
        reference.prepare (fs);

        hosting::SimulatedPlayHead playHead;
        juce::Random noise (7);
        juce::MidiBuffer midi;
        int blockNumber = 0;

        for (const auto& [block, expected] : c.blocks)
        {
            // The position is set outright for each block and the play head is never advanced
            // here, so a case can report whatever it likes.
            playHead.reportsPosition = block.reportsPosition;
            playHead.bpm = block.bpm;
            playHead.ppqPosition = block.ppq;
            playHead.timeSignature = block.signature;
            playHead.playing = block.playing;
            processor.setPlayHead (block.hasPlayHead ? &playHead : nullptr);

            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, noise.nextFloat() * 2.0f - 1.0f);
            // Copied before processing, since both sides work in place and need the same input.
            juce::AudioBuffer<float> expectedOut (buffer);

            processor.processBlock (buffer, midi);
            // The settings come from the processor itself, so a difference can only come from the
            // timing or the rendering; the timing is the hand-written record. The last argument is
            // the bypass flag.
            reference.process (expectedOut.getArrayOfWritePointers(), 2, blockSize,
                               processor.parameters(), expected.timing, false);

            const auto where = juce::String (c.name) + ", block " + juce::String (blockNumber++);
            EXPECT_EQ (processor.transportState.load(), expected.transportState) << where;
            // The expected record carries a tempo and signature even when it is invalid, so these
            // lines also check what the processor remembers.
            EXPECT_EQ (processor.lastKnownBpm.load(), expected.timing.bpm) << where;
            EXPECT_EQ (processor.lastTimeSigNumerator.load(), expected.timing.timeSigNumerator) << where;
            EXPECT_EQ (processor.lastTimeSigDenominator.load(), expected.timing.timeSigDenominator) << where;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), expectedOut.getSample (ch, i))
                        << where << ", channel " << ch << ", sample " << i;
        }
    }
}

TEST (PlayHeadBridge, BypassedBlocksReachTheEngineAsBypassed)
{
    Processor processor;
    processor.prepareToPlay (fs, blockSize);
    pulse::Engine reference;
    reference.prepare (fs);
    hosting::SimulatedPlayHead playHead;
    processor.setPlayHead (&playHead);
    juce::MidiBuffer midi;

    for (int block = 0; block < 30; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize), expectedOut (2, blockSize);
        buffer.clear();
        // Constant levels of opposite sign, so a change of gain would show directly in the
        // samples.
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, 0.5f), buffer.setSample (1, i, -0.5f);
        expectedOut.makeCopyOf (buffer);

        // Taken before advance() moves the play head, so it holds the position the processor is
        // about to read.
        const auto t = timing (*playHead.ppqPosition, 120, true, true);
        processor.processBlockBypassed (buffer, midi);
        // Here the bypass flag is true, while no bypass parameter is set: the call to
        // processBlockBypassed alone has to bring it about.
        reference.process (expectedOut.getArrayOfWritePointers(), 2, blockSize, processor.parameters(), t, true);
        // Moves on by 480 samples, 10 ms, which makes 0.3 s over the 30 blocks.
        playHead.advance (blockSize, fs);

        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (0, i), expectedOut.getSample (0, i)) << "block " << block;
    }
}

TEST (PlayHeadBridge, BusLayoutsMustMatchAndBeMonoOrStereo)
{
    Processor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (mono, mono)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (stereo, mono)));
    // The empty channel set stands for a disabled input bus.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout ({}, stereo)));
    // Input and output match here and it is still refused, so equality alone isn't enough.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (juce::AudioChannelSet::create5point1(),
                                                               juce::AudioChannelSet::create5point1())));
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
}

} // namespace
