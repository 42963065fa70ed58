#include "ui/Materials.h"

#include "BinaryData.h"
#include "helpers/Pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace testing_pixels;

namespace
{
bool hasResource (const char* name)
{
    int size = 0;
    return BinaryData::getNamedResource (name, size) != nullptr && size > 0;
}

juce::Image decodeResource (const char* name)
{
    int size = 0;

    if (auto* data = BinaryData::getNamedResource (name, size))
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);

    return {};
}

juce::PixelARGB rawPixel (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
}
}

//==============================================================================
TEST (SatinFinish, IsTheSameEveryTimeItIsGenerated)
{
    const auto first = ui::materials::makeSatinFinish();
    const auto second = ui::materials::makeSatinFinish();

    ASSERT_EQ (first.getWidth(), 2400);
    ASSERT_EQ (first.getHeight(), 1500);
    EXPECT_EQ (first.getFormat(), juce::Image::ARGB);

    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData cached (ui::materials::satinFinish(), juce::Image::BitmapData::readOnly);

    for (int y = 0; y < 1500; ++y)
    {
        ASSERT_EQ (0, std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (2400 * a.pixelStride))) << "row " << y;
        ASSERT_EQ (0, std::memcmp (a.getLinePointer (y), cached.getLinePointer (y), (size_t) (2400 * a.pixelStride))) << "row " << y;
    }
}

TEST (SatinFinish, IsCachedOnce)
{
    EXPECT_EQ (&ui::materials::satinFinish(), &ui::materials::satinFinish());
}

// Each row draws its offset first, then one value per pixel from the left,
// from a generator seeded with "Pulse": light grain above zero, dark below.
TEST (SatinFinish, FollowsTheSeededDrawOrder)
{
    const auto& satin = ui::materials::satinFinish();
    juce::Random random (0x50756C7365);

    for (int y = 0; y < 3; ++y)
    {
        const float rowOffset = (random.nextFloat() - 0.5f) * 0.45f;

        for (int x = 0; x < 2400; ++x)
        {
            const float v = (random.nextFloat() - 0.5f) * 0.8f + rowOffset;
            const auto pixel = rawPixel (satin, x, y);
            const int expectedAlpha = v > 0.0f ? juce::roundToInt (0.055f * v * 255.0f)
                                               : juce::roundToInt (0.22f * std::abs (v) * 255.0f);

            ASSERT_NEAR (pixel.getAlpha(), expectedAlpha, 1) << "pixel " << x << ", " << y << " v " << v;

            if (v > 0.0f)
                ASSERT_EQ (pixel.getRed(), pixel.getAlpha()) << "white expected at " << x << ", " << y;
            else
                ASSERT_EQ (pixel.getRed(), 0) << "black expected at " << x << ", " << y;
        }
    }
}

// The shared row offset makes horizontal streaks: row averages scatter far
// more than the per-pixel grain alone would allow.
TEST (SatinFinish, HasHorizontalStreaks)
{
    const auto& satin = ui::materials::satinFinish();
    double sumOfMeans = 0.0, sumOfSquares = 0.0;
    const int rows = 200;

    for (int y = 0; y < rows; ++y)
    {
        double rowSum = 0.0;

        for (int x = 0; x < 2400; ++x)
        {
            const auto p = rawPixel (satin, x, y);
            rowSum += p.getRed() > 0 ? (double) p.getAlpha() : -(double) p.getAlpha();
        }

        const double mean = rowSum / 2400.0;
        sumOfMeans += mean;
        sumOfSquares += mean * mean;
    }

    const double spread = std::sqrt (sumOfSquares / rows - std::pow (sumOfMeans / rows, 2.0));
    // Grain alone: per-pixel deviation of a few units over 2400 pixels gives
    // a row-mean spread well below 0.2.
    EXPECT_GT (spread, 1.0);
}

//==============================================================================
// The satin covers the chassis except a 5-unit border and the display window,
// where the plain back plate shows.
struct ChassisCase
{
    const char* name;
    juce::Rectangle<float> area;
};

class ChassisCoverage : public ::testing::TestWithParam<ChassisCase>
{};

TEST_P (ChassisCoverage, LeavesBorderAndDisplayWindowPlain)
{
    const auto area = GetParam().area;
    const auto ground = juce::Colour (0xff808080);

    Canvas withSatin (1200, 750, 1.0f, ground);
    withSatin.draw ([&] (juce::Graphics& g) { ui::materials::chassis (g, area); });

    // The same back plate alone, drawn the way the chassis draws it.
    Canvas plain (1200, 750, 1.0f, ground);
    const auto backPlate = decodeResource ("premiumchassisbackplatev1_png");
    EXPECT_EQ (backPlate.isValid(), hasResource ("premiumchassisbackplatev1_png"));
    plain.draw ([&] (juce::Graphics& g) {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (backPlate, area, juce::RectanglePlacement::stretchToFit);
    });

    const auto inner = area.reduced (5.0f).toNearestInt();
    const auto window = ui::materials::displayWindow;
    int satinPixels = 0, satinChanged = 0;

    for (int y = 0; y < 750; ++y)
    {
        for (int x = 0; x < 1200; ++x)
        {
            const bool covered = inner.contains (x, y) && ! window.contains (x, y);
            const bool changed = withSatin.image.getPixelAt (x, y) != plain.image.getPixelAt (x, y);

            if (covered)
            {
                ++satinPixels;
                satinChanged += changed ? 1 : 0;
            }
            else
            {
                ASSERT_FALSE (changed) << GetParam().name << ": satin at " << x << ", " << y;
            }
        }
    }

    ASSERT_GT (satinPixels, 0);
    EXPECT_GT ((double) satinChanged / satinPixels, 0.5) << GetParam().name;

    // The satin reaches right up to the border and to the window: the first
    // covered row and column inside the border, and those around the window.
    auto changedShare = [&] (juce::Point<int> from, juce::Point<int> step, int count) {
        int changed = 0, total = 0;

        for (int i = 0; i < count; ++i)
        {
            const auto p = from + step * i;

            if (inner.contains (p) && ! window.contains (p))
            {
                ++total;
                changed += withSatin.image.getPixelAt (p.x, p.y) != plain.image.getPixelAt (p.x, p.y) ? 1 : 0;
            }
        }

        // An edge outside the area has nothing to check.
        return total > 0 ? (double) changed / total : 1.0;
    };

    EXPECT_GT (changedShare (inner.getTopLeft(), { 1, 0 }, inner.getWidth()), 0.3) << "top row";
    EXPECT_GT (changedShare (inner.getBottomLeft() - juce::Point<int> (0, 1), { 1, 0 }, inner.getWidth()), 0.3) << "bottom row";
    EXPECT_GT (changedShare (inner.getTopLeft(), { 0, 1 }, inner.getHeight()), 0.3) << "left column";
    EXPECT_GT (changedShare (inner.getTopRight() - juce::Point<int> (1, 0), { 0, 1 }, inner.getHeight()), 0.3) << "right column";
    EXPECT_GT (changedShare (window.getBottomLeft(), { 1, 0 }, window.getWidth()), 0.3) << "below the window";
    EXPECT_GT (changedShare (window.getTopLeft() - juce::Point<int> (1, 0), { 0, 1 }, window.getHeight()), 0.3) << "left of the window";
    EXPECT_GT (changedShare (window.getTopRight(), { 0, 1 }, window.getHeight()), 0.3) << "right of the window";
}

INSTANTIATE_TEST_SUITE_P (Areas, ChassisCoverage,
                          ::testing::Values (ChassisCase { "FullCanvas", { 0.0f, 0.0f, 1200.0f, 750.0f } },
                                             ChassisCase { "OffsetArea", { 20.0f, 30.0f, 1000.0f, 600.0f } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (Chassis, PaintsTheBackPlateOverTheWholeArea)
{
    if (! hasResource ("premiumchassisbackplatev1_png"))
    {
        // Without the photograph only the satin is drawn: the border stays as it was.
        Canvas canvas (1200, 750, 1.0f, juce::Colours::red);
        canvas.draw ([] (juce::Graphics& g) { ui::materials::chassis (g, { 0.0f, 0.0f, 1200.0f, 750.0f }); });
        EXPECT_EQ (canvas.at (2.0f, 2.0f), juce::Colours::red);
        return;
    }

    // The back plate is opaque: nothing of the ground shows anywhere.
    Canvas canvas (1200, 750, 1.0f, juce::Colour (0xffff00ff));
    canvas.draw ([] (juce::Graphics& g) { ui::materials::chassis (g, { 0.0f, 0.0f, 1200.0f, 750.0f }); });

    for (const auto p : { juce::Point<float> (0.5f, 0.5f), { 1199.5f, 749.5f }, { 600.0f, 200.0f }, { 600.0f, 600.0f } })
        EXPECT_GT (difference (canvas.at (p), juce::Colour (0xffff00ff)), 60) << p.toString();
}

//==============================================================================
// A well with a corner radius below 1 keeps a face and a rim of radius 1.
// Rendered large, with a red face so that the face and the grey bezel under it
// are told apart by the green channel.
TEST (Inset, FaceCornerIsRoundedWithRadiusOneForSmallRadii)
{
    const juce::Rectangle<float> area { 1.0f, 1.0f, 10.0f, 6.0f };
    const auto face = juce::Colours::red;

    for (const float radius : { 0.0f, 0.3f, 0.9f })
    {
        Canvas canvas (12, 8, 20.0f, juce::Colours::black);
        canvas.draw ([&] (juce::Graphics& g) { ui::materials::inset (g, area, face, radius); });

        // The face starts 1.1 inside; a point 0.12 from the face's top-left
        // corner lies outside a radius-1 arc but inside any smaller one.
        const auto corner = canvas.at (area.getX() + 1.1f + 0.12f, area.getY() + 1.1f + 0.12f);
        const auto edge = canvas.at (area.getCentreX(), area.getY() + 1.1f + 0.12f);

        EXPECT_GT (corner.getGreen(), 10) << "radius " << radius << ": face fills its corner " << describe (corner);
        EXPECT_LT (edge.getGreen(), 6) << "radius " << radius << ": face missing along its edge " << describe (edge);
    }
}

// The inner rim runs 0.9 inside the face. With a corner radius of 1 it turns
// well inside its rectangle's corner, so the corner point itself shows the
// plain face; a sharper rim would cross it.
TEST (Inset, RimCornerIsRoundedWithRadiusOneForSmallRadii)
{
    const juce::Rectangle<float> area { 1.0f, 1.0f, 10.0f, 6.0f };
    const auto face = juce::Colour (0xff2050a0);
    const auto faceArea = area.reduced (1.1f);
    const auto rim = faceArea.reduced (0.9f);

    for (const float radius : { 0.0f, 0.3f, 0.9f, 1.5f })
    {
        Canvas canvas (12, 8, 20.0f, juce::Colours::black);
        canvas.draw ([&] (juce::Graphics& g) { ui::materials::inset (g, area, face, radius); });

        // Bottom left, where the rim is brightest. The face gradient is
        // vertical, so the plain face at the same height is the reference.
        const float y = rim.getBottom() - 0.02f;
        const auto corner = canvas.at (rim.getX() + 0.02f, y);
        const auto plainFace = canvas.at (faceArea.getX() + 0.55f, y);
        EXPECT_LE (difference (corner, plainFace), 3) << "radius " << radius << ": " << describe (corner) << " vs " << describe (plainFace);

        // Along the bottom edge the rim does show.
        const auto edge = canvas.at (rim.getCentreX(), rim.getBottom() - 0.02f);
        EXPECT_GT (difference (edge, plainFace), 20) << "radius " << radius << ": rim missing " << describe (edge);
    }
}

TEST (Inset, ShadowReachesBeyondTheSidesAndBelow)
{
    const juce::Rectangle<float> area { 10.0f, 10.0f, 40.0f, 20.0f };
    Canvas canvas (60, 40, 4.0f, juce::Colours::white);
    canvas.draw ([&] (juce::Graphics& g) { ui::materials::inset (g, area, juce::Colour (0xff1c2429), 5.0f); });

    // Black at 0.34: 1.2 beyond the sides and 2.6 below the bottom.
    const auto shadow = juce::Colours::white.interpolatedWith (juce::Colours::black, 0.34f);
    EXPECT_TRUE (near (canvas.at (area.getX() - 0.6f, area.getCentreY()), shadow, 4));
    EXPECT_TRUE (near (canvas.at (area.getRight() + 0.6f, area.getCentreY()), shadow, 4));
    EXPECT_TRUE (near (canvas.at (area.getCentreX(), area.getBottom() + 2.3f), shadow, 4));
    EXPECT_EQ (canvas.at (area.getCentreX(), area.getBottom() + 2.9f), juce::Colours::white);
    EXPECT_EQ (canvas.at (area.getCentreX(), area.getY() - 0.2f), juce::Colours::white);

    // The face runs from the colour darkened at the top to it brightened at the bottom.
    const auto top = canvas.at (area.getCentreX(), area.getY() + 1.6f);
    const auto bottom = canvas.at (area.getCentreX(), area.getBottom() - 2.8f);
    EXPECT_LT (top.getBrightness(), bottom.getBrightness());
}

//==============================================================================
TEST (Dial, ChoosesTheCapByExactLabel)
{
    using ui::materials::dial;

    const auto* clean = &dial ("Attack");
    EXPECT_EQ (&dial ("Release"), clean);
    EXPECT_EQ (&dial ("Length"), clean);
    EXPECT_EQ (&dial ("Depth"), clean);

    const auto* rate = &dial ("Rate");
    EXPECT_NE (rate, clean);

    struct Own
    {
        const char* label;
    };
    for (const auto own : { Own { "Build" }, Own { "Drive" }, Own { "Output" } })
    {
        EXPECT_NE (&dial (own.label), clean) << own.label;
        EXPECT_NE (&dial (own.label), rate) << own.label;
    }

    EXPECT_NE (&dial ("Build"), &dial ("Drive"));
    EXPECT_NE (&dial ("Drive"), &dial ("Output"));

    // Every other label, in any other spelling, gets the Rate material.
    for (const auto* other : { "attack", "DEPTH", "Mix", "", "Output " })
        EXPECT_EQ (&dial (other), rate) << "'" << other << "'";
}

TEST (Dial, ImagesHaveTheirSizes)
{
    using ui::materials::dial;

    struct Expected
    {
        const char* label;
        const char* resource;
        int size;
    };
    const Expected cases[] = { { "Depth", "premiummachineddialv1_png", 1160 },
                               { "Rate", "approvedratematerial_png", 271 },
                               { "Build", "approvedbuildmaterial_png", 137 },
                               { "Drive", "approveddrivematerial_png", 137 },
                               { "Output", "approvedoutputmaterial_png", 129 } };

    for (const auto& c : cases)
    {
        const auto& image = dial (c.label);

        if (hasResource (c.resource))
        {
            EXPECT_EQ (image.getWidth(), c.size) << c.label;
            EXPECT_EQ (image.getHeight(), c.size) << c.label;
        }
        else
        {
            EXPECT_FALSE (image.isValid()) << c.label << " decoded without its resource";
        }
    }
}

TEST (Dial, CleanCapIsTheCroppedMachinedDial)
{
    if (! hasResource ("premiummachineddialv1_png"))
    {
        EXPECT_FALSE (ui::materials::dial ("Attack").isValid());
        return;
    }

    const auto full = decodeResource ("premiummachineddialv1_png");
    const auto& cap = ui::materials::dial ("Attack");

    for (const auto p : { juce::Point<int> (0, 0), { 580, 580 }, { 1159, 1159 }, { 300, 900 } })
        EXPECT_EQ (cap.getPixelAt (p.x, p.y), full.getPixelAt (p.x + 45, p.y + 22)) << p.toString();
}
