#include "ui/CachedPicture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui
{
namespace
{
    bool opaqueIn (const juce::Image::BitmapData& pixels, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() != 255)
                    return false;

        return true;
    }

    // The largest area from the top left corner whose pixels are all opaque,
    // found by trimming whole columns from the right and rows from the bottom
    // (resampled images leave a part-covered edge there). Empty when the
    // trimmed area is not opaque either.
    juce::Rectangle<int> opaqueCorner (const juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int width = pixels.width;
        int height = pixels.height;

        while (width > 0 && ! opaqueIn (pixels, { width - 1, 0, 1, height }))
            --width;
        while (height > 0 && ! opaqueIn (pixels, { 0, height - 1, width, 1 }))
            --height;

        const juce::Rectangle<int> corner { 0, 0, width, height };
        return opaqueIn (pixels, corner) ? corner : juce::Rectangle<int>();
    }
}

CachedPicture::CachedPicture (std::function<void (juce::Graphics&)> paintInCanvasUnits)
    : painter (std::move (paintInCanvasUnits))
{
}

void CachedPicture::invalidate() noexcept
{
    image = {};
    opaque = {};
}

void CachedPicture::paint (juce::Graphics& g, juce::Rectangle<int> canvas, float scale)
{
    // Device pixels per unit of g: the host's or the display's scaling on top
    // of the editor's own.
    const float density = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float total = scale * density;

    redrew = ! image.isValid() || total != madeForScale || canvas != madeForCanvas;

    if (redrew)
    {
        const int width = std::max (1, static_cast<int> (std::ceil (static_cast<float> (canvas.getRight()) * total)));
        const int height = std::max (1, static_cast<int> (std::ceil (static_cast<float> (canvas.getBottom()) * total)));
        image = juce::Image (juce::Image::ARGB, width, height, true);
        madeForScale = total;
        madeForCanvas = canvas;

        {
            juce::Graphics offscreen (image);
            offscreen.addTransform (juce::AffineTransform::scale (total));
            painter (offscreen);
        }

        // The renderer blends every pixel of an image with alpha, even an
        // opaque one, but copies an image without alpha: the opaque bulk goes
        // into one of those, the part-covered edge stays as it is.
        const auto corner = opaqueCorner (image);
        opaque = corner.isEmpty() ? juce::Image() : image.getClippedImage (corner).convertedToFormat (juce::Image::RGB);
    }

    // Undoing the density leaves a pure translation to whole pixels, which
    // the renderer copies pixel for pixel without resampling.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    const auto toPixels = juce::AffineTransform::scale (1.0f / density);

    if (! opaque.isValid())
    {
        g.drawImageTransformed (image, toPixels);
        return;
    }

    const int w = opaque.getWidth(), h = opaque.getHeight();
    g.drawImageTransformed (opaque, toPixels);

    if (w < image.getWidth())
        g.drawImageTransformed (image.getClippedImage ({ w, 0, image.getWidth() - w, image.getHeight() }),
                                juce::AffineTransform::translation (static_cast<float> (w), 0.0f).followedBy (toPixels));

    if (h < image.getHeight())
        g.drawImageTransformed (image.getClippedImage ({ 0, h, w, image.getHeight() - h }),
                                juce::AffineTransform::translation (0.0f, static_cast<float> (h)).followedBy (toPixels));
}
}
