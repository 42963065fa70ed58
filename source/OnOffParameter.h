#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// An on/off host parameter that only ever holds 0 or 1. A host may send any
// value; 0.5 and above is on, and the host reads back exactly 0 or 1, so a
// host that keeps its own copy of the values finds them as it left them.
class OnOffParameter final : public juce::RangedAudioParameter
{
public:
    OnOffParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultValue);

    // Message thread. When a value other than 0 or 1 was sent, tells the
    // listeners (the host among them) the value the switch holds. The VST3
    // wrapper does not pass on a change made while it is itself setting the
    // value, so this cannot happen inside setValue.
    void reportIfRounded();

    float getValue() const override { return value.load(); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    const float defaultValue;
    std::atomic<float> value;
    std::atomic<bool> rounded { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnOffParameter)
};

// Runs OnOffParameter::reportIfRounded for a processor's switches twenty
// times a second on the message thread; whatever thread sets a switch only
// raises its flag.
class OnOffReporter final : private juce::Timer
{
public:
    explicit OnOffReporter (const juce::Array<juce::AudioProcessorParameter*>& parameters);
    ~OnOffReporter() override;

private:
    void timerCallback() override;

    std::vector<OnOffParameter*> switches;
};
