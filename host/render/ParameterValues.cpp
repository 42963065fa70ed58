/*
 * Converts typed text to plain parameter values and prints ranges and values in the same terms.
 * Parsing, rangeText and valueText test a parameter in the same order: choice, then switch, then
 * plain number. They have to stay in step, because parsePlainValue quotes rangeText when it
 * refuses a value.
 */
#include "render/ParameterValues.h"

#include "StateBlock.h"

#include <cmath>

namespace render
{

namespace
{
    juce::String unitSuffix (const juce::RangedAudioParameter& parameter)
    {
        const auto label = parameter.getLabel();
        return label.isEmpty() ? juce::String() : " " + label;
    }

    juce::String describe (const juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        return parameter.getParameterID() + "=" + text;
    }
}

juce::String shortNumber (double value)
{
    // Rounds to four decimals, then cuts zeros and a bare point: 250.0000 becomes "250." and then
    // "250". The test for a point keeps the zeros of a whole number from being cut.
    auto text = juce::String (value, 4);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // A tiny negative such as -0.00001 rounds to -0.0000 and is trimmed to "-0", so the sign is
    // dropped here.
    return text == "-0" ? juce::String ("0") : text;
}

// Writes plain only on success; a refusal leaves the caller's value as it was.
MaybeFailure parsePlainValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& plain)
{
    const auto outOfRange = [&] {
        return fail (Exit::settings, describe (parameter, text) + " is outside the range of " + parameter.getName (64)
                                         + " (" + rangeText (parameter) + ")");
    };

    // As strict as the state reader: no hexadecimal, no white space.
    const auto decimal = state::readDecimal (text);
    const bool isNumber = decimal.has_value();
    double number = decimal.value_or (0.0);

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        if (! isNumber)
        {
            // Choice texts are matched without regard to case, and only when the input is not a
            // number. A typed 2 is therefore index 2, even if some choice has the text "2".
            const auto index = choice->choices.indexOf (text, true);

            if (index < 0)
                return fail (Exit::settings, describe (parameter, text) + " is not a choice of " + parameter.getName (64)
                                                 + " (" + rangeText (parameter) + ")");
            number = index;
        }

        // An index has to be whole: 1.5 is refused here, not cut down to 1.
        if (number != std::floor (number))
            return fail (Exit::settings, describe (parameter, text) + " is not a choice of " + parameter.getName (64)
                                             + " (" + rangeText (parameter) + ")");

        if (number < 0.0 || number > choice->choices.size() - 1)
            return outOfRange();

        plain = static_cast<float> (number);
        return {};
    }

    if (parameter.isBoolean())
    {
        if (! isNumber)
        {
            const auto word = text.toLowerCase();

            if (word == "on" || word == "true")
                number = 1.0;
            else if (word == "off" || word == "false")
                number = 0.0;
            else
                return fail (Exit::settings, describe (parameter, text) + " is not a value of " + parameter.getName (64)
                                                 + " (" + rangeText (parameter) + ")");
        }

        // A switch takes exactly 0 or 1, so 0.5 is refused although valueText would show it as on.
        if (number != 0.0 && number != 1.0)
            return outOfRange();

        plain = static_cast<float> (number);
        return {};
    }

    if (! isNumber)
        return fail (Exit::settings, describe (parameter, text) + " is not a number");

    const auto& range = parameter.getNormalisableRange();

    if (number < range.start || number > range.end)
        return outOfRange();

    plain = static_cast<float> (number);
    return {};
}

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return "0 to " + juce::String (choice->choices.size() - 1) + ": " + choice->choices.joinIntoString (", ");

    if (parameter.isBoolean())
        return "0 or 1: off, on";

    const auto& range = parameter.getNormalisableRange();
    return shortNumber (range.start) + " to " + shortNumber (range.end) + unitSuffix (parameter);
}

juce::String valueText (const juce::RangedAudioParameter& parameter, float plain)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // Rounds to the nearest index and holds it inside the list: with three choices, 1.6 gives
        // 2, and 3.2 gives 2 as well.
        const auto index = juce::jlimit (0, choice->choices.size() - 1, juce::roundToInt (plain));
        return juce::String (index) + " (" + choice->choices[index] + ")";
    }

    if (parameter.isBoolean())
        return plain >= 0.5f ? "1 (on)" : "0 (off)";

    return shortNumber (plain) + unitSuffix (parameter);
}

} // namespace render
