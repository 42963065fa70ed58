/*
 * Turns font bytes into a typeface in two checks: FreeType has to open them where it is the font
 * engine, and the typeface made from them must then have a name.
 */
#include "ui/Fonts.h"

#if JUCE_LINUX || JUCE_BSD
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace ui::fonts
{
namespace
{
    // True when the platform's font engine can open the bytes as a face.
    bool opensAsFace (const void* data, size_t size)
    {
#if JUCE_LINUX || JUCE_BSD
        FT_Library library = nullptr;

        if (FT_Init_FreeType (&library) != 0)
            return false;

        FT_Face face = nullptr;
        const bool opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data),
                                                static_cast<FT_Long> (size), 0, &face)
                         == 0;
        // Read while the face is still open, since the name belongs to it. The face is then
        // released before the library that owns it.
        const bool named = opened && face->family_name != nullptr;

        if (opened)
            FT_Done_Face (face);

        FT_Done_FreeType (library);
        return named;
#else
        // No trial opening here; the name check in fromData decides alone.
        juce::ignoreUnused (data, size);
        return true;
#endif
    }
}

juce::Typeface::Ptr fromData (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || ! opensAsFace (data, size))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);

    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}
}
