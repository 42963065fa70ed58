/*
 * Reduces each value sent to a switch to 0 or 1, and reports the held value later if that altered
 * the number. setValue may run on another thread than the timer, so the two share just an atomic
 * value and an atomic flag.
 */
#include "OnOffParameter.h"

OnOffParameter::OnOffParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool isOn)
    : RangedAudioParameter (parameterId, parameterName),
      defaultValue (isOn ? 1.0f : 0.0f),
      value (defaultValue)
{
}

void OnOffParameter::setValue (float newValue)
{
    // The framework's own switch decides at 0.5 as well.
    const float held = newValue >= 0.5f ? 1.0f : 0.0f;
    value.store (held);

    // The value is stored before the flag goes up, so the report finds it. For example, 0.7 is
    // held as 1 and flagged, while 1.0 needs no report.
    if (held != newValue)
        rounded.store (true);
}

void OnOffParameter::reportIfRounded()
{
    if (! rounded.exchange (false))
        return;

    // Read after the flag is cleared: a rounded value arriving from here on raises it again.
    const float held = value.load();
    beginChangeGesture();
    sendValueChangedMessageToListeners (held);
    endChangeGesture();

    // Set again meanwhile: that value goes out on the next round.
    if (value.load() != held)
        rounded.store (true);
}

juce::String OnOffParameter::getText (float normalisedValue, int maximumStringLength) const
{
    return juce::String (normalisedValue >= 0.5f ? "On" : "Off").substring (0, maximumStringLength);
}

float OnOffParameter::getValueForText (const juce::String& text) const
{
    const auto word = text.trim().toLowerCase();

    if (word == "on" || word == "yes" || word == "true")
        return 1.0f;

    if (word == "off" || word == "no" || word == "false")
        return 0.0f;

    // Other text counts as a number: "2" is on, while "0" and text without a leading number are
    // off.
    return word.getIntValue() != 0 ? 1.0f : 0.0f;
}

OnOffReporter::OnOffReporter (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* parameter : parameters)
        if (auto* onOff = dynamic_cast<OnOffParameter*> (parameter))
            switches.push_back (onOff);

    startTimerHz (20);
}

OnOffReporter::~OnOffReporter()
{
    stopTimer();
}

void OnOffReporter::timerCallback()
{
    for (auto* onOff : switches)
        onOff->reportIfRounded();
}
