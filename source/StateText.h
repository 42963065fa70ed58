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

    // True when the framework's XML parser can be given the text. Its parser
    // descends recursively, one level per nested element, so no element may
    // be nested more than `maximumDepth` levels deep; and it loops forever on
    // a processing instruction inside an element that text follows, so there
    // may be none inside an element (before the root, as the declaration, one
    // is fine). Comments, CDATA sections and quoted '>' in attribute values
    // are skipped; the text need not be well formed.
    bool isSafeToParse (const juce::String& text, int maximumDepth);

    // Strict decimal reading: the whole text must be a finite decimal number
    // (sign, digits, optional fraction and exponent; no white space, no "nan",
    // "inf" or hexadecimal). A value too small for a double reads as zero.
    std::optional<double> readDecimal (const juce::String& text);
}
