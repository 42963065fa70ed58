/*
 * Renders knob sliders off screen through ui::Style and checks the result pixel by pixel. Knob
 * sets up a slider with a name, range, value and properties and draws it onto a magnified canvas,
 * while Geometry works out independently where the pointer, ticks and ring should fall. The tests
 * read colours at those points, or compare the drawing with the cap alone or with another knob's
 * picture. Values, properties and the kind have to be set before render(), which draws the state
 * of that moment.
 */
#include "ui/KnobKind.h"
#include "ui/Materials.h"
#include "ui/Style.h"

#include "helpers/Pixels.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_pixels;

namespace
{
// JUCE measures rotary angles clockwise from the top. The sweep runs from 225 degrees at the lower
// left to 495, which is 135 at the lower right: 270 degrees in all, with the middle straight up
// and a gap at the bottom.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;
// Each slider unit becomes four pixels, which gives thin ticks enough width to sample. Positions
// in the tests stay in slider units.
constexpr float magnification = 4.0f;

struct KnobSize
{
    const char* name;
    int width;
    int height;
};

// The knob sliders as the editor sizes them.
// clang-format off
constexpr KnobSize knobSizes[] = { { "Rate", 204, 234 }, { "Attack", 124, 185 }, { "Release", 124, 185 },
                                   { "Length", 124, 185 }, { "Depth", 124, 185 }, { "Build", 117, 145 },
                                   { "Drive", 117, 145 }, { "Output", 111, 129 } };
// clang-format on

KnobSize sizeOf (const juce::String& name)
{
    for (const auto& k : knobSizes)
        if (name == k.name)
            return k;

    // Names outside the table, such as "Mix" and "Renamed", get this size.
    return { "other", 120, 150 };
}

bool isSmall (const juce::String& name)
{
    return name == "Attack" || name == "Release" || name == "Length" || name == "Depth";
}

// The geometry the drawing follows, worked out from the knob's name.
struct Geometry
{
    // All lengths scale with the cap's diameter D. For Output, 111 wide: D = 111 - 14 = 97, r =
    // 0.71875 * 97 / 2 = 34.9 and r0 = 0.435 * 97 = 42.2. The pointer is measured in fractions of
    // r, and the ticks start a little outside r0.
    explicit Geometry (const juce::String& name, int width)
    {
        const auto W = (float) width;
        D = isSmall (name) ? 67.0f * W / 76.0f : name == "Rate" ? W
                                                                : W - 14.0f;
        const float f = isSmall (name) ? 0.74f : name == "Rate"                   ? 0.8f
                                           : name == "Output"                     ? 0.71875f
                                           : (name == "Build" || name == "Drive") ? 0.75f
                                                                                  : 0.74626863f;
        r = f * D / 2.0f;
        // The width sets the vertical centre too: the cap sits in a square at the top of a slider
        // that is taller than it is wide.
        centre = { W / 2.0f, W / 2.0f };
        r0 = (isSmall (name) ? 0.465f : 0.435f) * D;
    }

    // Position 0 is the start of the sweep and 1 its end; 0.5 gives two pi, straight up. It is not
    // clamped, so a test can ask for a point just outside the sweep.
    float angleAt (float position) const { return startAngle + position * (endAngle - startAngle); }
    juce::Point<float> at (float radius, float angle) const { return polar (centre, radius, angle); }

    float D, r, r0;
    juce::Point<float> centre;
};

// A slider set up for drawing only: it is never put in a window, and its values are set without
// notification. The style is borrowed and has to outlive the knob.
class Knob
{
public:
    Knob (ui::Style& style, const juce::String& name, double minimum, double maximum, double interval = 0.0)
    {
        const auto size = sizeOf (name);
        slider.setName (name);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRotaryParameters (startAngle, endAngle, true);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // An interval of 0 makes the range continuous; the synced Rate cases use 1 for whole
        // steps.
        slider.setRange (minimum, maximum, interval);
        slider.setBounds (0, 0, size.width, size.height);
        slider.setLookAndFeel (&style);
    }

    // The slider does not own its look-and-feel, so it lets go of the style before either is
    // destroyed.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    Knob& value (double v)
    {
        slider.setValue (v, juce::dontSendNotification);
        return *this;
    }
    Knob& property (const char* name, juce::var v)
    {
        slider.getProperties().set (name, v);
        return *this;
    }

    // The ground shows through wherever the knob is transparent, so each test picks a colour that
    // its check can tell apart.
    Canvas render (juce::Colour ground = juce::Colours::black)
    {
        Canvas canvas (slider.getWidth(), slider.getHeight(), magnification, ground);
        canvas.draw ([this] (juce::Graphics& g) { slider.paintEntireComponent (g, false); });
        return canvas;
    }

    // The cap alone, drawn the same way, as a reference for the overlays.
    Canvas renderCapOnly (juce::Colour ground = juce::Colours::black)
    {
        const Geometry geometry (slider.getName(), slider.getWidth());
        Canvas canvas (slider.getWidth(), slider.getHeight(), magnification, ground);
        canvas.draw ([&] (juce::Graphics& g) {
            // The resampling and the square have to match what the style uses for the cap.
            // Otherwise the cap itself would differ between the two pictures and be counted as an
            // overlay.
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            const auto W = (float) slider.getWidth();
            g.drawImage (ui::materials::dial (slider.getName()),
                         { W / 2.0f - geometry.D / 2.0f, W / 2.0f - geometry.D / 2.0f, geometry.D, geometry.D });
        });
        return canvas;
    }

    juce::Slider slider;
};

// The pointer's core is opaque, with a faint highlight along its middle.
bool isPointerCore (juce::Colour c)
{
    return near (c, juce::Colour (0xffb6e6ff), 10)
        || near (c, juce::Colour (0xffb6e6ff).interpolatedWith (juce::Colour (0xffe4f6ff), 0.42f), 10);
}

bool isRedPointerCore (juce::Colour c)
{
    return near (c, juce::Colour (0xffec625c), 6);
}

// Compares channels with each other, so a translucent red still counts, while any grey gives 0 and
// cannot pass.
bool isRedDominant (juce::Colour c)
{
    return c.getRed() - c.getGreen() > 60 && c.getRed() - c.getBlue() > 60;
}

// Angles (0 ... 360 degrees, 0.2 apart) at which the overlay differs from
// the cap alone at the given radius, grouped into contiguous runs.
int countRuns (const Canvas& drawn, const Canvas& capOnly, const Geometry& geometry, float radius)
{
    constexpr int steps = 1800;
    std::vector<bool> hit (steps);

    for (int i = 0; i < steps; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / (float) steps;
        const auto p = geometry.at (radius, a);
        hit[(size_t) i] = difference (drawn.at (p), capOnly.at (p)) > 40;
    }

    int runs = 0;
    // A run starts where a hit follows a miss. The index wraps, so step 0 looks back at step 1799.
    // The middle tick needs this: it stands at 0 degrees, spans the seam and would otherwise count
    // twice.
    for (int i = 0; i < steps; ++i)
        if (hit[(size_t) i] && ! hit[(size_t) ((i + steps - 1) % steps)])
            ++runs;

    if (runs == 0 && hit[0])
        return 1; // all the way round

    return runs;
}
}

//==============================================================================
struct PointerCase
{
    // Also becomes the test's name, so it has to be unique and made of letters and digits.
    const char* what;
    const char* name;
    double minimum, maximum, interval;
    double value;
    std::vector<std::pair<const char*, juce::var>> properties;
    // Where the pointer should stand, as a fraction of the sweep from 0 to 1.
    float expectedPosition;
};

class RotaryPointer : public ::testing::TestWithParam<PointerCase>
{
protected:
    ui::Style style;
};

TEST_P (RotaryPointer, PointsWhereTheValueSays)
{
    const auto& c = GetParam();
    Knob knob (style, c.name, c.minimum, c.maximum, c.interval);
    knob.value (c.value);

    // Properties go on after the value and before the drawing, which reads both.
    for (const auto& [property, v] : c.properties)
        knob.property (property, v);

    const auto canvas = knob.render();
    const Geometry geometry (c.name, knob.slider.getWidth());

    // Along the pointer, from 0.34 r to 0.8 r.
    const float a = geometry.angleAt (c.expectedPosition);
    for (const float fraction : { 0.45f, 0.6f, 0.75f })
    {
        const auto colour = canvas.at (geometry.at (fraction * geometry.r, a));
        EXPECT_TRUE (isPointerCore (colour)) << c.what << ": no pointer at " << fraction << " r, got " << describe (colour);
    }

    // Not at neighbouring positions, nor beyond its ends.
    for (const float offset : { -0.08f, 0.08f })
    {
        // An offset of 0.08 is 21.6 degrees. For the cases at 0 and 1, one of the two points falls
        // in the gap below the scale, where no pointer may appear either.
        const auto colour = canvas.at (geometry.at (0.6f * geometry.r, geometry.angleAt (c.expectedPosition + offset)));
        EXPECT_FALSE (isPointerCore (colour)) << c.what << ": pointer at offset " << offset;
    }

    EXPECT_FALSE (isPointerCore (canvas.at (geometry.at (0.25f * geometry.r, a)))) << c.what << ": starts too close to the centre";
    EXPECT_FALSE (isPointerCore (canvas.at (geometry.at (0.9f * geometry.r, a)))) << c.what << ": reaches too far";
}

// Output gives each side of 0 dB half the sweep, so -12 lies at 0.5 * 12 / 24 = 0.25 and not at 12
// / 30. Synced Rate puts steps 0 to 5 evenly into the first 0.574074 (155 degrees, 31 a step) and
// steps 5 to 7 into the remaining 115 degrees. With hzMode set, Rate is proportional: 10 of 40 is
// 0.25. Drive follows appliedDrive only when driveVisual is set and an applied value exists;
// otherwise it shows the slider's own value.
INSTANTIATE_TEST_SUITE_P (
    Positions, RotaryPointer,
    // clang-format off
    ::testing::Values (
        PointerCase { "OutputAtMinus24", "Output", -24.0, 6.0, 0.0, -24.0, {}, 0.0f },
        PointerCase { "OutputAtMinus12", "Output", -24.0, 6.0, 0.0, -12.0, {}, 0.25f },
        PointerCase { "OutputAt0", "Output", -24.0, 6.0, 0.0, 0.0, {}, 0.5f },
        PointerCase { "OutputAtPlus3", "Output", -24.0, 6.0, 0.0, 3.0, {}, 0.75f },
        PointerCase { "OutputAtPlus6", "Output", -24.0, 6.0, 0.0, 6.0, {}, 1.0f },
        PointerCase { "RateSyncStep0", "Rate", 0.0, 7.0, 1.0, 0.0, {}, 0.0f },
        PointerCase { "RateSyncStep2", "Rate", 0.0, 7.0, 1.0, 2.0, {}, 2.0f * 0.574074f / 5.0f },
        PointerCase { "RateSyncStep5", "Rate", 0.0, 7.0, 1.0, 5.0, {}, 0.574074f },
        PointerCase { "RateSyncStep6", "Rate", 0.0, 7.0, 1.0, 6.0, {}, 0.574074f + 0.425926f / 2.0f },
        PointerCase { "RateSyncStep7", "Rate", 0.0, 7.0, 1.0, 7.0, {}, 1.0f },
        PointerCase { "RateSyncExplicit", "Rate", 0.0, 7.0, 1.0, 5.0, { { "hzMode", false } }, 0.574074f },
        PointerCase { "RateHzProportional", "Rate", 0.0, 40.0, 0.0, 10.0, { { "hzMode", true } }, 0.25f },
        PointerCase { "RateHzOnStepRange", "Rate", 0.0, 7.0, 0.0, 5.0, { { "hzMode", true } }, 5.0f / 7.0f },
        PointerCase { "AttackProportional", "Attack", 0.0, 100.0, 0.0, 25.0, {}, 0.25f },
        PointerCase { "OtherNameProportional", "Mix", 0.0, 1.0, 0.0, 0.6, {}, 0.6f },
        PointerCase { "DriveShowsAppliedDrive", "Drive", 0.0, 100.0, 0.0, 80.0,
                      { { "driveVisual", true }, { "appliedDrive", 40.0 } }, 0.4f },
        PointerCase { "DriveAppliedZero", "Drive", 0.0, 100.0, 0.0, 80.0,
                      { { "driveVisual", true }, { "appliedDrive", 0.0 } }, 0.0f },
        PointerCase { "DriveWithoutApplied", "Drive", 0.0, 100.0, 0.0, 80.0, { { "driveVisual", true } }, 0.8f },
        PointerCase { "AppliedWithoutDriveVisual", "Drive", 0.0, 100.0, 0.0, 80.0, { { "appliedDrive", 40.0 } }, 0.8f }),
    // clang-format on
    [] (const auto& testInfo) { return std::string (testInfo.param.what); });

//==============================================================================
class RotaryScale : public ::testing::Test
{
protected:
    ui::Style style;
};

TEST_F (RotaryScale, TwentyNineTicksWithFiveMajorOnesExceptOnRate)
{
    for (const auto& size : knobSizes)
    {
        Knob knob (style, size.name, 0.0, 1.0);
        knob.value (0.5);
        const auto drawn = knob.render();
        // The reference contains no ticks and no pointer, so a difference at the tick radii must
        // come from the scale. The pointer ends well inside r0 and cannot add to the counts.
        const auto capOnly = knob.renderCapOnly();
        const Geometry geometry (size.name, size.width);

        const bool rate = juce::String (size.name) == "Rate";
        // Minor ticks reach R0 + 5.3, major ones R0 + 8.
        EXPECT_EQ (countRuns (drawn, capOnly, geometry, geometry.r0 + 4.0f), rate ? 0 : 29) << size.name;
        // 6.65 lies midway between the two tick ends, 5.3 and 8, so only the major ticks are still
        // there.
        EXPECT_EQ (countRuns (drawn, capOnly, geometry, geometry.r0 + 6.65f), rate ? 0 : 5) << size.name;
        EXPECT_EQ (countRuns (drawn, capOnly, geometry, geometry.r0 + 9.0f), 0) << size.name;
        // Just outside r0 and still short of the ticks' inner ends.
        EXPECT_EQ (countRuns (drawn, capOnly, geometry, geometry.r0 + 1.5f), 0) << size.name;

        if (rate)
            continue;

        // Major ticks at the start, the end and every seventh step between.
        for (int i = 0; i <= 28; i += 7)
        {
            // Seven of the 28 steps are 67.5 degrees, which puts the major ticks at 225, 292.5,
            // 360, 427.5 and 495.
            const auto p = geometry.at (geometry.r0 + 6.65f, startAngle + (float) i * (endAngle - startAngle) / 28.0f);
            EXPECT_GT (difference (drawn.at (p), capOnly.at (p)), 40) << size.name << " major tick " << i;
        }
    }
}

TEST_F (RotaryScale, DimmedTicksAreFainter)
{
    Knob normal (style, "Build", 0.0, 1.0);
    Knob dimmed (style, "Build", 0.0, 1.0);
    dimmed.property ("inactive", true);

    const auto a = normal.render(), b = dimmed.render(), capOnly = normal.renderCapOnly();
    const Geometry geometry ("Build", normal.slider.getWidth());
    // On the major tick at the start of the scale, well between its two ends.
    const auto p = geometry.at (geometry.r0 + 5.0f, startAngle);

    const int normalStrength = difference (a.at (p), capOnly.at (p));
    const int dimmedStrength = difference (b.at (p), capOnly.at (p));
    // The bounds work together: the normal tick has to be strong, the dimmed one less than half as
    // strong, yet still visible.
    EXPECT_GT (normalStrength, 100);
    EXPECT_LT (dimmedStrength, normalStrength / 2);
    EXPECT_GT (dimmedStrength, 20);
}

//==============================================================================
class RotaryStates : public ::testing::Test
{
protected:
    ui::Style style;
};

TEST_F (RotaryStates, PulseOffIsRedEvenWhenInactive)
{
    for (const bool inactive : { false, true })
    {
        Knob knob (style, "Depth", 0.0, 100.0);
        knob.value (0.0).property ("pulseOff", true).property ("inactive", inactive);
        // On a neutral grey ground, any dominance of red must come from the drawing.
        const auto canvas = knob.render (juce::Colour (0xff808080));
        const Geometry geometry ("Depth", knob.slider.getWidth());

        // The ring at r + 0.075 D, all the way round.
        for (float degrees = 0.0f; degrees < 360.0f; degrees += 45.0f)
        {
            // For Depth the ring is at about 48.6 from the centre, inside r0 at 50.8, so the red
            // ticks cannot be mistaken for it.
            const auto colour = canvas.at (geometry.at (geometry.r + 0.075f * geometry.D,
                                                        juce::degreesToRadians (degrees)));
            EXPECT_TRUE (isRedDominant (colour)) << "inactive " << inactive << ": ring at " << degrees << " " << describe (colour);
        }

        // Red ticks at full strength, and a red pointer at zero.
        const auto tick = canvas.at (geometry.at (geometry.r0 + 6.65f, startAngle));
        EXPECT_TRUE (isRedDominant (tick)) << "inactive " << inactive << ": tick " << describe (tick);

        // A value of 0 puts the pointer at the start of the sweep.
        const auto pointer = canvas.at (geometry.at (0.6f * geometry.r, startAngle));
        EXPECT_TRUE (isRedPointerCore (pointer)) << "inactive " << inactive << ": pointer " << describe (pointer);
    }
}

TEST_F (RotaryStates, NoRedWithoutPulseOff)
{
    Knob knob (style, "Depth", 0.0, 100.0);
    // The counterpart to the test above: same knob, value and ground, but without pulseOff, so
    // neither ring nor ticks may turn red.
    knob.value (0.0).property ("inactive", true);
    const auto canvas = knob.render (juce::Colour (0xff808080));
    const Geometry geometry ("Depth", knob.slider.getWidth());

    const auto ring = canvas.at (geometry.at (geometry.r + 0.075f * geometry.D, 0.0f));
    EXPECT_FALSE (isRedDominant (ring)) << describe (ring);
    EXPECT_FALSE (isRedDominant (canvas.at (geometry.at (geometry.r0 + 6.65f, startAngle))));
}

TEST_F (RotaryStates, InactiveDarkensTheCapAndDimsThePointer)
{
    Knob normal (style, "Attack", 0.0, 100.0);
    Knob dimmed (style, "Attack", 0.0, 100.0);
    normal.value (50.0);
    dimmed.value (50.0).property ("inactive", true);

    const auto a = normal.render (juce::Colour (0xff808080));
    const auto b = dimmed.render (juce::Colour (0xff808080));
    const Geometry geometry ("Attack", normal.slider.getWidth());

    // Opposite the pointer, inside r: black at 0.25 over whatever is there.
    const auto p = geometry.at (0.6f * geometry.r, geometry.angleAt (0.5f) + juce::MathConstants<float>::pi);
    const auto before = a.at (p), after = b.at (p);
    EXPECT_NEAR (after.getRed(), before.getRed() * 0.75f, 2.0f) << describe (before) << " -> " << describe (after);
    EXPECT_NEAR (after.getBlue(), before.getBlue() * 0.75f, 2.0f);

    // Outside r nothing is darkened.
    const auto q = geometry.at (geometry.r + 1.0f, geometry.angleAt (0.5f) + juce::MathConstants<float>::pi);
    EXPECT_EQ (a.at (q), b.at (q));

    // The pointer's core turns grey at 0.4 over the darkened cap.
    const auto core = b.at (geometry.at (0.6f * geometry.r, geometry.angleAt (0.5f)));
    EXPECT_FALSE (isPointerCore (core));
    // The core has lost its blue but must still stand out from the cap instead of fading into it.
    EXPECT_GT (difference (core, before), 10);
}

TEST_F (RotaryStates, CapFillsItsSquare)
{
    for (const auto& size : knobSizes)
    {
        Knob knob (style, size.name, 0.0, 1.0);
        // Magenta makes any spot the knob leaves uncovered easy to recognise.
        const auto drawn = knob.render (juce::Colour (0xffff00ff));
        const auto capOnly = knob.renderCapOnly (juce::Colour (0xffff00ff));
        const Geometry geometry (size.name, size.width);

        // Away from ticks and pointer, the cap is drawn unrotated, as is.
        const auto p = geometry.at (geometry.r * 0.5f, juce::MathConstants<float>::pi);
        EXPECT_EQ (drawn.at (p), capOnly.at (p)) << size.name;

        // Below the square nothing is drawn.
        EXPECT_EQ (drawn.at ((float) size.width / 2.0f, geometry.centre.y + geometry.D / 2.0f + 12.0f),
                   juce::Colour (0xffff00ff))
            << size.name;
    }
}

// The kind the knob stores on its slider decides the drawing; the name counts
// only for a slider that stores none.
TEST_F (RotaryStates, TheKindOnTheSliderDecidesHowItDraws)
{
    struct Case
    {
        const char* name;
        ui::KnobKind kind;
        double minimum, maximum, interval, value;
    };
    // The values are picked to bring out the kind. Output at -12 lies at 0.25 on its own scale but
    // at 0.4 proportionally, and Rate at step 6 at 0.787 against 0.857, so a knob that ignores its
    // kind draws a different picture.
    const Case cases[] = {
        { "Output", ui::KnobKind::output, -24.0, 6.0, 0.0, -12.0 },
        { "Rate", ui::KnobKind::rate, 0.0, 7.0, 1.0, 6.0 },
        { "Attack", ui::KnobKind::standard, 0.0, 100.0, 0.0, 30.0 },
        { "Build", ui::KnobKind::build, 0.0, 100.0, 0.0, 30.0 },
        { "Drive", ui::KnobKind::drive, 0.0, 100.0, 0.0, 30.0 },
    };

    for (const auto& c : cases)
    {
        Knob named (style, c.name, c.minimum, c.maximum, c.interval);
        Knob told (style, "Renamed", c.minimum, c.maximum, c.interval);
        Knob untold (style, "Renamed", c.minimum, c.maximum, c.interval);
        // "Renamed" would get the default size, and pictures of different sizes could never be
        // identical. With the bounds copied, only the kind is left to make a difference.
        told.slider.setBounds (named.slider.getBounds());
        untold.slider.setBounds (named.slider.getBounds());
        ui::setKnobKind (told.slider, c.kind);

        named.value (c.value);
        told.value (c.value);
        untold.value (c.value);

        const auto reference = named.render();
        EXPECT_TRUE (identical (told.render().image, reference.image)) << c.name;
        EXPECT_FALSE (identical (untold.render().image, reference.image)) << c.name;

        // A kind that contradicts the name wins over it.
        Knob contradicted (style, c.name, c.minimum, c.maximum, c.interval);
        contradicted.value (c.value);
        ui::setKnobKind (contradicted.slider, ui::KnobKind::other);
        // With the kind set to other, a knob with a known name must draw like one whose name means
        // nothing. Both have the same size here, since the bounds of untold were copied from the
        // named knob.
        EXPECT_TRUE (identical (contradicted.render().image, untold.render().image)) << c.name;
    }
}
