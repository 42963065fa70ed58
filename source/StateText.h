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

// True when the framework's XML parser can be given the text: it is XML
// the parser reads without an error (the parser reads on past an error in
// ways that may nest without limit or never end), with no document type
// declaration (the parser expands its entities without limit), no
// processing instruction inside the root element (one that text follows
// makes the parser loop forever) and no element nested more than
// `maximumDepth` levels deep (the parser recurses once per level). The
// text after the root element is not looked at; the parser ignores it.
bool isSafeToParse (const juce::String& text, int maximumDepth);

// Strict decimal reading: the whole text must be a finite decimal number
// (sign, digits, optional fraction and exponent; no white space, no "nan",
// "inf" or hexadecimal). A value too small for a double reads as zero.
std::optional<double> readDecimal (const juce::String& text);
}
