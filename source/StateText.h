#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// The checks a state block's text passes before the framework parses it, and
// the one strict number reader for everything read from a state or typed by
// a user: text from outside is refused here rather than half understood.
namespace state
{
    // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    bool isValidUtf8 (const unsigned char* text, std::size_t size);

    // True when no element of the XML text is nested more than `limit`
    // levels deep. Comments, CDATA sections, declarations and quoted '>' in
    // attribute values are skipped; the text need not be well formed.
    bool isNestedWithin (const juce::String& text, int limit);

    // Strict decimal reading: the whole text must be a finite decimal number
    // (sign, digits, optional fraction and exponent; no white space, no "nan",
    // "inf" or hexadecimal). A value too small for a double reads as zero.
    std::optional<double> readDecimal (const juce::String& text);
}
