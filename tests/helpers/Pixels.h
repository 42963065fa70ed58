#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <functional>

// Offscreen drawing for look-and-feel tests: everything is painted into a
// juce::Image (no window, no display) at a fixed magnification, and probed at
// positions given in canvas units.
namespace testing_pixels
{
struct Canvas
{
    Canvas (int widthUnits, int heightUnits, float scaleFactor, juce::Colour background)
        : scale (scaleFactor),
          image (juce::Image::ARGB,
                 juce::roundToInt ((float) widthUnits * scaleFactor),
                 juce::roundToInt ((float) heightUnits * scaleFactor), true)
    {
        juce::Graphics g (image);
        g.fillAll (background);
    }

    // Draws in canvas units.
    void draw (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
    }

    // The pixel whose area contains the canvas point (x, y).
    juce::Colour at (float x, float y) const
    {
        return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
    }

    juce::Colour at (juce::Point<float> p) const { return at (p.x, p.y); }

    float scale;
    juce::Image image;
};

// The sum of the absolute channel differences (alpha ignored).
inline int difference (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
         + std::abs (a.getBlue() - b.getBlue());
}

inline bool near (juce::Colour actual, juce::Colour expected, int tolerancePerChannel)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerancePerChannel
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerancePerChannel
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerancePerChannel;
}

inline juce::String describe (juce::Colour c)
{
    return "(" + juce::String (c.getRed()) + ", " + juce::String (c.getGreen()) + ", "
         + juce::String (c.getBlue()) + ", a " + juce::String (c.getAlpha()) + ")";
}

// True when the two images hold the same pixels.
inline bool identical (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// The bounding box, in pixels, of the pixels that differ between two
// images of the same size; empty when none differ.
inline juce::Rectangle<int> changedArea (const juce::Image& before, const juce::Image& after, int threshold = 0)
{
    juce::Rectangle<int> area;
    bool any = false;

    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (difference (before.getPixelAt (x, y), after.getPixelAt (x, y)) > threshold)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                area = any ? area.getUnion (pixel) : pixel;
                any = true;
            }

    return area;
}

// The point at angle a (clockwise from 12 o'clock) and radius r.
inline juce::Point<float> polar (juce::Point<float> centre, float r, float a)
{
    return { centre.x + r * std::sin (a), centre.y - r * std::cos (a) };
}
}
