#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ui
{
// Something painted in canvas units that rarely changes (the chassis),
// kept as an image at the pixel size it is shown at and copied 1:1 on
// every paint instead of being drawn again. The image is made anew when
// the scale, the context's pixel density or the canvas changes, or after
// invalidate(). Message thread only.
class CachedPicture
{
public:
    explicit CachedPicture (std::function<void (juce::Graphics&)> paintInCanvasUnits);

    // Paints the picture of the canvas area (canvas units, from 0, 0)
    // scaled by `scale` into g, as if it were drawn there directly.
    void paint (juce::Graphics& g, juce::Rectangle<int> canvas, float scale);

    // The next paint draws the picture again.
    void invalidate() noexcept;

    // True when the last paint drew the picture rather than copying it.
    bool lastPaintRedrew() const noexcept { return redrew; }

private:
    std::function<void (juce::Graphics&)> painter;
    juce::Image image;
    juce::Image opaque; // the fully opaque part of image from its top left corner, without alpha
    juce::Rectangle<int> madeForCanvas;
    float madeForScale = 0.0f;
    bool redrew = false;
};
}
