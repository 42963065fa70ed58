// The on/off parameters of Thrennox.vst3 as a host sees them: whatever value
// the host sets, it reads back exactly 0 or 1, on from 0.5 as before.
#include "helpers/HostedBundle.h"

#include <functional>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

using BundleSwitches = HostedBundle;

const char* const switchNames[] = { "Rate snap", "Build on", "Harmonic mode", "Drive link", "Run while stopped", "Bypass" };

void runMessagesUntil (juce::uint32 deadline, const std::function<bool()>& done)
{
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
}

// The plug-in reports the value it holds from its own message thread; waits
// up to two seconds for the host's view to become `expected`. The framework's
// host then hands the reported value back to the plug-in's controller from
// its own timer (at 60 Hz); that runs out first, so that it does not land on
// top of the next set.
bool hostReads (juce::AudioProcessorParameter& p, float expected)
{
    runMessagesUntil (juce::Time::getMillisecondCounter() + 2000, [&] { return p.getValue() == expected; });
    runMessagesUntil (juce::Time::getMillisecondCounter() + 60, [] { return false; });
    return p.getValue() == expected;
}

TEST_F (BundleSwitches, HostReadsBackExactlyZeroOrOneAfterAnySet)
{
    const std::pair<float, float> sets[] = { { 0.26f, 0.0f }, { 0.74f, 1.0f }, { 0.4999f, 0.0f }, { 0.5f, 1.0f } };
    prepare();

    for (const auto* name : switchNames)
    {
        auto* p = parameter (name);
        ASSERT_NE (p, nullptr) << name;

        for (const auto& [value, held] : sets)
        {
            p->setValue (value);
            EXPECT_TRUE (hostReads (*p, held)) << name << " set to " << value << " reads " << p->getValue();
            EXPECT_EQ (p->getText (p->getValue(), 16), held == 1.0f ? "On" : "Off") << name;
        }
    }
}

TEST_F (BundleSwitches, BypassSetNearTheMiddleDecidesAsBefore)
{
    // 0.74 is on: the input passes; 0.26 is off: the pulse closes the gap.
    prepare();
    auto* bypass = parameter ("Bypass");
    ASSERT_NE (bypass, nullptr);

    // While the transport plays, the VST3 wrapper takes a host's value from
    // the next audio block only; the host reads the held value after it.
    const auto play = [this] (int blocks) {
        bool changed = false;
        for (int block = 0; block < blocks; ++block)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, blockSize);
            process (buffer);

            for (int i = 0; i < blockSize; ++i)
                changed = changed || buffer.getSample (0, i) != 0.25f;
        }
        return changed;
    };

    for (const auto& [value, passes] : { std::pair { 0.74f, true }, std::pair { 0.26f, false } })
    {
        bypass->setValue (value);
        play (4);
        ASSERT_TRUE (hostReads (*bypass, passes ? 1.0f : 0.0f)) << value << " reads " << bypass->getValue();

        // Two beats at 120 BPM: a 1/8 cycle spends 35 % of each cycle in its gap.
        EXPECT_EQ (play (188), ! passes) << "bypass set to " << value;
    }
}

} // namespace
