#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour of the window, each named once. Drawing code takes its colours
// from here and writes no colour values of its own; a colour that serves
// several parts is named for the first and its comment lists the others.
namespace ui::palette
{
// Text, values and states, all over the window.
inline const juce::Colour accent { 0xffa6dcf7 };      // values, focus, hover; the link lines, the phase readout, the Save button
inline const juce::Colour labelGrey { 0xffb4c5ce };   // captions, labels and the status line; the bypassed envelope; a dimmed pointer
inline const juce::Colour brightText { 0xffe9f1fc };  // text of buttons, menus and fields; the save panel's title
inline const juce::Colour onText { 0xffc5e6ff };      // text and icons of a button that is on
inline const juce::Colour pulseOffRed { 0xffec625c }; // Depth at 0: the dial's ring, ticks and pointer, the caption and value
inline const juce::Colour versionGrey { 0xff8c9fb6 }; // the version label

// Fields: combo boxes, text editors and the preset well.
namespace field
{
    inline const juce::Colour background { 0xff1c2226 }; // combo boxes and text editors
    inline const juce::Colour outline { 0xff465258 };    // combo boxes
    inline const juce::Colour comboWell { 0xff1c2429 };  // the inset well a combo box draws
    inline const juce::Colour presetWell { 0xff151a1d }; // the well under the preset box and its step buttons
}

// Popup menus, alert windows and tooltips.
namespace menu
{
    inline const juce::Colour background { 0xff171a1c }; // popup menus and alert windows; tooltip text
    inline const juce::Colour frame { 0xff0b0f12 };      // behind a popup menu's inset
    inline const juce::Colour face { 0xff20282d };       // a popup menu's inset
    inline const juce::Colour separator { 0xff304258 };
    inline const juce::Colour highlight { 0xff2d414c }; // the item under the mouse
    inline const juce::Colour text { 0xffe8f1fc };      // an active item
    inline const juce::Colour inactiveText { 0xff7c8fa5 };
    inline const juce::Colour tooltip { 0xffe3edfa }; // tooltip background
}

// The preset save panel and the alert windows' frame.
namespace dialog
{
    inline const juce::Colour outline { 0xff3b526d }; // alert windows; the preset name field
    inline const juce::Colour cardTop { 0xff1d3149 }; // the save panel's card, a vertical gradient
    inline const juce::Colour cardBottom { 0xff171c20 };
    inline const juce::Colour cardOutline { 0xff405a78 };
    inline const juce::Colour message { 0xffffadac }; // why a name cannot be saved
}

// Buttons.
namespace button
{
    inline const juce::Colour face { 0xff171c1f }; // the inset face of a button; the call-out box
    inline const juce::Colour faceHighlighted { 0xff252c30 };
    inline const juce::Colour faceOn { 0xff223742 };
    inline const juce::Colour rockerTrack { 0xff15232b };
    inline const juce::Colour linkIconOn { 0xffb9dcf3 }; // the Build-Drive link chain
    inline const juce::Colour linkIconOff { 0xff81909a };
}

// The phase slider; the call-out box's outline.
namespace slider
{
    inline const juce::Colour track { 0xff46565d }; // the track; the call-out box's outline
    inline const juce::Colour thumbRing { 0xff17242d };
}

// The knobs' dials.
namespace dial
{
    inline const juce::Colour tick { 0xff9badb7 };
    inline const juce::Colour pulseOffFill { 0xff9c2930 }; // over the cap while Depth is 0
    inline const juce::Colour rule { 0xff667580 };         // between a standard knob's caption and value

    // The pointer, drawn in passes: halo and core, two glows and a highlight.
    inline const juce::Colour pointer { 0xffb6e6ff };
    inline const juce::Colour pointerOuterGlow { 0xff6abbf2 };
    inline const juce::Colour pointerInnerGlow { 0xff8dd4ff };
    inline const juce::Colour pointerHighlight { 0xffe4f6ff };
    inline const juce::Colour redOuterGlow { 0xffff4e49 }; // the pointer while Depth is 0 (halo and core are pulseOffRed)
    inline const juce::Colour redInnerGlow { 0xffff8c84 };
}

// The envelope view.
namespace envelope
{
    inline const juce::Colour grid { 0xff3b464b };
}

// The recessed wells' bezel and inner rim, vertical gradients.
namespace inset
{
    inline const juce::Colour bezelTop { 0xff667178 };
    inline const juce::Colour bezelBottom { 0xff080b0d };
    inline const juce::Colour rimTop { 0xff11181c };
    inline const juce::Colour rimBottom { 0xff83939d };
}
}
