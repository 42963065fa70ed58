/*
 * Paints ui::Style's widget drawing methods onto offscreen canvases and checks the result by
 * single pixels and by the bounds of what was inked. Points are given in unmagnified widget units,
 * while areas from changedArea() come in image pixels and are divided by the magnification before
 * they are compared. Flat fills are compared exactly; edges and blended colours get a tolerance
 * through near(). Where a widget should look like a well, the expected picture is painted with
 * ui::materials::inset on a second canvas and the two are sampled at the same points.
 */
#include "ui/Materials.h"
#include "ui/Style.h"

#include "helpers/Pixels.h"

#include <gtest/gtest.h>

using namespace testing_pixels;

namespace
{
// Four image pixels per unit, enough to tell apart points a fraction of a unit from an edge, such
// as 15.8 and 16.2.
constexpr float magnification = 4.0f;
// The colour of an untouched canvas: a pixel equal to it means that nothing was drawn there.
const auto ground = juce::Colour (0xff000000);
const auto accent = juce::Colour (0xffa6dcf7);
const auto labelGrey = juce::Colour (0xffb4c5ce);

class WidgetLooks : public ::testing::Test
{
protected:
    ui::Style style;
};
}

//==============================================================================
TEST_F (WidgetLooks, ComboBoxDrawsItsWellUnlessPresetWell)
{
    juce::ComboBox box;
    box.setBounds (0, 0, 245, 43);

    // box is captured by reference, so a property set between two calls changes what the next call
    // draws. Each call returns a canvas of its own, which lets idle and held be compared later.
    auto draw = [&] (bool down) {
        Canvas canvas (245, 43, magnification, ground);
        canvas.draw ([&] (juce::Graphics& g) { style.drawComboBox (g, 245, 43, down, 0, 0, 245, 43, box); });
        return canvas;
    };

    Canvas well (245, 43, magnification, ground);
    // The well sits half a unit inside the box on each side: 245 - 1 = 244 wide and 43 - 1 = 42
    // high.
    well.draw ([] (juce::Graphics& g) { ui::materials::inset (g, { 0.5f, 0.5f, 244.0f, 42.0f }, juce::Colour (0xff1c2429), 5.0f); });

    EXPECT_EQ (draw (false).at (30.0f, 21.5f), well.at (30.0f, 21.5f));

    // With this property the box leaves its fill out, and the point that matched the well above
    // now shows the bare ground.
    box.getProperties().set ("presetWell", true);
    const auto idle = draw (false);
    EXPECT_EQ (idle.at (30.0f, 21.5f), ground) << "no well of its own";
    EXPECT_EQ (idle.at (122.0f, 0.6f), ground) << "no outline while idle";

    // Held down: the accent outline at 0.4 along the box edge.
    const auto held = draw (true);
    // On black, 0.4 of the accent (166, 220, 247) comes to about (66, 88, 99).
    EXPECT_TRUE (near (held.at (122.0f, 0.55f), ground.interpolatedWith (accent, 0.4f), 4)) << describe (held.at (122.0f, 0.55f));
    EXPECT_EQ (held.at (30.0f, 21.5f), ground);

    // The arrow: down from (w - 18, h/2 - 2) to (w - 14, h/2 + 2) and back up to (w - 10, h/2 - 2).
    for (const auto& canvas : { idle, held })
    {
        // For this box the arrow runs from (227, 19.5) through its tip at (231, 23.5) to (235,
        // 19.5). The wide tolerances accept pixels that the thin stroke covers only in part.
        EXPECT_TRUE (near (canvas.at (245.0f - 14.0f, 21.5f + 1.7f), labelGrey, 50)) << describe (canvas.at (231.0f, 23.2f));
        EXPECT_TRUE (near (canvas.at (245.0f - 17.5f, 21.5f - 1.5f), labelGrey, 70));
        EXPECT_TRUE (near (canvas.at (245.0f - 10.5f, 21.5f - 1.5f), labelGrey, 70));
        EXPECT_EQ (canvas.at (245.0f - 14.0f, 21.5f - 1.5f), ground) << "open above the tip";
    }
}

TEST_F (WidgetLooks, ComboBoxTextWhenNothingSelected)
{
    juce::ComboBox box;
    juce::Label label;
    box.setBounds (0, 0, 245, 43);
    box.setTextWhenNothingSelected ("Default");

    Canvas canvas (245, 43, magnification, ground);
    canvas.draw ([&] (juce::Graphics& g) { style.drawComboBoxTextWhenNothingSelected (g, box, label); });

    // The bounds of the pixels that differ from an empty canvas. The threshold of 24 keeps the
    // faintest antialiased fringe from widening them.
    const auto ink = changedArea (Canvas (245, 43, magnification, ground).image, canvas.image, 24).toFloat() / magnification;
    auto font = style.controlFont (13.5f);
    font.setExtraKerningFactor (0.03f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "Default", 0.0f, 0.0f);

    // The text starts 14 from the left, the same indent that positionComboBoxText() gives the
    // label, plus the offset of the first glyph's own box.
    EXPECT_NEAR (ink.getX(), 14.0f + glyphs.getBoundingBox (0, 1, false).getX(), 1.0f);
    // The text is centred in a strip that starts at y = 1 and is 43 - 2 = 41 high, so its middle
    // is 21.5.
    EXPECT_NEAR (ink.getCentreY(), 1.0f + 41.0f / 2.0f, 1.5f);
}

//==============================================================================
TEST_F (WidgetLooks, PopupItemSizes)
{
    struct Case
    {
        const char* text;
        bool separator;
        int width;
        int height;
    };
    // Short texts all get the least width of 260. The separator flag decides the height, 13
    // instead of 32; an empty text alone does not.
    const Case cases[] = { { "Dotted", false, 260, 32 },
                           { "", false, 260, 32 },
                           { "", true, 260, 13 },
                           { "Run while stopped", false, 260, 32 } };

    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        style.getIdealPopupMenuItemSize (c.text, c.separator, 24, width, height);
        EXPECT_EQ (width, c.width) << c.text;
        EXPECT_EQ (height, c.height) << c.text;
    }

    // A long text: its truncated width in the menu font plus 64.
    const juce::String longText = "A preset name long enough to need more than the least width";
    int width = 0, height = 0;
    style.getIdealPopupMenuItemSize (longText, false, 24, width, height);
    // The cast cuts the text width before 64 is added: a width of 300.9 would give 300 + 64 = 364.
    EXPECT_EQ (width, (int) style.controlFont (14.0f).getStringWidthFloat (longText) + 64);
    // Makes sure the sample really exceeds the least width; otherwise the check above would not
    // exercise the growing part.
    EXPECT_GT (width, 260);
}

namespace
{
// The defaults describe an ordinary enabled item, so a test sets only the flags it is about.
struct Item
{
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
    juce::String text = "Straight", shortcut;
};

// The area is fixed at 260 x 32, the size of a normal item. A separator is 13 high and needs a
// canvas of its own.
Canvas drawItem (ui::Style& style, const Item& item)
{
    Canvas canvas (260, 32, magnification, ground);
    canvas.draw ([&] (juce::Graphics& g) {
        style.drawPopupMenuItem (g, { 0, 0, 260, 32 }, item.separator, item.active, item.highlighted, item.ticked,
                                 item.subMenu, item.text, item.shortcut, nullptr, nullptr);
    });
    return canvas;
}
}

TEST_F (WidgetLooks, PopupItemHighlightOnlyWhenActive)
{
    const auto fill = juce::Colour (0xff2d414c);

    Item item;
    item.highlighted = true;
    const auto highlighted = drawItem (style, item);
    // The fill reaches from 7 inside the left edge, so x = 8 is covered and x = 6.5 is not.
    // Vertically it starts 1 down, which leaves y = 0.5 bare.
    EXPECT_EQ (highlighted.at (240.0f, 16.0f), fill);
    EXPECT_EQ (highlighted.at (8.0f, 16.0f), fill);
    EXPECT_EQ (highlighted.at (6.5f, 16.0f), ground) << "inset by 7";
    EXPECT_EQ (highlighted.at (130.0f, 0.5f), ground) << "inset by 1";

    item.active = false;
    // The highlighted flag is still set here: being inactive overrides it.
    EXPECT_EQ (drawItem (style, item).at (240.0f, 16.0f), ground);

    item.active = true;
    item.highlighted = false;
    EXPECT_EQ (drawItem (style, item).at (240.0f, 16.0f), ground);
}

TEST_F (WidgetLooks, PopupItemTextTickAndSubMenu)
{
    Item item;
    item.text = "Dotted";
    // Serves twice: against the blank canvas it yields the text's ink, and against the sub-menu
    // version below it cancels the text so that only the arrow is left.
    const auto plain = drawItem (style, item);
    const auto blank = Canvas (260, 32, magnification, ground);

    // Text from x + 27, in the control face at 14.
    const auto ink = changedArea (blank.image, plain.image, 24).toFloat() / magnification;
    auto font = style.controlFont (14.0f);
    font.setExtraKerningFactor (0.025f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "Dotted", 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    // Measured from the glyph outlines, not from the advance widths, because the ink begins at the
    // visible edge of the "D" and not at the pen position.
    EXPECT_NEAR (ink.getX(), 27.0f + path.getBounds().getX(), 0.6f);
    EXPECT_NEAR (ink.getWidth(), path.getBounds().getWidth(), 0.75f);

    // The tick dot, 4 across at (x + 13, y + h/2 - 2).
    item.ticked = true;
    const auto ticked = drawItem (style, item);
    // The dot covers x 13 to 17 and y 14 to 18, so (15, 16) is its centre and 12.5 lies just
    // outside.
    EXPECT_EQ (ticked.at (15.0f, 16.0f), accent);
    EXPECT_EQ (ticked.at (12.5f, 16.0f), ground);
    EXPECT_EQ (plain.at (15.0f, 16.0f), ground);

    // Inactive text is dimmer.
    item.ticked = false;
    // The tick has to be off by now: the accent's green is 0xdc (220) and could outshine the
    // dimmed text, expected at 0x8f (143).
    item.active = false;
    const auto inactive = drawItem (style, item);
    // Antialiased edges are darker than the text colour on black, so the brightest pixel stands
    // for a fully covered one. 0xf1 is the green of the popup text colour 0xffe9f1fc.
    int brightestActive = 0, brightestInactive = 0;
    for (int y = 0; y < plain.image.getHeight(); ++y)
        for (int x = 0; x < plain.image.getWidth(); ++x)
        {
            brightestActive = std::max (brightestActive, (int) plain.image.getPixelAt (x, y).getGreen());
            brightestInactive = std::max (brightestInactive, (int) inactive.image.getPixelAt (x, y).getGreen());
        }
    EXPECT_NEAR (brightestActive, 0xf1, 6);
    EXPECT_NEAR (brightestInactive, 0x8f, 6);

    // A sub-menu arrow at the right, ending 14 from the edge.
    item.active = true;
    item.subMenu = true;
    const auto withArrow = drawItem (style, item);
    const auto arrow = changedArea (plain.image, withArrow.image, 24).toFloat() / magnification;
    EXPECT_FALSE (arrow.isEmpty());
    // The arrow's right end is expected at 246.
    EXPECT_NEAR (arrow.getRight(), 260.0f - 14.0f, 1.5f);
    EXPECT_GT (arrow.getX(), 200.0f);
}

TEST_F (WidgetLooks, PopupSeparatorIsOneLine)
{
    Item item;
    item.separator = true;
    item.highlighted = true;
    item.ticked = true;

    Canvas canvas (260, 13, magnification, ground);
    canvas.draw ([&] (juce::Graphics& g) {
        // Every flag that would add something to an ordinary item is set, along with a text, to
        // show that a separator ignores them all.
        style.drawPopupMenuItem (g, { 0, 0, 260, 13 }, true, true, true, true, false, "text", {}, nullptr, nullptr);
    });

    // At y + h/2 (integer halving: 6) from x + 16 to x + w - 16; nothing else.
    EXPECT_EQ (canvas.at (130.0f, 6.5f), juce::Colour (0xff304258));
    // The line fills y 6 to 7 and x 16 to 244. The points lie just inside or outside each end and
    // in the rows above and below it.
    EXPECT_EQ (canvas.at (16.2f, 6.5f), juce::Colour (0xff304258));
    EXPECT_EQ (canvas.at (15.8f, 6.5f), ground);
    EXPECT_EQ (canvas.at (244.2f, 6.5f), ground);
    EXPECT_EQ (canvas.at (130.0f, 5.5f), ground);
    EXPECT_EQ (canvas.at (130.0f, 7.5f), ground);
    EXPECT_EQ (canvas.at (15.0f, 6.5f), ground) << "no tick";
}

TEST_F (WidgetLooks, PopupBackgroundIsAWell)
{
    // White, unlike anything the background should paint, so a corner left uncovered would show.
    Canvas canvas (260, 120, magnification, juce::Colours::white);
    canvas.draw ([&] (juce::Graphics& g) { style.drawPopupMenuBackground (g, 260, 120); });

    // The canvas colour plays the part of the backdrop that has to fill the whole menu, corners
    // included, behind a well set in by 1 on each side (260 - 2 and 120 - 2).
    Canvas expected (260, 120, magnification, juce::Colour (0xff0b0f12));
    expected.draw ([] (juce::Graphics& g) { ui::materials::inset (g, { 1.0f, 1.0f, 258.0f, 118.0f }, juce::Colour (0xff20282d), 6.0f); });

    for (const auto p : { juce::Point<float> (0.2f, 60.0f), { 130.0f, 60.0f }, { 259.8f, 119.8f }, { 3.0f, 117.5f } })
        EXPECT_EQ (canvas.at (p), expected.at (p)) << p.toString();

    // Degenerate sizes draw without trouble.
    Canvas tiny (2, 2, magnification, juce::Colours::white);
    // Set in by 1 on each side, a 1 x 1 menu would have a well of -1 x -1, so just the backdrop
    // may appear.
    tiny.draw ([&] (juce::Graphics& g) { style.drawPopupMenuBackground (g, 1, 1); });
    EXPECT_EQ (tiny.at (0.5f, 0.5f), juce::Colour (0xff0b0f12));
}

//==============================================================================
TEST_F (WidgetLooks, LinearSliderTrackBarAndThumb)
{
    juce::Slider slider;
    slider.setBounds (0, 0, 287, 22);

    const float p = 100.0f;
    Canvas canvas (287, 22, magnification, ground);
    canvas.draw ([&] (juce::Graphics& g) {
        // The vertical style is passed on purpose to a wide, flat area: the checks below still
        // expect a horizontal track.
        style.drawLinearSlider (g, 10, 0, 267, 22, p, 10.0f, 277.0f, juce::Slider::LinearVertical, slider);
    });

    const float cy = 11.0f;
    EXPECT_TRUE (near (canvas.at (200.0f, cy), juce::Colour (0xff46565d), 1)) << "track";
    EXPECT_EQ (canvas.at (200.0f, cy - 2.0f), ground) << "3 high";
    // Left of the thumb the accent is laid over the track at 0.75; right of it, at x = 200, the
    // track stays bare.
    EXPECT_TRUE (near (canvas.at (50.0f, cy), juce::Colour (0xff46565d).interpolatedWith (accent, 0.75f), 2)) << "value bar";
    EXPECT_EQ (canvas.at (5.0f, cy), ground) << "starts at x";
    EXPECT_EQ (canvas.at (p, cy), accent) << "thumb";
    EXPECT_EQ (canvas.at (p + 4.5f, cy), accent);
    // Going outwards from the centre, the accent still holds at 4.5, the dark rim at 6, and at 7.5
    // nothing is left of the thumb.
    EXPECT_EQ (canvas.at (p + 6.0f, cy), juce::Colour (0xff17242d)) << "thumb rim";
    EXPECT_EQ (canvas.at (p, cy - 6.0f), juce::Colour (0xff17242d));
    EXPECT_EQ (canvas.at (p, cy - 7.5f), ground);
}

TEST_F (WidgetLooks, LinearSliderBarNeverNegative)
{
    juce::Slider slider;
    Canvas canvas (100, 22, magnification, ground);
    canvas.draw ([&] (juce::Graphics& g) {
        // The thumb stands at the very start of the track, 20, so the value bar has no length. A
        // bar with a negative width would spill out to the left, where x = 10 is checked.
        style.drawLinearSlider (g, 20, 0, 60, 22, 20.0f, 20.0f, 80.0f, juce::Slider::LinearHorizontal, slider);
    });

    EXPECT_EQ (canvas.at (10.0f, 11.0f), ground);
    EXPECT_TRUE (near (canvas.at (60.0f, 11.0f), juce::Colour (0xff46565d), 1));
}

TEST_F (WidgetLooks, CallOutBoxFillAndOutline)
{
    juce::Path outline;
    outline.addRoundedRectangle (10.0f, 10.0f, 80.0f, 40.0f, 6.0f);
    // A parent keeps the box off the desktop: no display is needed.
    juce::Component parent;
    parent.setBounds (0, 0, 400, 300);
    juce::Label content;
    content.setSize (50, 20);
    // The box attaches itself to parent and shows content without owning either, so both are
    // declared before it and outlive it.
    juce::CallOutBox box (content, { 100, 100, 10, 10 }, &parent);
    juce::Image cached;

    Canvas canvas (100, 60, magnification, juce::Colours::white);
    canvas.draw ([&] (juce::Graphics& g) { style.drawCallOutBoxBackground (box, g, outline, cached); });

    EXPECT_EQ (canvas.at (50.0f, 30.0f), juce::Colour (0xff171c1f));
    EXPECT_TRUE (near (canvas.at (50.0f, 10.1f), juce::Colour (0xff46565d), 2)) << describe (canvas.at (50.0f, 10.1f));
    // The path's top edge is at y = 10, and the outline along it must be too thin to reach 0.8
    // above.
    EXPECT_EQ (canvas.at (50.0f, 9.2f), juce::Colours::white);
}
