/*
 * Paints the window's surface and its recessed wells, and hands out the knob cap images. Each
 * picture sits in a function-local static, filled on the first call and returned by reference
 * afterwards. chassis() lays the satin over the back plate within a clip, inset() stacks fills and
 * outlines from the outside in, and dial() maps a kind or a label to a cap.
 */
#include "ui/Materials.h"

#include "ui/Palette.h"
#include "ui/Resources.h"

#include <algorithm>
#include <cmath>

namespace ui::materials
{
namespace
{
    constexpr int satinWidth = 2400;
    constexpr int satinHeight = 1500;
    constexpr juce::int64 satinSeed = 0x50756C7365; // "Pulse"

    // A missing or undecodable resource gives a null image, and the caller's static then keeps
    // that null image: there is no second try.
    juce::Image decode (const char* resourceName)
    {
        const auto resource = resources::named (resourceName);

        if (resource.isEmpty())
            return {};

        return juce::ImageFileFormat::loadFrom (resource.data, resource.size);
    }

    // Function-local statics give the thread-safe one-time initialisation.
    const juce::Image& backPlate()
    {
        static const juce::Image image = decode ("premiumchassisbackplatev1_png");
        return image;
    }

    const juce::Image& cleanCap()
    {
        // createCopy() gives the crop its own pixels; a clipped image alone would keep the whole
        // decoded picture in memory.
        static const juce::Image image = decode ("premiummachineddialv1_png")
                                             .getClippedImage ({ 45, 22, 1160, 1160 })
                                             .createCopy();
        return image;
    }

    const juce::Image& rateMaterial()
    {
        static const juce::Image image = decode ("approvedratematerial_png");
        return image;
    }

    const juce::Image& buildMaterial()
    {
        static const juce::Image image = decode ("approvedbuildmaterial_png");
        return image;
    }

    const juce::Image& driveMaterial()
    {
        static const juce::Image image = decode ("approveddrivematerial_png");
        return image;
    }

    const juce::Image& outputMaterial()
    {
        static const juce::Image image = decode ("approvedoutputmaterial_png");
        return image;
    }

    // Stops shrinking from producing negative sizes: a well 2 units wide less 2.2 gets width 0,
    // not -0.2.
    juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
    {
        return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
    }
}

juce::Image makeSatinFinish()
{
    juce::Image image (juce::Image::ARGB, satinWidth, satinHeight, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    juce::Random random (satinSeed);

    // The draw order (one row offset, then every pixel of that row from the
    // left) is part of the result.
    for (int y = 0; y < satinHeight; ++y)
    {
        const float rowOffset = (random.nextFloat() - 0.5f) * 0.45f;

        for (int x = 0; x < satinWidth; ++x)
        {
            const float v = (random.nextFloat() - 0.5f) * 0.8f + rowOffset;

            // v stays within 0.625 of zero (0.4 from the pixel, 0.225 from the row) and its sign
            // picks white or black: 0.5 gives white at alpha 0.0275, -0.5 gives black at 0.11. The
            // offset shared by a whole row is what makes the streaks run horizontally.
            pixels.setPixelColour (x, y, v > 0.0f ? juce::Colours::white.withAlpha (0.055f * v) : juce::Colours::black.withAlpha (0.22f * std::abs (v)));
        }
    }

    return image;
}

const juce::Image& satinFinish()
{
    static const juce::Image image = makeSatinFinish();
    return image;
}

void chassis (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);

    if (backPlate().isValid())
        g.drawImage (backPlate(), area, juce::RectanglePlacement::stretchToFit);

    // Keeps the clip changes below from reaching the caller's later drawing; the resampling
    // quality and opacity set above do stay on g.
    juce::Graphics::ScopedSaveState saved (g);

    const auto inner = nonNegative (area.getX() + 5.0f, area.getY() + 5.0f,
                                    area.getWidth() - 10.0f, area.getHeight() - 10.0f)
                           .toNearestInt();
    g.reduceClipRegion (inner);
    // displayWindow is in fixed canvas coordinates and does not follow area, so the hole is in the
    // right place only when area is the full canvas.
    g.excludeClipRegion (displayWindow);
    // Drawn to the full area rather than the clipped inner part, so trimming the 5-unit border
    // does not rescale the texture.
    g.drawImage (satinFinish(), area, juce::RectanglePlacement::stretchToFit);
}

void inset (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour face, float r)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Drop shadow: 1.2 beyond the sides, 2.6 below the bottom.
    g.setColour (juce::Colours::black.withAlpha (0.34f));
    g.fillRoundedRectangle (nonNegative (x - 1.2f, y + 0.2f, w + 2.4f, h + 2.4f), r + 1.2f);

    // Bezel.
    g.setGradientFill (juce::ColourGradient (palette::inset::bezelTop, 0.0f, y,
                                             palette::inset::bezelBottom, 0.0f, y + h, false));
    g.fillRoundedRectangle (area, r);

    // Face.
    const auto faceArea = nonNegative (x + 1.1f, y + 1.1f, w - 2.2f, h - 2.2f);
    // Darker at the top than at the bottom, which makes the face look sunken under light from
    // above.
    g.setGradientFill (juce::ColourGradient (face.darker (0.45f), 0.0f, faceArea.getY(),
                                             face.brighter (0.1f), 0.0f, faceArea.getBottom(), false));
    g.fillRoundedRectangle (faceArea, std::max (r - 1.0f, 1.0f));

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (faceArea, r - 1.0f, 0.75f);

    // Inner rim: a faint light catch along the lower inner edge.
    const auto rim = nonNegative (faceArea.getX() + 0.9f, faceArea.getY() + 0.9f,
                                  faceArea.getWidth() - 1.8f, faceArea.getHeight() - 1.8f);
    g.setGradientFill (juce::ColourGradient (palette::inset::rimTop.withAlpha (0.15f), 0.0f, faceArea.getY(),
                                             palette::inset::rimBottom.withAlpha (0.27f), 0.0f, faceArea.getBottom(), false));
    g.drawRoundedRectangle (rim, std::max (r - 1.8f, 1.0f), 0.65f);
}

const juce::Image& dial (KnobKind kind)
{
    // Rate and other share the rate cap. Returning after the switch also covers a number outside
    // the enum, which knobKindOf() can yield because it casts whatever integer the slider holds.
    switch (kind)
    {
        case KnobKind::standard: return cleanCap();
        case KnobKind::build: return buildMaterial();
        case KnobKind::drive: return driveMaterial();
        case KnobKind::output: return outputMaterial();
        case KnobKind::rate:
        case KnobKind::other: break;
    }

    return rateMaterial();
}

const juce::Image& dial (const juce::String& label)
{
    return dial (knobKindNamed (label));
}
}
