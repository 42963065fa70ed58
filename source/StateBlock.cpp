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

    // A few hundred kilobytes of "<a><a><a>..." would overflow the stack of
    // whichever thread restores the state in the framework's recursive XML
    // parser. Our documents are two levels deep; a document nested deeper
    // than this is refused before it is parsed.
    constexpr int maximumNesting = 64;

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

    // The parameters that earlier schema versions did not store, and the
    // value each gets in a document of such a version: the one that keeps the
    // sound the document was saved with (not always today's default).
    struct OlderVersionValue
    {
        const char* id;
        int lastVersionWithout;
        float value;
    };

    constexpr OlderVersionValue olderVersionValues[] = {
        { ids::timing, 2, 0.0f }, // "Straight"
        { ids::stereoPhase, 2, 0.0f },
        { ids::stereoMode, 2, 0.0f },     // "Pulse"
        { ids::filterType, 2, 0.0f },     // "Low-pass"
        { ids::driveCharacter, 2, 2.0f }, // "Heavy"
        { ids::driveLink, 2, 1.0f },      // on
        { ids::harmonicMode, 4, 0.0f },
        { ids::snapRate, 5, 0.0f },
        { ids::rateMode, 8, 0.0f }, // "Sync"
        { ids::rateHz, 8, 2.0f },
        { ids::runWhileStopped, 9, 0.0f },
    };

    std::optional<float> valueForOlderVersion (const juce::String& id, int version)
    {
        for (const auto& row : olderVersionValues)
            if (version <= row.lastVersionWithout && id == row.id)
                return row.value;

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

std::optional<Restored> read (const void* block, std::size_t sizeInBytes,
                              const juce::ValueTree& currentState,
                              const juce::AudioProcessorValueTreeState& tree,
                              bool asPreset)
{
    // 1. The block and its XML.
    const auto text = blockText (block, sizeInBytes);

    if (! text)
        return {};

    if (! isSafeToParse (*text, maximumNesting))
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
