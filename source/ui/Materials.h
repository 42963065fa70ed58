#pragma once

#include "ui/KnobKind.h"

#include <juce_graphics/juce_graphics.h>

// The editor's surfaces: the chassis (back-plate photograph under a brushed
// satin texture), recessed inset wells and the knob cap images. All drawing is
// in design-canvas units on the message thread. Every image is decoded or
// generated once, on first use, and kept for the life of the plug-in.
namespace ui::materials
{
// The whole instrument surface for the given area (the editor passes the
// full 1200 x 750 canvas).
void chassis (juce::Graphics& g, juce::Rectangle<float> area);

// The cached 2400 x 1500 satin texture.
const juce::Image& satinFinish();

// A recessed well with the given face colour and corner radius.
void inset (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour face, float cornerRadius);

// The cached cap image for a kind of knob, or for a knob label (exact,
// case-sensitive match).
const juce::Image& dial (KnobKind kind);
const juce::Image& dial (const juce::String& label);

// Builds a fresh satin texture; satinFinish() caches one of these. The
// generator is seeded with a fixed value, so every call gives the same
// pixels.
juce::Image makeSatinFinish();

// The display window of the design canvas, which the satin never covers.
inline const juce::Rectangle<int> displayWindow { 36, 88, 1129, 234 };
}
