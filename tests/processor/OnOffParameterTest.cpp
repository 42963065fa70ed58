// The six on/off parameters hold exactly 0 or 1 whatever a host sends, decide
// on/off at 0.5, and tell the host the value they hold when it sent another.
#include "helpers/ProcessorFixture.h"

#include <juce_events/juce_events.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

using OnOffParameters = ProcessorFixture;

struct Switch
{
    const char* id;
    bool pulse::Parameters::*field; // null: read by the processor, not the engine
};

const Switch switches[] = {
    { "snap_rate", &pulse::Parameters::snapRate },
    { "build_enabled", &pulse::Parameters::buildEnabled },
    { "harmonic_mode", &pulse::Parameters::harmonicMode },
    { "drive_link", &pulse::Parameters::driveLink },
    { "run_while_stopped", &pulse::Parameters::runWhileStopped },
    { "bypass", nullptr },
};

struct Sent
{
    float value;
    float held;
};

// Values a host may send, and what the switch must hold: on from 0.5.
// clang-format off
const Sent sent[] = { { 0.26f, 0.0f }, { 0.74f, 1.0f }, { 0.5f, 1.0f }, { 0.4999f, 0.0f },
                      { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 0.999f, 1.0f }, { 0.01f, 0.0f } };
// clang-format on

// What the parameter's listeners (the host among them) were told last.
struct LastReport : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }
    std::vector<float> values;
    int begun = 0, ended = 0;
};

TEST_F (OnOffParameters, HoldExactlyZeroOrOneWhateverTheHostSends)
{
    for (const auto& s : switches)
    {
        auto& p = parameter (s.id);
        EXPECT_TRUE (p.isBoolean()) << s.id;
        EXPECT_EQ (p.getNumSteps(), 2) << s.id;

        for (const auto& v : sent)
        {
            // As the VST3 wrapper passes a host's value on.
            p.setValueNotifyingHost (v.value);
            EXPECT_EQ (p.getValue(), v.held) << s.id << " sent " << v.value;
            EXPECT_EQ (value (s.id), v.held) << s.id << " sent " << v.value << ": the tree's raw value";
            if (s.field != nullptr)
            {
                EXPECT_EQ (processor.parameters().*s.field, v.held == 1.0f) << s.id << " sent " << v.value;
            }
            EXPECT_EQ (p.getText (v.value, 16), v.held == 1.0f ? "On" : "Off") << s.id << " sent " << v.value;
        }
    }
}

TEST_F (OnOffParameters, ReadTheirOnAndOffWords)
{
    auto& p = parameter ("build_enabled");
    // clang-format off
    const std::pair<const char*, float> words[] = { { "On", 1.0f }, { "off", 0.0f }, { "yes", 1.0f }, { "No", 0.0f },
                                                    { "true", 1.0f }, { "FALSE", 0.0f }, { "1", 1.0f }, { "0", 0.0f } };
    // clang-format on
    for (const auto& [word, expected] : words)
        EXPECT_EQ (p.getValueForText (word), expected) << word;
}

TEST_F (OnOffParameters, TellTheHostTheValueTheyHoldAfterARoundedSet)
{
    for (const auto& s : switches)
    {
        auto& p = parameter (s.id);
        LastReport report;
        p.addListener (&report);

        for (const auto& v : { sent[0], sent[1], sent[2], sent[4] })
        {
            report.values.clear();
            report.begun = report.ended = 0;
            p.setValueNotifyingHost (v.value);
            ASSERT_EQ (report.values, std::vector<float> { v.value }) << s.id << ": the set itself";

            // The report comes from the message thread a moment later (the
            // timer runs twenty times a second).
            const auto deadline = juce::Time::getMillisecondCounter() + (v.value == v.held ? 200u : 2000u);
            while (report.values.size() < 2 && juce::Time::getMillisecondCounter() < deadline)
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (5);

            if (v.value == v.held)
            {
                EXPECT_EQ (report.values.size(), 1u) << s.id << " sent " << v.value << ": nothing to report";
            }
            else
            {
                ASSERT_EQ (report.values.size(), 2u) << s.id << " sent " << v.value;
                EXPECT_EQ (report.values[1], v.held) << s.id << " sent " << v.value;
                EXPECT_EQ (report.begun, 1) << s.id << ": the report is one gesture";
                EXPECT_EQ (report.ended, 1) << s.id;
            }
        }

        p.removeListener (&report);
    }
}

} // namespace
