/*
 * Paints one button through the style onto an enlarged canvas and checks the resulting pixels. A
 * test calls make() first, because the canvases take their size from the button, then picks a look
 * through properties, title and toggle state. background() paints the first layer and full() adds
 * the text layer, so comparing the two isolates what drawButtonText contributes. Positions given
 * to at() are in button units, while the scanning loops walk image pixels and convert with
 * `magnification`.
 */
#include "ui/Materials.h"
#include "ui/Style.h"

#include "BinaryData.h"
#include "helpers/Pixels.h"

#include <gtest/gtest.h>

using namespace testing_pixels;

namespace
{
// Image pixels per button unit: an extent of 88 pixels is 22 units. Edges can therefore be
// measured to a quarter of a unit.
constexpr float magnification = 4.0f;
const auto ground = juce::Colour (0xff000000);
const auto accent = juce::Colour (0xffa6dcf7);
const auto labelGrey = juce::Colour (0xffb4c5ce);

const juce::String linkIcon = "M9 15l6-6M8 16l-1 1a4 4 0 0 1-6-6l4-4a4 4 0 0 1 6 0M16 8l1-1a4 4 0 0 1 6 6l-4 4a4 4 0 0 1-6 0";

// Hover and press are handed straight to the painters and not set on the button. Tests fill this
// by position: { true, false } is hover, { false, true } is held down.
struct State
{
    bool highlighted = false;
    bool down = false;
};

class ButtonLooks : public ::testing::Test
{
protected:
    // Text is empty by default. Tests of looks that show no text pass some anyway, so that a
    // painter drawing it would be caught.
    juce::TextButton& make (int width, int height, const juce::String& text = {})
    {
        button.setBounds (0, 0, width, height);
        button.setButtonText (text);
        return button;
    }

    // A property stays on the button for the rest of the test, so later canvases in the same test
    // still see it.
    void set (const char* property, juce::var value) { button.getProperties().set (property, value); }

    // The red passed as the button colour is not among the expected colours, so a look that used
    // it would stand out.
    Canvas background (State state = {})
    {
        Canvas canvas (button.getWidth(), button.getHeight(), magnification, ground);
        canvas.draw ([&] (juce::Graphics& g) {
            style.drawButtonBackground (g, button, juce::Colours::red, state.highlighted, state.down);
        });
        return canvas;
    }

    // Text goes over the background on the same canvas; with equal `state`, any difference from
    // background() comes from the text layer.
    Canvas full (State state = {})
    {
        auto canvas = background (state);
        canvas.draw ([&] (juce::Graphics& g) { style.drawButtonText (g, button, state.highlighted, state.down); });
        return canvas;
    }

    Canvas blank() const { return Canvas (button.getWidth(), button.getHeight(), magnification, ground); }

    // The foreground's extent in canvas units: what drawButtonText added.
    juce::Rectangle<float> foregroundArea (State state = {})
    {
        // The 24 matches the threshold of the hand-written scans below. Converting to float before
        // the division keeps the quarter units.
        const auto area = changedArea (background (state).image, full (state).image, 24);
        return area.toFloat() / magnification;
    }

    // The brightest pixel the foreground added.
    juce::Colour brightestForeground (State state = {})
    {
        const auto before = background (state), after = full (state);
        // Starts as transparent black, with brightness zero, and is returned unchanged if the
        // foreground added nothing. Soft edges blend towards the dark ground, so the brightest
        // pixel is one the shape covers fully.
        juce::Colour best;

        for (int y = 0; y < after.image.getHeight(); ++y)
            for (int x = 0; x < after.image.getWidth(); ++x)
                if (before.image.getPixelAt (x, y) != after.image.getPixelAt (x, y)
                    && after.image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = after.image.getPixelAt (x, y);

        return best;
    }

    // Measures the glyph outlines and not the advance widths, because only outlines leave pixels.
    // The line starts at x = 0, so the result's x is the first glyph's left bearing.
    static juce::Rectangle<float> inkOf (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        return path.getBounds();
    }

    ui::Style style;
    juce::TextButton button;
};
}

//==============================================================================
TEST_F (ButtonLooks, PresetArrowsPointTheirWay)
{
    make (34, 43);

    for (const int step : { -1, 1 })
    {
        set ("presetStep", step);
        const auto canvas = full();
        // The centre of a 34 x 43 button. For step 1 the tip is sampled at 17 + 2 - 0.1 = 18.9 and
        // the open side at 15.2; for step -1 at 15.1 and 18.8. Both samples lie just inside the
        // arrow's extent.
        const float cx = 17.0f, cy = 21.5f;

        // The tip at (cx + 2s, cy); the open side at (cx - 2s, cy).
        const auto tip = canvas.at (cx + 2.0f * (float) step - 0.1f * (float) step, cy);
        const auto open = canvas.at (cx - 2.0f * (float) step + 0.2f * (float) step, cy);
        EXPECT_TRUE (near (tip, labelGrey, 30)) << "step " << step << ": tip " << describe (tip);
        EXPECT_EQ (open, ground) << "step " << step;

        // The arms end 4 above and below the centre.
        EXPECT_TRUE (near (canvas.at (cx - 2.0f * (float) step, cy - 3.6f), labelGrey, 60)) << "step " << step;
        // Sampled 0.4 short of the arm's end, where the stroke is partly blended, hence the wider
        // tolerance of 60.
        EXPECT_TRUE (near (canvas.at (cx - 2.0f * (float) step, cy + 3.6f), labelGrey, 60)) << "step " << step;
    }
}

TEST_F (ButtonLooks, PresetArrowHoverFillOnlyWhileHighlighted)
{
    make (34, 43);
    set ("presetStep", 1);

    EXPECT_TRUE (identical (background().image, blank().image));
    EXPECT_TRUE (identical (background ({ false, true }).image, blank().image)) << "held down is not hover";

    const auto hovered = background ({ true, false });
    // Eight percent of the accent over black is roughly (13, 18, 20), faint enough that the
    // tolerance has to stay at 2 to tell it from the bare ground.
    const auto expected = ground.interpolatedWith (accent, 0.08f);
    EXPECT_TRUE (near (hovered.at (5.0f, 5.0f), expected, 2)) << describe (hovered.at (5.0f, 5.0f));
    // With the sample at (5, 5) this covers opposite corners, so a fill of only part of the button
    // would fail.
    EXPECT_TRUE (near (hovered.at (29.0f, 38.0f), expected, 2));
}

TEST_F (ButtonLooks, PresetStepPresenceDecidesEvenAtZero)
{
    make (34, 43, "text");
    // Zero would count as false in a plain truth test. The text and the rocker property are there
    // to take over if the style looked at the value instead of the property's presence.
    set ("presetStep", 0);
    set ("rocker", true);

    // Neither a well nor a rocker track nor text: a zero step folds the arrow
    // into a short vertical stroke at the centre.
    const auto area = foregroundArea();
    EXPECT_TRUE (identical (background().image, blank().image));
    EXPECT_LE (area.getWidth(), 3.0f);
}

//==============================================================================
TEST_F (ButtonLooks, RockerShowsItsStateAndNoText)
{
    // At 44 the track fills the width exactly; at 50 it leaves 3 units on either side.
    for (const int width : { 44, 50 })
    {
        make (width, 24, "OFF");
        set ("rocker", true);

        const float cx = (float) width / 2.0f, cy = 12.0f;
        const auto trackFill = juce::Colour (0xff15232b);

        for (const bool on : { false, true })
        {
            button.setToggleState (on, juce::dontSendNotification);
            // Sets a real label in both states, so the closing comparison with background() proves
            // that the text is left out.
            button.setButtonText (on ? "ON" : "OFF");
            const auto canvas = full();

            // The knob's centre is 11 from the middle, right when on and left when off: for width
            // 50 that is x = 36 or x = 14.
            const auto knobSide = canvas.at (cx + (on ? 11.0f : -11.0f), cy);
            const auto otherSide = canvas.at (cx + (on ? -11.0f : 11.0f), cy);
            EXPECT_TRUE (near (knobSide, on ? accent : labelGrey, 2)) << width << " on " << on << " " << describe (knobSide);
            EXPECT_TRUE (near (otherSide, trackFill, 2)) << width << " on " << on << " " << describe (otherSide);

            // The knob is 16 across: its edge 8 from its centre.
            EXPECT_TRUE (near (canvas.at (cx + (on ? 11.0f : -11.0f) + 7.0f, cy), on ? accent : labelGrey, 6));
            // Nine from the knob's centre is past its edge but still on the track: 11 + 9 = 20
            // when on, against a track half-width of 22.
            EXPECT_TRUE (near (canvas.at (cx + (on ? 11.0f : -11.0f) + 9.0f, cy), trackFill, 6));

            // Outside the 44 x 22 track nothing is drawn.
            EXPECT_EQ (canvas.at (cx, 0.4f), ground);
            // Only the wider button has ground beside the track. For width 50 the sample is at x =
            // 2, but for width 44 it would be at -1, off the canvas.
            if (width > 46)
            {
                EXPECT_EQ (canvas.at (cx - 23.0f, cy), ground);
            }

            // Never any text.
            EXPECT_TRUE (identical (canvas.image, background().image)) << width << " on " << on;
        }
    }
}

//==============================================================================
TEST_F (ButtonLooks, DriveLinkKeepsANeutralFaceWhenOn)
{
    make (48, 30);
    set ("icon", linkIcon);

    // Leaves its title and toggle state on the button, which is why the outline check further down
    // sets both again.
    auto faceAt = [this] (bool on, bool highlighted, const juce::String& title) {
        button.setTitle (title);
        button.setToggleState (on, juce::dontSendNotification);
        return background ({ highlighted, false }).at (6.0f, 15.0f);
    };

    const juce::String driveLink = "Build and Drive linked";
    EXPECT_EQ (faceAt (true, false, driveLink), faceAt (false, false, driveLink));
    EXPECT_EQ (faceAt (true, true, driveLink), faceAt (false, true, driveLink));
    EXPECT_NE (faceAt (false, true, driveLink), faceAt (false, false, driveLink)) << "hover face";

    // Any other title shows the on-face.
    EXPECT_NE (faceAt (true, false, "Sync rate mode"), faceAt (false, false, "Sync rate mode"));
    EXPECT_EQ (faceAt (true, true, "Sync rate mode"), faceAt (true, false, "Sync rate mode")) << "on-face ignores hover";

    // The outline still tells on from off.
    button.setTitle (driveLink);
    button.setToggleState (true, juce::dontSendNotification);
    // The outline is a thin line along the edge, so the sample sits 0.55 in from the left at half
    // height.
    const auto onOutline = background().at (0.55f, 15.0f);
    button.setToggleState (false, juce::dontSendNotification);
    const auto offOutline = background().at (0.55f, 15.0f);
    EXPECT_GT (difference (onOutline, offOutline), 40) << describe (onOutline) << " vs " << describe (offOutline);
}

TEST_F (ButtonLooks, IconColours)
{
    make (48, 30);
    set ("icon", linkIcon);

    struct Case
    {
        const char* title;
        bool on;
        juce::uint32 colour;
    };
    // The link's icon changes colour with its state. The other title expects one colour for both
    // states, so the dimming must depend on the title and not on the toggle alone.
    const Case cases[] = { { "Build and Drive linked", true, 0xffb9dcf3 },
                           { "Build and Drive linked", false, 0xff81909a },
                           { "Randomize", true, 0xffc5e6ff },
                           { "Randomize", false, 0xffc5e6ff } };

    for (const auto& c : cases)
    {
        button.setTitle (c.title);
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto colour = brightestForeground();
        EXPECT_TRUE (near (colour, juce::Colour (c.colour), 4)) << c.title << " on " << c.on << ": " << describe (colour);
    }
}

TEST_F (ButtonLooks, IconIsPlacedInItsSquare)
{
    make (48, 30, "never drawn");
    set ("icon", linkIcon);

    // The same icon is used under both titles, so the title alone accounts for the different side
    // lengths.
    for (const auto& [title, side] : { std::pair<const char*, float> { "Build and Drive linked", 19.7f },
                                       std::pair<const char*, float> { "Other", 22.0f } })
    {
        button.setTitle (title);
        const auto area = foregroundArea();

        // Fitted in a centred square, keeping its proportions: the larger
        // extent fills the side.
        EXPECT_NEAR (area.getCentreX(), 24.0f, 0.6f) << title;
        EXPECT_NEAR (area.getCentreY(), 15.0f, 0.6f) << title;
        // A tolerance of 1 keeps the two cases apart: 19.7 allows up to 20.7, while 22 starts at
        // 21.
        EXPECT_NEAR (std::max (area.getWidth(), area.getHeight()), side, 1.0f) << title;
    }
}

TEST_F (ButtonLooks, UnparsableIconDrawsNothingAtAll)
{
    // With "Hello" as its text, the button would show a fallback from a bad icon to the label.
    make (48, 30, "Hello");

    // A stray quote ends the path attribute early and leaves junk behind it;
    // a bare ampersand is a broken entity.
    for (const auto* icon : { "M9 15\"l6-6", "M9 15l6-6\"", "M1 1 & 2 2" })
    {
        set ("icon", juce::String (icon));
        EXPECT_TRUE (identical (full().image, background().image)) << icon;
    }

    // A good icon in the same place does draw.
    set ("icon", linkIcon);
    // Guards the loop above against passing for nothing, for instance if no icon were ever drawn
    // at this size.
    EXPECT_FALSE (identical (full().image, background().image));
}

//==============================================================================
TEST_F (ButtonLooks, PlainButtonDrawsAWellWithCentredControlText)
{
    make (85, 37, "Pulse");

    // The well, as the materials draw it, shows where nothing else is drawn.
    Canvas well (85, 37, magnification, ground);
    // Paints the reference with the materials directly. The samples below lie to either side of
    // the centred word, so they can be compared exactly.
    well.draw ([] (juce::Graphics& g) {
        ui::materials::inset (g, { 0.5f, 0.5f, 84.0f, 36.0f }, juce::Colour (0xff171c1f), 3.0f);
    });
    const auto canvas = full();
    EXPECT_EQ (canvas.at (6.0f, 18.0f), well.at (6.0f, 18.0f));
    EXPECT_EQ (canvas.at (79.0f, 30.0f), well.at (79.0f, 30.0f));

    // Text in Figtree 13: its ink has the width of that font's outlines, and
    // sits in the middle.
    const auto font = style.controlFont (13.0f);
    auto kerned = font;
    // The factor is a share of the font height: 0.025 x 13 is about 0.33 per gap, or 1.3 over the
    // four gaps in "Pulse". That exceeds the 0.75 tolerance, so missing spacing would fail.
    kerned.setExtraKerningFactor (0.025f);
    const auto ink = inkOf (kerned, "Pulse");
    const auto area = foregroundArea();

    EXPECT_NEAR (area.getWidth(), ink.getWidth(), 0.75f);
    EXPECT_NEAR (area.getHeight(), ink.getHeight(), 0.75f);
    EXPECT_NEAR (area.getCentreX(), 42.5f, 1.0f);
    EXPECT_NEAR (area.getCentreY(), 18.5f, 1.5f);

    // A different face would not fit the measurement.
    EXPECT_GT (std::abs (inkOf (style.font (13.0f), "Pulse").getWidth() - ink.getWidth()), 2.0f);

    EXPECT_TRUE (near (brightestForeground(), juce::Colour (0xffe9f1fc), 6)) << describe (brightestForeground());
    // Only the toggle state changes here; the next canvases are painted afresh and pick it up.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (near (brightestForeground(), juce::Colour (0xffc5e6ff), 6)) << describe (brightestForeground());
}

TEST_F (ButtonLooks, PlainButtonOutlines)
{
    make (85, 37, "Pan");

    // Samples the top outline near its middle. Pressing wins over the toggle state: both held-down
    // cases expect the accent, while on and off differ from each other only when released.
    auto edge = [this] (bool on, State state) {
        button.setToggleState (on, juce::dontSendNotification);
        return background (state).at (42.0f, 0.55f);
    };

    EXPECT_TRUE (near (edge (false, { false, true }), accent, 3)) << "held down";
    EXPECT_TRUE (near (edge (true, { false, true }), accent, 3)) << "held down";
    EXPECT_FALSE (near (edge (false, {}), accent, 20));
    EXPECT_GT (difference (edge (true, {}), edge (false, {})), 40) << "on outline";
}

TEST_F (ButtonLooks, SelectorWithChevronKeepsTextClearOfIt)
{
    make (157, 37, "Low Pass");
    set ("selector", true);
    set ("chevron", true);

    // Takes in text and chevron together, so its left edge belongs to the text and its right edge
    // to the chevron.
    const auto area = foregroundArea();
    // A selector's text is 13.5 high, against 13 for a plain button.
    auto kerned = style.controlFont (13.5f);
    kerned.setExtraKerningFactor (0.025f);
    const auto ink = inkOf (kerned, "Low Pass");

    // Text centred left in (16, 1, w - 46, h): the ink starts at 16 plus the
    // first glyph's bearing.
    EXPECT_NEAR (area.getX(), 16.0f + ink.getX(), 0.6f);

    // The chevron: from (X - 3, Y - 1) to (X, Y + 2) to (X + 3, Y - 1).
    const float X = 157.0f - 13.0f, Y = 18.5f;
    // The right arm ends at 144 + 3 = 147, and the stroke's own thickness adds about 0.6.
    EXPECT_NEAR (area.getRight(), X + 3.0f + 0.6f, 0.6f);
    EXPECT_TRUE (near (full().at (X, Y + 1.6f), juce::Colour (0xffe9f1fc), 60)) << describe (full().at (X, Y + 1.6f));

    // A long text is cut with an ellipsis before the chevron's space.
    button.setButtonText ("A very long selector text that cannot fit in the button");
    const auto longArea = foregroundArea();
    const auto withText = full(), withoutText = background();
    int rightmostText = 0;
    // Stops at 140 units, just before the chevron's left end at 141, so that only text is counted.
    // Columns are visited left to right, which makes the last hit the rightmost.
    for (int x = 0; x < (int) ((X - 4.0f) * magnification); ++x)
        for (int y = 0; y < withText.image.getHeight(); ++y)
            if (difference (withText.image.getPixelAt (x, y), withoutText.image.getPixelAt (x, y)) > 24)
                rightmostText = x;

    // The text area ends at 16 + 157 - 46 = 127, with half a unit allowed for soft edges.
    EXPECT_LE ((float) rightmostText / magnification, 16.0f + 157.0f - 46.0f + 0.5f);
    EXPECT_NEAR (longArea.getX(), 16.0f, 1.5f);
}

TEST_F (ButtonLooks, ChevronWithoutSelectorCentresText)
{
    make (144, 37, "Straight");
    set ("chevron", true);

    // Without the selector property the text falls back to height 13, even though the chevron is
    // there.
    auto kerned = style.controlFont (13.0f);
    kerned.setExtraKerningFactor (0.025f);
    const auto ink = inkOf (kerned, "Straight");

    // Text area (2, 1, w - 18, h), centred.
    const auto canvas = full(), plain = background();
    juce::Rectangle<int> text;
    bool any = false;
    // foregroundArea() would include the chevron, so this scan covers only the left 120 units and
    // collects the text's extent by itself.
    for (int y = 0; y < canvas.image.getHeight(); ++y)
        for (int x = 0; x < (int) (120.0f * magnification); ++x)
            if (difference (canvas.image.getPixelAt (x, y), plain.image.getPixelAt (x, y)) > 24)
            {
                // The first hit replaces the empty rectangle; a union with it would stretch the
                // result to the origin.
                text = any ? text.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }

    const auto textArea = text.toFloat() / magnification;
    EXPECT_NEAR (textArea.getWidth(), ink.getWidth(), 0.75f);
    // The centre is 2 + 126 / 2 = 65. Text centred in the whole button would be at 72, well
    // outside the tolerance.
    EXPECT_NEAR (textArea.getCentreX(), 2.0f + (144.0f - 18.0f) / 2.0f, 1.0f);
}

TEST_F (ButtonLooks, BypassTitleUsesTheSpacedTextFace)
{
    make (101, 30, "BYPASS");
    button.setTitle ("Bypass");

    auto spaced = style.font (9.0f);
    // Spacing of 0.16 x 9 is 1.44 per gap, about 7.2 over the five gaps in "BYPASS", so the width
    // check depends heavily on it.
    spaced.setExtraKerningFactor (0.16f);
    const auto ink = inkOf (spaced, "BYPASS");
    const auto area = foregroundArea();

    EXPECT_NEAR (area.getWidth(), ink.getWidth(), 0.75f);
    EXPECT_NEAR (area.getCentreX(), 50.5f, 1.0f);

    // Any other title: the control face.
    button.setTitle ("Bypass ");
    // The trailing space is enough to lose the special face: the title has to match exactly, and
    // the label on the button plays no part.
    auto control = style.controlFont (13.0f);
    control.setExtraKerningFactor (0.025f);
    EXPECT_NEAR (foregroundArea().getWidth(), inkOf (control, "BYPASS").getWidth(), 0.75f);
}

//==============================================================================
TEST_F (ButtonLooks, ManualLinkOutlineOnlyOnHoverAndNoText)
{
    make (128, 33, "Open manual");
    set ("manualLink", true);

    EXPECT_TRUE (identical (full().image, blank().image));
    // Pressing without hover draws nothing either, so the outline depends on the highlight alone.
    EXPECT_TRUE (identical (full ({ false, true }).image, blank().image));

    const auto hovered = full ({ true, false });
    const auto edge = hovered.at (64.0f, 0.55f);
    EXPECT_TRUE (near (edge, ground.interpolatedWith (accent, 0.5f), 4)) << describe (edge);
    // The middle of the button, where a centred label or a hover fill would show.
    EXPECT_EQ (hovered.at (64.0f, 16.0f), ground) << "no fill, no text";
}

TEST_F (ButtonLooks, DiceDrawsOnlyTheDieInItsBox)
{
    make (39, 34, "Randomize");
    set ("dice", true);

    EXPECT_TRUE (identical (background ({ true, true }).image, blank().image)) << "no background";

    // background() adds nothing for this look, so the blank canvas serves as the baseline and the
    // area is the die alone.
    const auto area = changedArea (blank().image, full().image);
    int size = 0;
    const bool haveDie = BinaryData::getNamedResource ("randomizedie_svg", size) != nullptr;

    // The artwork is looked up by name at run time. A build without it must draw nothing, and the
    // measurements below then have nothing to measure.
    if (! haveDie)
    {
        EXPECT_TRUE (area.isEmpty());
        return;
    }

    // Within a 21.2 x 24.2 box centred in the bounds, at 0.62 opacity.
    const auto box = juce::Rectangle<float> (21.2f, 24.2f).withCentre ({ 19.5f, 17.0f }).expanded (0.5f);
    // The box runs from 8.9 to 30.1 across and 4.9 to 29.1 down, before the half unit added on
    // each side for soft edges.
    const auto drawn = area.toFloat() / magnification;
    EXPECT_FALSE (drawn.isEmpty());
    EXPECT_TRUE (box.contains (drawn)) << drawn.toString();
    // Containment alone would also accept a tiny die, so the height has to come close to the box's
    // 24.2.
    EXPECT_GT (drawn.getHeight(), 20.0f);

    // The die's lightest colour (#e9f1fc outlines and pips) at 0.62 over black.
    const auto lightest = juce::Colours::black.interpolatedWith (juce::Colour (0xffe9f1fc), 0.62f);
    // At 0.62 over black, (233, 241, 252) becomes about (144, 149, 156). Full opacity would miss
    // this by far more than 8.
    EXPECT_TRUE (near (brightestForeground(), lightest, 8))
        << describe (brightestForeground());
}
