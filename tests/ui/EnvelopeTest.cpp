/*
 * Checks the envelope graph on two levels: the curve values computed from a parameter snapshot,
 * and the pixels painted from them. A test fills a snapshot, passes it through show() to the
 * envelope and then reads curve() or calls render(), which paints the same object into an
 * offscreen canvas; both reflect the latest show(), so a curve or image needed for comparison is
 * saved before the next one. The graph spans seven cycles over points 0 to 560, so cycle k starts
 * at point 80 * k and a point's place in its cycle is a fraction of 80.
 */
#include "ui/Envelope.h"
#include "ui/Style.h"

#include "helpers/Pixels.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_pixels;

namespace
{
// 560 steps over seven cycles. In a 250 ms cycle one point is 3.125 ms.
constexpr int perCycle = 80;
// The gain of each side when a constant-power pan sits in the centre: its square is 0.5, so the
// two sides add up to 1.
constexpr double invSqrt2 = 0.70710678118654752;
// Four pixels per unit make one pixel a quarter unit wide, fine enough to tell the line, its glow
// and the grid apart.
constexpr float magnification = 4.0f;

const juce::Colour accent (0xffa6dcf7);
const juce::Colour grey (0xffb4c5ce);
const juce::Colour background (0xff000000);

// A snapshot as a new instance gives it: current revision, current Pan.
pulse::Parameters current()
{
    pulse::Parameters p;
    p.soundRevision = true;
    p.independentPan = true;
    return p;
}

// The canvas x of point i.
float xOf (int i) { return 49.0f + 1026.0f * (float) i / 560.0f; }

// Runs from 0 to 765. Over the black background it measures how much has been drawn; the full
// accent colour gives 166 + 220 + 247 = 633.
int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }
}

class EnvelopeTest : public ::testing::Test
{
protected:
    EnvelopeTest() { envelope.setSize (1129, 234); }

    // Takes bypassed before the tempo, the reverse of update(), so that the tests can leave out
    // the tempo and the 4/4 time signature.
    void show (const pulse::Parameters& p, bool bypassed = false, double bpm = 120.0, int num = 4, int den = 4)
    {
        envelope.update (p, bpm, bypassed, num, den);
    }

    // Calls paint() directly, so no window or parent is needed and the image holds just the
    // envelope over black.
    Canvas render()
    {
        Canvas canvas (1129, 234, magnification, background);
        canvas.draw ([this] (juce::Graphics& g) { envelope.paint (g); });
        return canvas;
    }

    // Must stay declared before the envelope, which is constructed with it: members are built in
    // this order and destroyed in reverse, so the style outlives its user.
    ui::Style style;
    ui::Envelope envelope { style };
};

//==============================================================================
TEST_F (EnvelopeTest, PointsSpanTheGraphBetweenItsTopAndBottomLines)
{
    // Value 1 lies at y 48 and value 0 at y 191, since y grows downwards; x runs from 49 to 1075.
    EXPECT_EQ (ui::Envelope::pointAt (0, 1.0), juce::Point<float> (49.0f, 48.0f));
    EXPECT_EQ (ui::Envelope::pointAt (560, 0.0), juce::Point<float> (1075.0f, 191.0f));
    EXPECT_FLOAT_EQ (ui::Envelope::pointAt (80, 0.5).x, 49.0f + 1026.0f / 7.0f);
    EXPECT_FLOAT_EQ (ui::Envelope::pointAt (80, 0.5).y, 119.5f);
}

TEST_F (EnvelopeTest, BeforeAnyUpdateItDrawsTheDefaultSnapshot)
{
    // "1/8" at 120 BPM: 250 ms cycles, a 65 % window, full depth.
    EXPECT_EQ (envelope.curveCount(), 1);
    const auto v = envelope.curve (0);

    for (int k = 0; k < 7; ++k)
    {
        const int start = k * perCycle;
        EXPECT_EQ (v[(size_t) start], 0.0) << "cycle " << k << " starts closed";
        EXPECT_EQ (v[(size_t) start + 20], 1.0) << "cycle " << k << " holds";
        // The 65 % window ends exactly at point 52 of 80. Point 51 is at 63.75 %, the last one
        // still inside the release.
        EXPECT_GT (v[(size_t) start + 51], 0.0) << "cycle " << k << " still open at 63.75 %";
        for (int i = 52; i < perCycle; ++i)
            EXPECT_EQ (v[(size_t) (start + i)], 0.0) << "cycle " << k << " point " << i << " is in the gap";
    }

    EXPECT_EQ (v[560], 0.0) << "the last point starts an eighth cycle";
}

TEST_F (EnvelopeTest, EachCycleRisesHoldsFallsAndRestsAtOneMinusDepth)
{
    // Depth 60 % leaves a floor of 0.4. At 3.125 ms per point the attack takes 40 / 3.125 = 12.8
    // points, and the release of 19.2 points starts at 52 - 19.2 = 32.8, so points 13 to 32 hold.
    auto p = current();
    p.depthPct = 60.0;
    p.attackMs = 40.0;
    p.releaseMs = 60.0;
    show (p);
    const auto v = envelope.curve (0);

    // 250 ms cycles: the rise takes 12.8 points, the fall 19.2 points before 52.
    EXPECT_NEAR (v[0], 0.4, 1.0e-12);
    // Point 6 is at 18.75 ms of the 40 ms attack. The rise is half a cosine wave, scaled into the
    // range 0.4 to 1, which gives about 0.67 here.
    EXPECT_NEAR (v[6], 0.4 + 0.6 * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * 18.75 / 40.0)), 1.0e-12);
    for (int i = 1; i < 12; ++i)
        EXPECT_LT (v[(size_t) i], v[(size_t) i + 1]) << "rising at " << i;
    for (int i = 13; i <= 32; ++i)
        EXPECT_EQ (v[(size_t) i], 1.0) << "holding at " << i;
    for (int i = 33; i < 52; ++i)
        EXPECT_GT (v[(size_t) i], v[(size_t) i + 1]) << "falling at " << i;
    for (int i = 52; i < perCycle; ++i)
        EXPECT_NEAR (v[(size_t) i], 0.4, 1.0e-12) << "resting at " << i;

    // Each point is compared with the one a cycle later, with a looser tolerance as the two
    // positions are rounded differently.
    for (int i = 0; i + perCycle < ui::Envelope::pointCount; ++i)
        EXPECT_NEAR (v[(size_t) i], v[(size_t) i + perCycle], 1.0e-9) << "cycles repeat at " << i;
}

TEST_F (EnvelopeTest, AttackAndReleaseShrinkTogetherWhenTheyDoNotFit)
{
    // "1/16" at 120 BPM, Length 100 %: a 125 ms window for 250 + 500 ms.
    auto p = current();
    p.rate = 2;
    p.lengthPct = 100.0;
    // Together 750 ms for a 125 ms window, so both shrink to a sixth: about 41.7 ms up and 83.3 ms
    // down. The ratio of 1 to 2 is kept, which puts the peak at 80 / 3 = 26.7 points.
    p.attackMs = 250.0;
    p.releaseMs = 500.0;
    show (p);
    const auto v = envelope.curve (0);

    // 80 points per 125 ms cycle: the peak sits a third of the way in.
    int peak = 0;
    for (int i = 0; i < perCycle; ++i)
        if (v[(size_t) i] > v[(size_t) peak])
            peak = i;

    EXPECT_NEAR (peak, perCycle / 3, 1);
    // The true peak falls between points 26 and 27, so the highest sample comes close to 1 but
    // need not reach it.
    EXPECT_GT (v[(size_t) peak], 0.99);
    EXPECT_LT (v[(size_t) peak + 1], v[(size_t) peak]) << "no hold: the fall starts at once";
    EXPECT_NEAR (v[13], 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * 13.0 / (80.0 / 3.0)), 1.0e-9);
    EXPECT_EQ (v[perCycle], 0.0) << "the fall ends with the cycle";
}

//==============================================================================
TEST_F (EnvelopeTest, BypassInPulseModeIsAFlatGreyLineOnTheTopGridLine)
{
    auto p = current();
    p.depthPct = 100.0;
    // Bypass overrides Depth: at 100 % the curve would otherwise drop to 0 in each gap.
    show (p, true);

    for (double v : envelope.curve (0))
        ASSERT_EQ (v, 1.0);

    const auto canvas = render();
    // Points 64 and 470 lie in gaps of the normal pulse (470 is point 70 of its cycle), so a curve
    // that still pulsed would miss the line there.
    for (int i : { 10, 64, 200, 333, 470 })
        EXPECT_TRUE (near (canvas.at (xOf (i), 48.1f), grey, 2)) << i << " " << describe (canvas.at (xOf (i), 48.1f));

    // The fill under it keeps the accent colour.
    EXPECT_GT (canvas.at (xOf (64), 70.0f).getBlue(), canvas.at (xOf (64), 70.0f).getRed());
}

TEST_F (EnvelopeTest, BypassInPanModeIsAFlatGreyLineAtOneOverRootTwo)
{
    auto p = current();
    p.stereoMode = 1;
    // A phase that would move the pan if bypass did not hold both sides at the centre.
    p.stereoPhaseDeg = 120.0;
    show (p, true);

    ASSERT_EQ (envelope.curveCount(), 2);
    for (int pass : { 0, 1 })
        for (double v : envelope.curve (pass))
            ASSERT_NEAR (v, invSqrt2, 1.0e-15);

    // 191 - 143 * 0.7071 = 89.88, which is where the pixels are sampled below.
    EXPECT_NEAR (ui::Envelope::pointAt (0, invSqrt2).y, 89.88f, 0.01f);

    const auto canvas = render();
    for (int i : { 10, 64, 200, 333, 470 })
    {
        EXPECT_TRUE (near (canvas.at (xOf (i), 89.9f), grey, 2)) << i << " " << describe (canvas.at (xOf (i), 89.9f));
        // The grid line alone has a brightness of about 65, so the limit of 100 lets it through
        // but not a curve.
        EXPECT_LT (brightness (canvas.at (xOf (i), 48.1f)), 100) << "nothing drawn on the top line at " << i;
    }
}

TEST_F (EnvelopeTest, DepthZeroInPulseModeIsAFlatAccentLineAtTheTop)
{
    auto p = current();
    // With no depth there is nothing to pulse, so the curve looks like the bypassed one; the
    // accent colour instead of grey tells them apart.
    p.depthPct = 0.0;
    show (p);

    for (double v : envelope.curve (0))
        ASSERT_EQ (v, 1.0);

    const auto canvas = render();
    for (int i : { 10, 64, 200, 333, 470 })
        EXPECT_TRUE (near (canvas.at (xOf (i), 48.1f), accent, 2)) << i << " " << describe (canvas.at (xOf (i), 48.1f));
}

//==============================================================================
TEST_F (EnvelopeTest, StereoPhaseAddsASecondCurveShiftedByThePhase)
{
    auto p = current();
    show (p);
    EXPECT_EQ (envelope.curveCount(), 1);

    for (double degrees : { 90.0, 180.0 })
    {
        p.stereoPhaseDeg = degrees;
        show (p);
        ASSERT_EQ (envelope.curveCount(), 2);

        const auto main = envelope.curve (0);
        const auto right = envelope.curve (1);
        // 90 degrees is 80 * 90 / 360 = 20 points and 180 degrees is 40. Both are whole points, so
        // the curves can be compared without interpolation.
        const int shift = (int) std::lround (perCycle * degrees / 360.0);

        // The right channel runs ahead of the left by the phase.
        for (int i = 0; i + shift < ui::Envelope::pointCount; ++i)
            ASSERT_NEAR (right[(size_t) i], main[(size_t) (i + shift)], 1.0e-9) << degrees << " at " << i;
    }

    // At 180 degrees the right windows open in the middle of the left cycles.
    const auto main = envelope.curve (0);
    const auto right = envelope.curve (1);
    // With a shift of 40, right[start + 60] equals main[start + 100], which is point 20 of the
    // next cycle and holds, while right[start + 12] equals main[start + 52], where the window has
    // just closed.
    for (int k = 0; k < 7; ++k)
    {
        const size_t start = (size_t) (k * perCycle);
        EXPECT_EQ (main[start], 0.0);
        EXPECT_EQ (right[start + 40], 0.0);
        EXPECT_EQ (right[start + 60], 1.0);
        EXPECT_EQ (right[start + 12], 0.0) << "the right window has closed by the time the left one holds";
        EXPECT_EQ (main[start + 12], 1.0);
    }
}

TEST_F (EnvelopeTest, TheSecondCurveIsFainterThanTheMainCurve)
{
    auto p = current();
    const int gapPoint = 64;  // left in its gap, right holding
    const int holdPoint = 24; // left holding

    // The image with one curve is the baseline: whatever the gap point shows there comes from the
    // grid and not from a second curve.
    show (p);
    const auto single = render();

    p.stereoPhaseDeg = 180.0;
    show (p);
    const auto both = render();

    const auto secondary = both.at (xOf (gapPoint), 48.1f);
    const auto primary = both.at (xOf (holdPoint), 48.1f);
    const auto nothing = single.at (xOf (gapPoint), 48.1f);

    EXPECT_GT (brightness (secondary), brightness (nothing) + 60) << describe (secondary);
    EXPECT_LT (brightness (secondary), brightness (primary) - 200) << describe (secondary);
    EXPECT_GT (secondary.getBlue(), secondary.getRed()) << "accent hue";
    EXPECT_TRUE (near (primary, accent, 2)) << describe (primary);
}

//==============================================================================
TEST_F (EnvelopeTest, PanWithoutPhaseShowsTwoIdenticalCurvesAtThePulseGainOverRootTwo)
{
    auto p = current();
    p.depthPct = 70.0;
    show (p);
    // Saved in Pulse mode before the switch to Pan, as the next show() replaces the curves.
    const auto pulse = envelope.curve (0);

    p.stereoMode = 1;
    show (p);
    ASSERT_EQ (envelope.curveCount(), 2);
    const auto left = envelope.curve (0);
    const auto right = envelope.curve (1);

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (left[i], right[i]) << i;
        // At Depth 70 % the holds lie at 0.707 and the gaps at 0.3 * 0.707 = 0.212.
        ASSERT_NEAR (left[i], pulse[i] * invSqrt2, 1.0e-12) << i;
    }
}

// One pan round trip takes 160 points. The left side goes 0, 0.707, 1, 0.707 at points 0, 40, 80
// and 120 and is back at 0 at 160, with the right side as its mirror image.
TEST_F (EnvelopeTest, PanAtFullWidthSwingsBetweenTheSidesOverTwoCycles)
{
    auto p = current();
    p.stereoMode = 1;
    p.stereoPhaseDeg = 180.0;
    // Depth 0 removes the volume pulse, so the curves show the pan alone.
    p.depthPct = 0.0;
    show (p);
    const auto left = envelope.curve (0);
    const auto right = envelope.curve (1);

    // Even cycles start fully right, odd ones fully left, crossing in between.
    for (int k = 0; k < 7; ++k)
    {
        const size_t start = (size_t) (k * perCycle);
        const bool even = k % 2 == 0;
        EXPECT_NEAR (left[start], even ? 0.0 : 1.0, 1.0e-12) << "cycle " << k;
        EXPECT_NEAR (right[start], even ? 1.0 : 0.0, 1.0e-12) << "cycle " << k;
        EXPECT_NEAR (left[start + 40], invSqrt2, 1.0e-12) << "cycle " << k;
        EXPECT_NEAR (right[start + 40], invSqrt2, 1.0e-12) << "cycle " << k;
    }

    // Constant power at every point.
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR (left[i] * left[i] + right[i] * right[i], 1.0, 1.0e-12) << i;
}

TEST_F (EnvelopeTest, EarlierPanGenerationsFollowTheirFlags)
{
    // The same snapshot is changed step by step, so each stage inherits the fields set before it;
    // independentPan stays false to the end.
    auto p = current();
    p.stereoMode = 1;
    p.stereoPhaseDeg = 180.0;
    p.depthPct = 0.0;

    // Current revision without independent Pan: the width scales with Depth.
    p.independentPan = false;
    show (p);
    for (int pass : { 0, 1 })
        for (double v : envelope.curve (pass))
            ASSERT_NEAR (v, invSqrt2, 1.0e-12) << "no movement at Depth 0";

    // Both flags off: the sides follow the envelopes' difference, with no
    // volume pulse; at stereo phase 0 the signal simply passes.
    p.soundRevision = false;
    // With equal envelopes the difference is zero and the pan stays in the centre, even at full
    // Depth.
    p.depthPct = 100.0;
    p.stereoPhaseDeg = 0.0;
    show (p);
    for (int pass : { 0, 1 })
        for (double v : envelope.curve (pass))
            ASSERT_NEAR (v, invSqrt2, 1.0e-12);

    p.stereoPhaseDeg = 180.0;
    show (p);
    const auto left = envelope.curve (0);
    const auto right = envelope.curve (1);
    // At point 20 the left envelope is 1 and the right one, 40 points ahead, is at point 60 and 0.
    // At point 60 the roles are swapped.
    EXPECT_NEAR (left[20], 1.0, 1.0e-12) << "left window open, right closed: all left";
    EXPECT_NEAR (right[20], 0.0, 1.0e-12);
    EXPECT_NEAR (left[60], 0.0, 1.0e-12) << "right window open, left closed: all right";
    EXPECT_NEAR (right[60], 1.0, 1.0e-12);
}

//==============================================================================
TEST_F (EnvelopeTest, TwoBarsInFourFourSoundForOneBarThenRestForOne)
{
    auto p = current();
    p.rate = 1;
    p.extraRate = 2;
    p.lengthPct = 100.0;
    show (p);
    auto v = envelope.curve (0);

    // Two bars at 120 BPM last 4000 ms, or 50 ms per point, so the cap of one bar falls on point
    // 40. The loop skips point 0, where the window is still closed.
    for (int k = 0; k < 7; ++k)
        for (int i = 1; i < perCycle; ++i)
            ASSERT_EQ (v[(size_t) (k * perCycle + i)], i < 40 ? 1.0 : 0.0) << "cycle " << k << " point " << i;

    // The earlier revision lets the window cover both bars.
    p.soundRevision = false;
    show (p);
    v = envelope.curve (0);
    for (int i = 1; i < perCycle - 1; ++i)
        ASSERT_EQ (v[(size_t) i], 1.0) << i;
}

TEST_F (EnvelopeTest, CyclesFollowTheTimeSignatureAndTiming)
{
    // "1 bar" dotted in 4/4 at Length 100 %: 1.5 bars, capped at one bar.
    auto p = current();
    p.extraRate = 3;
    p.timing = 1;
    p.lengthPct = 100.0;
    show (p);
    auto v = envelope.curve (0);
    // The cycle lasts 3000 ms, or 37.5 ms per point, so one bar of 2000 ms ends at point 53.3.
    // Point 53 is therefore in the release and point 54 in the gap.
    EXPECT_EQ (v[52], 1.0);
    EXPECT_GT (v[53], 0.0) << "falling";
    EXPECT_EQ (v[54], 0.0) << "two thirds of the cycle sound, the rest is gap";

    // "1 bar" in 7/8 is 3.5 beats, 1750 ms at 120 BPM: the same picture as
    // a 4/4 bar at the tempo that makes it 1750 ms long.
    p.timing = 0;
    p.lengthPct = 50.0;
    show (p, false, 120.0, 7, 8);
    const auto sevenEight = envelope.curve (0);
    // 120 * 4 / 3.5 is about 137.1 BPM, where a beat lasts 437.5 ms and four beats make 1750 ms.
    show (p, false, 120.0 * 4.0 / 3.5, 4, 4);
    const auto fasterFourFour = envelope.curve (0);
    for (size_t i = 0; i < v.size(); ++i)
        ASSERT_NEAR (sevenEight[i], fasterFourFour[i], 1.0e-9) << i;

    // Out-of-range time signatures are limited to 1 ... 64 as the engine does.
    show (p, false, 120.0, 0, 0);
    const auto limited = envelope.curve (0);
    show (p, false, 120.0, 1, 1);
    // Exact equality is fair, as 0/0 is limited to 1/1 before the curve is computed.
    EXPECT_EQ (limited, envelope.curve (0));
}

TEST_F (EnvelopeTest, HzAtTwoHertzAndOneTwentyBpmIsTheQuarterNotePicture)
{
    auto p = current();
    p.rate = 0; // "1/4"
    show (p);
    const auto quarter = envelope.curve (0);
    const auto quarterImage = render();

    // The Sync fields get values that would give a different picture, so a match with the quarter
    // note shows that Hz mode ignores them.
    p.rate = 1;
    p.extraRate = 2; // the Sync rate no longer matters
    p.timing = 2;
    p.rateModeHz = true;
    p.rateHz = 2.0;
    show (p);
    EXPECT_EQ (envelope.curve (0), quarter);
    EXPECT_TRUE (identical (render().image, quarterImage.image));

    // And the Hz cycle follows the rate, not the tempo.
    show (p, false, 90.0);
    // A quarter note at 90 BPM would last 667 ms; the cycle must stay at 1 / 2.0 Hz = 500 ms.
    const auto at90 = envelope.curve (0);
    for (size_t i = 0; i < at90.size(); ++i)
        ASSERT_NEAR (at90[i], quarter[i], 1.0e-9) << i;
}

//==============================================================================
TEST_F (EnvelopeTest, FillFadesDownwardsAndTheGlowSitsAroundTheLine)
{
    auto p = current();
    p.depthPct = 0.0; // a flat line at the top with the fill below it
    show (p);
    const auto canvas = render();
    const float x = xOf (64);

    // The fill's opacity falls linearly from 0.24 at y 48 to 0.015 at y 191; at y 60 it is about
    // 0.22.
    const auto expectedFill = [] (float y) {
        const float t = (y - 48.0f) / (191.0f - 48.0f);
        return background.overlaidWith (accent.withAlpha (0.24f + (0.015f - 0.24f) * t));
    };

    // The heights keep clear of the glow near the top and of the middle grid line at 119.5, either
    // of which would change the blended colour.
    for (float y : { 60.0f, 100.0f, 150.0f, 185.0f })
        EXPECT_TRUE (near (canvas.at (x, y), expectedFill (y), 3)) << y << " " << describe (canvas.at (x, y));

    EXPECT_GT (brightness (canvas.at (x, 60.0f)), brightness (canvas.at (x, 185.0f)) + 60);

    // The glow reaches 3 units above the line, the stroke only 0.7.
    EXPECT_TRUE (near (canvas.at (x, 45.6f), background.overlaidWith (accent.withAlpha (0.08f)), 2))
        << describe (canvas.at (x, 45.6f));
    // 3.4 units above the line lies outside the glow, so the background must be untouched.
    EXPECT_EQ (canvas.at (x, 44.6f), background);
}

TEST_F (EnvelopeTest, GridAndLabelsSitWhereTheyBelong)
{
    auto p = current();
    show (p);
    const auto canvas = render();
    const auto gridColour = background.overlaidWith (juce::Colour (0xff3b464b).withAlpha (0.32f));

    // Point 64 is in a gap: only the grid is drawn above the bottom line there.
    EXPECT_TRUE (near (canvas.at (xOf (64), 119.5f), gridColour, 2)) << describe (canvas.at (xOf (64), 119.5f));
    EXPECT_TRUE (near (canvas.at (xOf (64), 48.5f), gridColour, 2)) << describe (canvas.at (xOf (64), 48.5f));
    EXPECT_EQ (canvas.at (xOf (64), 100.0f), background);
    // The vertical line at 733 crosses a gap of the fifth cycle.
    EXPECT_TRUE (near (canvas.at (733.5f, 100.0f), gridColour, 2)) << describe (canvas.at (733.5f, 100.0f));
    // x 733 is about point 373, or point 53 of the fifth cycle, just after the window closes at
    // 52, so no fill covers the line.
    EXPECT_TRUE (near (canvas.at (733.5f, 30.5f), gridColour, 2)) << "vertical lines start at 30";
    EXPECT_TRUE (near (canvas.at (733.5f, 202.5f), gridColour, 2)) << "and end at 203";
    EXPECT_EQ (canvas.at (733.5f, 29.5f), background);
    EXPECT_EQ (canvas.at (733.5f, 203.5f), background);
    EXPECT_EQ (canvas.at (735.5f, 100.0f), background);

    // Text in the label grey beside the lines, at the top right and bottom right.
    const auto hasGreyInk = [&canvas] (juce::Rectangle<float> area) {
        // Steps of a quarter unit visit each pixel. Text edges are blended with the background, so
        // one pixel close to the full grey is enough; the accent colour is too far from it, by 41
        // in blue, to count.
        for (float y = area.getY(); y < area.getBottom(); y += 0.25f)
            for (float x = area.getX(); x < area.getRight(); x += 0.25f)
                if (near (canvas.at (x, y), grey, 12))
                    return true;
        return false;
    };

    EXPECT_TRUE (hasGreyInk ({ 12.0f, 41.0f, 28.0f, 14.0f })) << "1.0";
    EXPECT_TRUE (hasGreyInk ({ 12.0f, 112.0f, 28.0f, 14.0f })) << "0.5";
    EXPECT_TRUE (hasGreyInk ({ 12.0f, 184.0f, 28.0f, 14.0f })) << "0.0";
    EXPECT_TRUE (hasGreyInk ({ 1129.0f - 140.0f, 19.0f, 112.0f, 14.0f })) << "AMPLITUDE";
    EXPECT_TRUE (hasGreyInk ({ 1129.0f - 125.0f, 234.0f - 26.0f, 80.0f, 14.0f })) << "TIME";
    EXPECT_TRUE (hasGreyInk ({ 1129.0f - 37.0f, 234.0f - 21.0f, 15.0f, 4.0f })) << "arrow";
    // The control case: the strip between two labels must yield nothing, which shows that the
    // search can fail.
    EXPECT_FALSE (hasGreyInk ({ 12.0f, 60.0f, 28.0f, 40.0f })) << "nothing between the labels";
}

TEST_F (EnvelopeTest, WithoutAStyleItTakesTheFontsOfTheLookAndFeelInForce)
{
    show (current());
    const auto withStyle = render();

    ui::Envelope inherited;
    inherited.setSize (1129, 234);
    // The style now arrives as the component's look-and-feel instead of through the constructor.
    inherited.setLookAndFeel (&style);
    inherited.update (current(), 120.0, false, 4, 4);

    Canvas canvas (1129, 234, magnification, background);
    canvas.draw ([&inherited] (juce::Graphics& g) { inherited.paint (g); });
    // The look-and-feel is borrowed, so it is detached once the painting is done.
    inherited.setLookAndFeel (nullptr);

    // The whole images are compared, so a different font in any label would show.
    EXPECT_TRUE (identical (canvas.image, withStyle.image));
}
