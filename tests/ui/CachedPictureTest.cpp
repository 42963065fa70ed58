// The editor paints its unchanging background (the chassis above all) from a
// cached picture. Painted that way it must look as if it were drawn directly,
// at every window size and pixel density, and after every change of them.
#include "ui/CachedPicture.h"
#include "ui/Materials.h"

#include "helpers/EditorFixture.h"
#include "helpers/Pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const juce::Rectangle<int> canvas { 0, 0, 1200, 750 };
const juce::Colour ground { 0xff336699 }; // what lies under the editor

void paintChassis (juce::Graphics& g)
{
    ui::materials::chassis (g, canvas.toFloat());
}

struct Look
{
    const char* name;
    int width;     // window width; the canvas is scaled to it
    float density; // device pixels per window pixel
};

// A window of the look's size in device pixels, on the ground colour.
juce::Image window (const Look& look)
{
    const int height = ui::Editor::heightForWidth (look.width);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) look.width * look.density),
                       juce::roundToInt ((float) height * look.density), true);
    juce::Graphics (image).fillAll (ground);
    return image;
}

float scaleOf (const Look& look) { return (float) look.width / 1200.0f; }

juce::Image direct (const Look& look)
{
    auto image = window (look);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (look.density));
    g.addTransform (juce::AffineTransform::scale (scaleOf (look)));
    paintChassis (g);
    return image;
}

juce::Image cached (ui::CachedPicture& picture, const Look& look)
{
    auto image = window (look);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (look.density));
    picture.paint (g, canvas, scaleOf (look));
    return image;
}

// The largest difference of any channel (alpha included) between two
// images of one size, and how many pixels differ at all.
struct Comparison
{
    int largest = 0;
    int differing = 0;
};

Comparison compare (const juce::Image& a, const juce::Image& b)
{
    Comparison c;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            c.largest = std::max (c.largest, d);
            c.differing += d > 0 ? 1 : 0;
        }
    return c;
}

// Sizes from the smallest window to the largest, one whose height is not
// a whole number of canvas pixels (1100 x 688 shows 687.5), and displays
// that scale the window.
const std::vector<Look> looks = {
    { "960 x 600", 960, 1.0f },
    { "1520 x 950", 1520, 1.0f },
    { "760 x 475", 760, 1.0f },
    { "1100 x 688", 1100, 1.0f },
    { "1200 x 750", 1200, 1.0f },
    { "960 x 600 at 2x", 960, 2.0f },
    { "1100 x 688 at 1.5x", 1100, 1.5f },
    { "960 x 600 again", 960, 1.0f },
};
}

TEST (CachedPicture, LooksLikeTheDirectPaintAtEverySizeAndDensity)
{
    // One picture through all the looks in turn: each change of size or
    // density must make it draw itself again.
    ui::CachedPicture picture (paintChassis);

    for (const auto& look : looks)
    {
        const auto expected = direct (look);
        const auto first = cached (picture, look);
        EXPECT_TRUE (picture.lastPaintRedrew()) << look.name << ": a new size or density draws the picture again";

        const auto again = cached (picture, look);
        EXPECT_FALSE (picture.lastPaintRedrew()) << look.name << ": the same size copies the cached picture";

        for (const auto* image : { &first, &again })
        {
            const auto c = compare (*image, expected);
            EXPECT_LE (c.largest, 1) << look.name << (image == &first ? ", drawn" : ", copied") << ": " << c.differing
                                     << " pixels differ from the direct paint";
        }
    }
}

TEST (CachedPicture, InvalidateDrawsAgain)
{
    int paints = 0;
    juce::Colour colour = juce::Colours::red;
    ui::CachedPicture picture ([&] (juce::Graphics& g) { ++paints; g.setColour (colour); g.fillRect (canvas); });
    const Look look { "960 x 600", 960, 1.0f };

    cached (picture, look);
    colour = juce::Colours::green;
    const auto stale = cached (picture, look);
    EXPECT_EQ (paints, 1);
    EXPECT_EQ (stale.getPixelAt (10, 10), juce::Colours::red);

    picture.invalidate();
    const auto fresh = cached (picture, look);
    EXPECT_EQ (paints, 2);
    EXPECT_EQ (fresh.getPixelAt (10, 10), juce::Colours::green);
}

//==============================================================================
// The editor keeps its picture across resizes: after each one its window
// looks exactly like that of an editor opened at the new size.
using EditorBackground = EditorFixture;

TEST_F (EditorBackground, FollowsEveryResize)
{
    picture(); // the picture is made at the opening size first

    for (const int width : { 1520, 760, 1100, 960 })
    {
        editor->setSize (width, ui::Editor::heightForWidth (width));
        const auto resized = picture();

        open(); // at the width the resize left in the processor
        ASSERT_EQ (editor->getWidth(), width);
        const auto opened = picture();

        ASSERT_EQ (resized.getBounds(), opened.getBounds()) << width;
        const auto c = compare (resized, opened);
        EXPECT_EQ (c.differing, 0) << "width " << width << ": largest difference " << c.largest;
    }
}
