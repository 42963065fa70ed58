#include "StateBlock.h"
#include "ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace state
{
namespace
{
    constexpr std::size_t headerSize = 8;

    // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    bool isValidUtf8 (const unsigned char* text, std::size_t size)
    {
        std::size_t i = 0;

        while (i < size)
        {
            const unsigned char lead = text[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            // Continuation bytes the lead byte announces, and the smallest code
            // point such a sequence may carry (below it, an overlong form).
            const int extra = (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2 : (lead & 0xf8) == 0xf0 ? 3 : 0;
            constexpr std::uint32_t minimumFor[] = { 0, 0x80, 0x800, 0x10000 };

            if (extra == 0)
                return false;

            const std::uint32_t minimum = minimumFor[extra];
            std::uint32_t code = lead & (0x3fu >> extra);

            if (size - i <= static_cast<std::size_t> (extra))
                return false;

            for (int k = 1; k <= extra; ++k)
            {
                const unsigned char next = text[i + static_cast<std::size_t> (k)];

                if ((next & 0xc0) != 0x80)
                    return false;

                code = (code << 6) | (next & 0x3fu);
            }

            if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;

            i += static_cast<std::size_t> (extra) + 1;
        }

        return true;
    }

    // The XML text of a block: magic, a non-zero length, then the first
    // min(length, bytes present) bytes, up to the first zero byte.
    std::optional<juce::String> blockText (const void* block, std::size_t size)
    {
        if (block == nullptr || size < headerSize + 1)
            return {};

        const auto* bytes = static_cast<const unsigned char*> (block);

        if (std::memcmp (bytes, "VC2!", 4) != 0)
            return {};

        const std::uint32_t length = static_cast<std::uint32_t> (bytes[4])
                                   | static_cast<std::uint32_t> (bytes[5]) << 8
                                   | static_cast<std::uint32_t> (bytes[6]) << 16
                                   | static_cast<std::uint32_t> (bytes[7]) << 24;

        if (length == 0)
            return {};

        const auto* text = bytes + headerSize;
        const auto available = std::min<std::size_t> (length, size - headerSize);
        const auto* end = static_cast<const unsigned char*> (std::memchr (text, 0, available));
        const auto textSize = end != nullptr ? static_cast<std::size_t> (end - text) : available;

        if (textSize == 0 || ! isValidUtf8 (text, textSize))
            return {};

        const auto* first = reinterpret_cast<const char*> (text);
        return juce::String (juce::CharPointer_UTF8 (first), juce::CharPointer_UTF8 (first + textSize));
    }

    // The framework's XML parser descends recursively, one level per nested
    // element, so a few hundred kilobytes of "<a><a><a>..." overflow the stack
    // of whichever thread restores the state. Our documents are two levels
    // deep; a document nested deeper than this is refused before it is parsed.
    constexpr int maximumNesting = 64;

    bool isNestedWithin (const juce::String& text, int limit)
    {
        const auto* s = text.toRawUTF8();
        const auto n = std::strlen (s);
        const auto skipPast = [&] (std::size_t from, const char* terminator) -> std::size_t
        {
            const auto* found = std::strstr (s + from, terminator);
            return found != nullptr ? static_cast<std::size_t> (found - s) + std::strlen (terminator) - 1 : n;
        };

        int depth = 0;

        for (std::size_t i = 0; i < n; ++i)
        {
            if (s[i] != '<')
                continue;

            if (std::strncmp (s + i, "<!--", 4) == 0)
                i = skipPast (i + 4, "-->");
            else if (std::strncmp (s + i, "<![CDATA[", 9) == 0)
                i = skipPast (i + 9, "]]>");
            else if (s[i + 1] == '?' || s[i + 1] == '!' || s[i + 1] == '/')
            {
                if (s[i + 1] == '/')
                    --depth;

                i = skipPast (i + 1, ">");
            }
            else
            {
                // A start tag: its end is the first '>' outside a quoted value.
                std::size_t j = i + 1;
                char quote = 0;

                for (; j < n; ++j)
                {
                    if (quote != 0)
                        quote = s[j] == quote ? 0 : quote;
                    else if (s[j] == '"' || s[j] == '\'')
                        quote = s[j];
                    else if (s[j] == '>')
                        break;
                }

                if (j < n && s[j - 1] != '/' && ++depth > limit)
                    return false;

                i = j;
            }
        }

        return true;
    }

    // The first PARAM child whose id is `id`, or null.
    const juce::XmlElement* findParam (const juce::XmlElement& document, const juce::String& id)
    {
        for (const auto* child : document.getChildIterator())
            if (child->getTagName() == "PARAM" && child->hasAttribute ("id")
                && child->getStringAttribute ("id") == id)
                return child;

        return nullptr;
    }

    // A flag attribute the version requires: exactly "0" or "1".
    std::optional<bool> readFlag (const juce::XmlElement& document, const char* name)
    {
        const auto text = document.getStringAttribute (name);

        if (text == "0")
            return false;
        if (text == "1")
            return true;

        return {};
    }

    // The schema version: exactly one of "1" to "10".
    std::optional<int> readVersion (const juce::XmlElement& document)
    {
        const auto text = document.getStringAttribute ("schemaVersion");

        for (int v = 1; v <= currentSchemaVersion; ++v)
            if (text == juce::String (v))
                return v;

        return {};
    }

    // A choice of the older rate parameters: leading white space allowed,
    // truncated toward zero, clamped to 0 .. bound.
    std::optional<int> readChoice (const juce::XmlElement& document, const char* id, int bound)
    {
        const auto* param = findParam (document, id);

        if (param == nullptr || ! param->hasAttribute ("value"))
            return {};

        const auto value = readDecimal (param->getStringAttribute ("value").trimStart());

        if (! value)
            return {};

        return static_cast<int> (std::clamp (std::trunc (*value), 0.0, static_cast<double> (bound)));
    }

    // The copy rule: the stored number, narrowed to single precision, clamped
    // into the parameter's range and snapped to its step by a round trip
    // through the normalised range.
    std::optional<float> readCopied (const juce::XmlElement& document, const juce::String& id,
                                     const juce::RangedAudioParameter& parameter)
    {
        const auto* param = findParam (document, id);

        if (param == nullptr || ! param->hasAttribute ("value"))
            return {};

        const auto value = readDecimal (param->getStringAttribute ("value").trim());

        if (! value)
            return {};

        constexpr double largest = std::numeric_limits<float>::max();
        const auto narrowed = static_cast<float> (std::clamp (*value, -largest, largest));
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (narrowed));
    }

    // rate + extra_rate of the older schemas -> the Rate dial's index.
    int migratedRate (int rate, int extraRate)
    {
        if (extraRate == 5)
            return 7;
        if (extraRate != 0)
            return extraRate - 1;

        return rate + 4;
    }

    // The value a parameter that the document's version did not store gets,
    // chosen to keep the sound the document was saved with.
    std::optional<float> valueForOlderVersion (const juce::String& id, int version)
    {
        if (version <= 9 && id == ids::runWhileStopped)
            return 0.0f;

        if (version <= 8)
        {
            if (id == ids::rateMode)
                return 0.0f;
            if (id == ids::rateHz)
                return 2.0f;
        }

        if (version <= 5 && id == ids::snapRate)
            return 0.0f;

        if (version <= 4 && id == ids::harmonicMode)
            return 0.0f;

        if (version <= 2)
        {
            if (id == ids::timing || id == ids::stereoPhase || id == ids::stereoMode || id == ids::filterType)
                return 0.0f;
            if (id == ids::driveCharacter)
                return 2.0f;
            if (id == ids::driveLink)
                return 1.0f;
        }

        return {};
    }

    float restoredLastActiveDepth (const juce::XmlElement& document, float newDepth)
    {
        if (newDepth > 0.0f)
            return newDepth;

        if (! document.hasAttribute ("lastActiveDepth"))
            return 100.0f;

        if (const auto stored = readDecimal (document.getStringAttribute ("lastActiveDepth").trim()))
        {
            if (*stored > 0.0 && *stored <= 100.0)
            {
                const auto narrowed = static_cast<float> (*stored);

                if (narrowed > 0.0f)
                    return narrowed;
            }
        }

        return 100.0f;
    }

    int restoredEditorWidth (const juce::XmlElement& document)
    {
        if (! document.hasAttribute ("editorWidth"))
            return minimumEditorWidth;

        const auto stored = readDecimal (document.getStringAttribute ("editorWidth").trim());

        if (! stored)
            return minimumEditorWidth;

        return static_cast<int> (std::clamp (std::trunc (*stored),
                                             static_cast<double> (minimumEditorWidth),
                                             static_cast<double> (maximumEditorWidth)));
    }
}

std::optional<double> readDecimal (const juce::String& text)
{
    const auto* s = text.toRawUTF8();
    const auto n = std::strlen (s);
    std::size_t i = 0;

    const auto isDigit = [s] (std::size_t k) { return s[k] >= '0' && s[k] <= '9'; };
    const auto skipDigits = [&]
    {
        const auto from = i;

        while (i < n && isDigit (i))
            ++i;

        return i - from;
    };

    const bool negative = i < n && s[i] == '-';
    if (i < n && (s[i] == '-' || s[i] == '+'))
        ++i;

    const auto mantissaStart = i;
    auto digits = skipDigits();

    if (i < n && s[i] == '.')
    {
        ++i;
        digits += skipDigits();
    }

    if (digits == 0)
        return {};

    const auto mantissaEnd = i;

    // The exponent is held to five digits so that the conversion below never
    // overflows; beyond that the value is infinite or zero anyway.
    constexpr long exponentLimit = 99999;
    long exponent = 0;

    if (i < n && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        const bool negativeExponent = i < n && s[i] == '-';
        if (i < n && (s[i] == '-' || s[i] == '+'))
            ++i;

        if (i == n || ! isDigit (i))
            return {};

        while (i < n && isDigit (i))
        {
            exponent = std::min (exponent * 10 + (s[i] - '0'), exponentLimit);
            ++i;
        }

        if (negativeExponent)
            exponent = -exponent;
    }

    if (i != n)
        return {};

    juce::String canonical;
    if (negative)
        canonical << "-";
    canonical << juce::String (s + mantissaStart, mantissaEnd - mantissaStart) << "e" << juce::String (exponent);

    auto pointer = canonical.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (pointer);

    if (! std::isfinite (value))
        return {};

    return value;
}

std::optional<Restored> read (const void* block, std::size_t sizeInBytes,
                              const juce::ValueTree& currentState,
                              const juce::AudioProcessorValueTreeState& tree,
                              bool asPreset)
{
    // 1. The block and its XML.
    const auto text = blockText (block, sizeInBytes);

    if (! text)
        return {};

    if (! isNestedWithin (*text, maximumNesting))
        return {};

    const auto document = juce::parseXML (*text);

    if (document == nullptr)
        return {};

    // 2. The schema version, exactly as written.
    const auto version = readVersion (*document);

    if (! version)
        return {};

    const int v = *version;

    // 3. The root.
    if (document->getTagName() != "ThrennoxState")
        return {};

    // 4. The flag attributes this version must carry.
    std::optional<bool> driveModel, soundRevision, unifiedRate, independentPan;

    if (v >= 2 && ! (driveModel = readFlag (*document, "driveModel")))
        return {};
    if (v >= 4 && ! (soundRevision = readFlag (*document, "soundRevision")))
        return {};
    if (v >= 7 && ! (unifiedRate = readFlag (*document, "unifiedRate")))
        return {};
    if (v >= 9 && ! (independentPan = readFlag (*document, "independentPan")))
        return {};

    // 5. Every current parameter, from a copy of the current state.
    Restored result;
    result.parameters = currentState.createCopy();
    float newDepth = 0.0f;

    for (auto child : result.parameters)
    {
        const auto id = child.getProperty ("id").toString();
        const auto* parameter = tree.getParameter (id);

        if (parameter == nullptr)
            continue;

        float value = 0.0f;

        if (asPreset && id == ids::bypass)
        {
            value = static_cast<float> (child.getProperty ("value"));
        }
        else if (id == ids::rateDial && (v < 7 || ! *unifiedRate))
        {
            const auto rate = readChoice (*document, "rate", 2);
            const auto extraRate = v >= 3 ? readChoice (*document, "extra_rate", 5) : std::optional<int> (0);

            if (! rate || ! extraRate)
                return {};

            value = static_cast<float> (migratedRate (*rate, *extraRate));
        }
        else if (const auto older = valueForOlderVersion (id, v))
        {
            value = *older;
        }
        else if (const auto copied = readCopied (*document, id, *parameter))
        {
            value = *copied;
        }
        else
        {
            return {};
        }

        child.setProperty ("value", static_cast<double> (value), nullptr);

        if (id == ids::depthPct)
            newDepth = value;
    }

    // 6. From here on nothing can fail.
    result.parameters.setProperty ("schemaVersion", currentSchemaVersion, nullptr);

    // 7. The compatibility flags.
    result.independentPan = v >= 9 && *independentPan;
    result.soundRevision = v >= 4 ? *soundRevision : v == 3;
    result.driveModel = v >= 2 && *driveModel;

    // 9. and 10.
    result.lastActiveDepth = restoredLastActiveDepth (*document, newDepth);

    if (! asPreset)
        result.editorWidth = restoredEditorWidth (*document);

    return result;
}

} // namespace state
