#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Records what a host would see of parameter changes: gesture begin, value
// change and gesture end, in order, by parameter index.
struct GestureRecorder final : juce::AudioProcessorListener
{
    enum Kind
    {
        begin,
        change,
        end
    };
    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    explicit GestureRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ({ change, index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ begin, index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ end, index, 0.0f });
    }

    // True when the events are whole gestures (begin, one change, end) on
    // the given parameters, in that order.
    bool isGestureSequence (const std::vector<int>& indices) const
    {
        if (events.size() != indices.size() * 3)
            return false;

        for (size_t k = 0; k < indices.size(); ++k)
        {
            const auto* e = &events[k * 3];
            if (e[0].kind != begin || e[1].kind != change || e[2].kind != end)
                return false;
            if (e[0].index != indices[k] || e[1].index != indices[k] || e[2].index != indices[k])
                return false;
        }
        return true;
    }

    juce::AudioProcessor& processor;
    std::vector<Event> events;
};
