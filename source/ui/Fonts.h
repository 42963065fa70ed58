#pragma once

#include <juce_graphics/juce_graphics.h>

// The framework's font API changed between major versions; every place that
// builds a font goes through these few functions, so a change of framework
// version touches only this file.
namespace ui::fonts
{
// A typeface made from font-file bytes, or null when the bytes do not hold
// a usable font. The framework does not report bad data: on Linux it
// crashes on bytes FreeType cannot open, elsewhere it hands back an
// unnamed, glyph-less typeface. So the bytes are checked first, and a
// typeface without a name also counts as a failure.
juce::Typeface::Ptr fromData (const void* data, size_t size);

// That typeface at the given height.
inline juce::Font withTypeface (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (typeface).withHeight (height);
}

// The framework's default face at the given height: it names no typeface
// and is resolved through the default look-and-feel.
inline juce::Font defaultFace (float height)
{
    return juce::Font (height);
}

inline juce::Font withKerning (juce::Font font, float extraKerningFactor)
{
    font.setExtraKerningFactor (extraKerningFactor);
    return font;
}
}
