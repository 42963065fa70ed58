#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// Makes a look-and-feel the framework's default while this object lives.
//
// The framework resolves the typeface of text in a font that names no
// typeface (a label's or text editor's default font, a tooltip) by asking
// only the *default* look-and-feel, never a component's own. ui::Style
// answers such requests with Manrope, but only once it is the default;
// otherwise that text comes out in a system font, or in no font at all on
// a machine without fonts.
//
// The editor holds one as the member declared right after its `style`:
//
//     ui::Style style;
//     ui::ScopedDefaultStyle defaultStyle { style };
//
// so it installs the style before any control exists and, being destroyed
// before `style`, puts the previous default back before the style goes.
// Editors of several instances may be open at once and close in any
// order: the most recently opened editor that is still open provides the
// default, and the default from before the first one returns when the
// last one closes. Each switch clears the framework's typeface cache,
// which remembers the typeface each default font resolved to.
//
// Message thread only.
class ScopedDefaultStyle
{
public:
    explicit ScopedDefaultStyle (juce::LookAndFeel& style);
    ~ScopedDefaultStyle();

private:
    juce::LookAndFeel& style;

    JUCE_DECLARE_NON_COPYABLE (ScopedDefaultStyle)
    JUCE_DECLARE_NON_MOVEABLE (ScopedDefaultStyle)
};
}
