/*
 * Builds plug-in state blocks for tests and unpacks them again. A Document fills its attribute and
 * parameter lists for one schema version when constructed, chained setters change those lists, and
 * text() turns them into XML each time it is called, so a later edit never reaches a text already
 * taken. block() sends that XML through blockOf to blockOfBytes, which frames it, and textOf reads
 * the framed length to get the text back.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace helpers
{

// A state block around any bytes: "VC2!", the little-endian length, the
// bytes and the zero byte, exactly as the plug-in writes it.
inline juce::MemoryBlock blockOfBytes (const std::string& text)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    // The length counts the text without the zero byte, so the whole block is 9 bytes longer than
    // the text. Shifting puts the low byte first on any machine: 300 bytes give 44, 1, 0, 0.
    const auto length = static_cast<std::uint32_t> (text.size());
    const unsigned char header[4] = { static_cast<unsigned char> (length),
                                      static_cast<unsigned char> (length >> 8),
                                      static_cast<unsigned char> (length >> 16),
                                      static_cast<unsigned char> (length >> 24) };
    block.append (header, 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

// toStdString gives UTF-8, so the length counts bytes, not characters: one é adds 2.
inline juce::MemoryBlock blockOf (const juce::String& text) { return blockOfBytes (text.toStdString()); }

// The XML text inside a block, assuming it is well formed.
inline juce::String textOf (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    // Each byte is made unsigned before it is widened; where char is signed, a length byte of 200
    // would otherwise turn negative and set the higher bits as well.
    const auto length = static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[4]))
                      | static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[5])) << 8
                      | static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[6])) << 16
                      | static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[7])) << 24;
    return juce::String::fromUTF8 (bytes + 8, static_cast<int> (length));
}

// A state document of one schema version, with every parameter and root
// attribute that version stores, filled with valid values that differ from
// the defaults. A case then changes only what it is about.
class Document
{
public:
    explicit Document (int version) : Document (juce::String (version), version) {}

    // A version text that is not a plain number (for the refusal cases);
    // the content follows `contentVersion`.
    Document (const juce::String& versionText, int contentVersion)
    {
        attributes.emplace_back ("lastActiveDepth", "64.5");
        attributes.emplace_back ("schemaVersion", versionText);
        if (contentVersion >= 9) attributes.emplace_back ("independentPan", "1");
        if (contentVersion >= 7) attributes.emplace_back ("unifiedRate", "1");
        if (contentVersion >= 4) attributes.emplace_back ("soundRevision", "1");
        if (contentVersion >= 2) attributes.emplace_back ("driveModel", "1");
        attributes.emplace_back ("editorWidth", "1100");

        // Appends without looking for the id, so a version must reach each id at most once, or
        // text() writes two PARAMs for it.
        const auto stored = [&] (const char* id, const char* value) { params.emplace_back (id, value); };

        // The rate is stored one way or the other, never both: rate_dial from version 7, before
        // that rate, joined by extra_rate in versions 3 to 6.
        if (contentVersion >= 7)
        {
            stored ("rate_dial", "3.0");
        }
        else
        {
            stored ("rate", "1.0");
            if (contentVersion >= 3) stored ("extra_rate", "0.0");
        }

        if (contentVersion >= 3)
        {
            stored ("timing", "1.0");
            stored ("stereo_phase", "30.0");
            stored ("stereo_mode", "1.0");
            stored ("filter_type", "2.0");
            stored ("drive_character", "1.0");
            stored ("drive_link", "0.0");
        }

        if (contentVersion >= 5) stored ("harmonic_mode", "1.0");
        if (contentVersion >= 6) stored ("snap_rate", "1.0");

        stored ("attack_ms", "12.0");
        stored ("release_ms", "80.0");
        stored ("length_pct", "50.0");
        stored ("depth_pct", "70.0");
        stored ("build_enabled", "1.0");
        stored ("build_pct", "60.0");
        stored ("drive_pct", "45.0");
        stored ("output_db", "-3.0");
        stored ("bypass", "0.0");

        if (contentVersion >= 9)
        {
            stored ("rate_mode", "1.0");
            stored ("rate_hz", "5.0");
        }

        if (contentVersion >= 10) stored ("run_while_stopped", "1.0");
    }

    // Sets (or adds) a root attribute.
    Document& attr (const juce::String& name, const juce::String& value)
    {
        // A name already present keeps its place in the output. The comma assigns first and then
        // returns the document, so calls can be chained.
        for (auto& a : attributes)
            if (a.first == name)
                return a.second = value, *this;

        attributes.emplace_back (name, value);
        return *this;
    }

    Document& withoutAttr (const juce::String& name)
    {
        attributes.erase (std::remove_if (attributes.begin(), attributes.end(),
                                          [&] (const auto& a) { return a.first == name; }),
                          attributes.end());
        return *this;
    }

    // Sets (or adds) the value text of a PARAM.
    Document& param (const juce::String& id, const juce::String& value)
    {
        for (auto& p : params)
            if (p.first == id)
                return p.second = value, *this;

        params.emplace_back (id, value);
        return *this;
    }

    Document& without (const juce::String& id)
    {
        // An id that isn't there changes nothing. The search covers params alone, so an id given
        // to withoutValue stays in the text.
        params.erase (std::remove_if (params.begin(), params.end(),
                                      [&] (const auto& p) { return p.first == id; }),
                      params.end());
        return *this;
    }

    // A PARAM child with the id but no value attribute.
    Document& withoutValue (const juce::String& id)
    {
        // Dropping the stored pair keeps the id from appearing twice, with and without a value.
        without (id);
        valueless.push_back (id);
        return *this;
    }

    Document& root (const juce::String& tag)
    {
        rootTag = tag;
        return *this;
    }

    juce::String text() const
    {
        juce::String s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag;

        // Values are escaped, but names, ids and the root tag go in as given and must already be
        // valid XML.
        for (const auto& a : attributes)
            s << " " << a.first << "=\"" << escaped (a.second) << "\"";

        s << ">";

        for (const auto& p : params)
            s << "<PARAM id=\"" << p.first << "\" value=\"" << escaped (p.second) << "\"/>";

        for (const auto& id : valueless)
            s << "<PARAM id=\"" << id << "\"/>";

        return s + "</" + rootTag + ">";
    }

    juce::MemoryBlock block() const { return blockOf (text()); }

private:
    static juce::String escaped (const juce::String& value)
    {
        // The ampersand has to be replaced first. Done last, it would also hit the ones the other
        // replacements bring in, and a quote would end up as &amp;quot; instead of &quot;.
        return value.replace ("&", "&amp;").replace ("\"", "&quot;").replace ("<", "&lt;");
    }

    juce::String rootTag { "ThrennoxState" };
    std::vector<std::pair<juce::String, juce::String>> attributes;
    std::vector<std::pair<juce::String, juce::String>> params;
    std::vector<juce::String> valueless;
};

} // namespace helpers
