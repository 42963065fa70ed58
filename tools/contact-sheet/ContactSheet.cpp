// thrennox-contact-sheet: renders every look of the editor's drawing layer
// (knob caps in each state, every button kind, wells, combo boxes, popup menu
// items, the linear slider and the chassis) offscreen into one PNG, so the
// look can be checked by eye without a host or a display.
//
// Usage: thrennox-contact-sheet [output.png] [scale]
//   scale magnifies everything (default 1; 2 shows the details of a high-DPI
//   screen). Keyboard focus cannot be shown offscreen: it needs a window.

#include "ui/Materials.h"
#include "ui/ScopedDefaultStyle.h"
#include "ui/Style.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

namespace
{
// In unscaled units, like every coordinate below. The content furthest right, the last knob and
// the chassis detail, ends at about 1690.
constexpr int sheetWidth = 1720;
const auto sheetGround = juce::Colour (0xff1a1f23);
const auto captionColour = ui::palette::versionGrey;
const auto headingColour = ui::palette::accent;

// SVG path data, passed to the buttons as their "icon" property. The unlinked version is the same
// path without the first stroke, the bar between the two halves.
const juce::String linkedIcon = "M9 15l6-6M8 16l-1 1a4 4 0 0 1-6-6l4-4a4 4 0 0 1 6 0M16 8l1-1a4 4 0 0 1 6 6l-4 4a4 4 0 0 1-6 0";
const juce::String unlinkedIcon = "M8 16l-1 1a4 4 0 0 1-6-6l4-4a4 4 0 0 1 6 0M16 8l1-1a4 4 0 0 1 6 6l-4 4a4 4 0 0 1-6 0";

// The drawing surface that the sections share: one large image and one graphics context on it. The
// context is scaled once in the constructor, so callers work in unscaled units whatever the
// magnification. The style is held by reference and must outlive the sheet.
class Sheet
{
public:
    // With a scale of 2, a sheet 4200 high becomes an image of 3440 x 8400 pixels.
    Sheet (ui::Style& s, int height, float scaleFactor)
        : style (s), scale (scaleFactor), image (juce::Image::ARGB, juce::roundToInt ((float) sheetWidth * scale), juce::roundToInt ((float) height * scale), true), g (image)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (sheetGround);
    }

    // Takes up the 26 units from y down to the rule. The sections move on by 36 or 40 afterwards
    // so that their content clears it.
    void heading (const juce::String& text, float y)
    {
        g.setColour (headingColour);
        g.setFont (style.font (13.0f).withExtraKerningFactor (0.12f));
        g.drawText (text.toUpperCase(), juce::Rectangle<float> (24.0f, y, 1600.0f, 24.0f), juce::Justification::centredLeft, false);
        g.setColour (headingColour.withAlpha (0.25f));
        g.drawHorizontalLine ((int) y + 26, 24.0f, (float) sheetWidth - 24.0f);
    }

    // The text is centred at the top of the area and may wrap to a second line, so a long caption
    // needs an area high enough for two.
    void caption (const juce::String& text, juce::Rectangle<float> area)
    {
        g.setColour (captionColour);
        g.setFont (style.font (8.5f));
        g.drawFittedText (text, area.toNearestInt(), juce::Justification::centredTop, 2);
    }

    // Paints with the origin moved to (x, y), clipped to the w x h area
    // there plus a margin for shadows (some operations fill their whole
    // clip region).
    void at (float x, float y, float w, float h, const std::function<void (juce::Graphics&)>& paint)
    {
        // Undoes the translation and the clip on return, so a paint callback may change both
        // freely without disturbing what is drawn next.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation (x, y));
        // Comes after the translation, because the clip is given relative to the new origin. An
        // area of 110 x 40 is clipped to x -4 to 114 and y -4 to 44.
        g.reduceClipRegion (juce::Rectangle<float> (-4.0f, -4.0f, w + 8.0f, h + 8.0f).getSmallestIntegerContainer());
        paint (g);
    }

    // Paints the component together with its children, without a window. It must have its final
    // size by now, since the clip is taken from it.
    void component (juce::Component& c, float x, float y)
    {
        at (x, y, (float) c.getWidth(), (float) c.getHeight(),
            [&c] (juce::Graphics& context) { c.paintEntireComponent (context, false); });
    }

    ui::Style& style;
    float scale;
    juce::Image image;
    // Has to stay below image: members are built in the order of declaration, and the context is
    // created on the image.
    juce::Graphics g;
};

//==========================================================================
struct KnobSpec
{
    const char* name;
    int width, height;
    // Given to the slider as its range, step and starting value; an interval of 0 means no steps.
    double minimum, maximum, interval, value;
};

// The names become the sliders' names too. Rate is the only stepped knob, with whole numbers from
// 0 to 7, and Output the only one whose range does not start at 0.
constexpr KnobSpec knobs[] = { { "Rate", 204, 234, 0.0, 7.0, 1.0, 5.0 },
                               { "Attack", 124, 185, 0.0, 100.0, 0.0, 20.0 },
                               { "Release", 124, 185, 0.0, 100.0, 0.0, 40.0 },
                               { "Length", 124, 185, 0.0, 100.0, 0.0, 65.0 },
                               { "Depth", 124, 185, 0.0, 100.0, 0.0, 100.0 },
                               { "Build", 117, 145, 0.0, 100.0, 0.0, 75.0 },
                               { "Drive", 117, 145, 0.0, 100.0, 0.0, 35.0 },
                               { "Output", 111, 129, -24.0, 6.0, 0.0, 0.0 } };

struct KnobState
{
    const char* title;
    // Runs after the ordinary set-up of a slider, so it contains only what sets this state apart
    // from "at rest".
    std::function<void (juce::Slider&, const KnobSpec&)> apply;
};

// Draws one row per state and one column per knob, starting at top, and returns the y just below
// the last row. The other sections follow the same pattern, which lets main() stack them.
float drawKnobs (Sheet& sheet, float top)
{
    sheet.heading ("Knob caps: eight knobs, at rest and in each drawing state", top);
    top += 36.0f;

    // clang-format off
    const KnobState states[] = {
        { "at rest", [] (juce::Slider&, const KnobSpec&) {} },
        { "pulseOff (value 0, also inactive)", [] (juce::Slider& s, const KnobSpec& k)
          {
              // The minimum is 0 for every knob but Output, where it is -24.
              s.setValue (k.minimum, juce::dontSendNotification);
              s.getProperties().set ("pulseOff", true);
              s.getProperties().set ("inactive", true);
          } },
        { "inactive", [] (juce::Slider& s, const KnobSpec&) { s.getProperties().set ("inactive", true); } },
        { "hzMode (2.00 Hz of 0.01 ... 40, skewed)", [] (juce::Slider& s, const KnobSpec& k)
          {
              s.getProperties().set ("hzMode", true);
              // All eight knobs get the hzMode property, but only Rate also gets a frequency
              // range.
              if (juce::String (k.name) == "Rate")
              {
                  // The skew of 0.3 stretches the low end: 2 Hz lies at (1.99 / 39.99) ^ 0.3,
                  // about 0.41 of the way round, where a linear scale would put it at 0.05.
                  s.setNormalisableRange ({ 0.01, 40.0, 0.0, 0.3 });
                  s.setValue (2.0, juce::dontSendNotification);
              }
          } },
        { "driveVisual, appliedDrive 40 (value 80)", [] (juce::Slider& s, const KnobSpec& k)
          {
              s.getProperties().set ("driveVisual", true);
              s.getProperties().set ("appliedDrive", 40.0);
              // 80 percent of each knob's own range: 80 for Drive and -24 + 0.8 * 30 = 0 for
              // Output. Rate's 5.6 snaps to 6 because of its interval. The applied drive of 40 is
              // kept apart from the value so that the two can be told apart in the picture.
              s.setValue (k.minimum + 0.8 * (k.maximum - k.minimum), juce::dontSendNotification);
          } },
    };
    // clang-format on

    const float columnWidth = 210.0f;
    // The tallest knob, 234, starts 38 below the row's top and ends at 272, just inside the row.
    const float rowHeight = 278.0f;

    for (size_t row = 0; row < std::size (states); ++row)
    {
        const float y = top + (float) row * rowHeight;
        sheet.g.setColour (headingColour.withAlpha (0.8f));
        sheet.g.setFont (sheet.style.font (9.5f));
        sheet.g.drawText (states[row].title, juce::Rectangle<float> (24.0f, y, 600.0f, 16.0f),
                          juce::Justification::centredLeft, false);

        for (size_t column = 0; column < std::size (knobs); ++column)
        {
            const auto& k = knobs[column];
            // A new slider for each cell, so that properties and ranges set by one state do not
            // leak into the next.
            juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
            slider.setLookAndFeel (&sheet.style);
            slider.setName (k.name);
            // From 225 to 495 degrees clockwise from the top: a sweep of 270 degrees with the
            // middle of the range pointing straight up.
            slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f,
                                        juce::MathConstants<float>::pi * 2.75f, true);
            // Must come before the value. A new slider runs from 0 to 10 and would cut a value
            // such as 65 down to 10.
            slider.setRange (k.minimum, k.maximum, k.interval);
            slider.setValue (k.value, juce::dontSendNotification);
            slider.setSize (k.width, k.height);
            states[row].apply (slider, k);

            const float x = 60.0f + (float) column * columnWidth;
            // Centres the knob in its column: Rate, 204 wide in a column of 210, gets 3 on each
            // side.
            sheet.component (slider, x + (columnWidth - (float) k.width) / 2.0f, y + 38.0f);
            // Reads the value back from the slider, so it shows what the state made of it and not
            // the number in the table.
            sheet.caption (juce::String (k.name) + "  " + juce::String (slider.getValue(), 2),
                           { x, y + 20.0f, columnWidth, 16.0f });
            // Detaches the style before the slider is destroyed, as JUCE expects of a
            // look-and-feel set by hand.
            slider.setLookAndFeel (nullptr);
        }
    }

    return top + (float) std::size (states) * rowHeight;
}

//==========================================================================
struct ButtonSpec
{
    // Only the caption at the left of the row. The text, title and properties below go to the
    // button itself.
    const char* kind;
    int width, height;
    const char* text;
    const char* title;
    // Copied one by one into the component's properties, where the drawing code can look them up
    // by name.
    std::vector<std::pair<const char*, juce::var>> properties;
};

float drawButtons (Sheet& sheet, float top)
{
    sheet.heading ("Button kinds: off, hover, down, on, on + hover, on + down (keyboard focus needs a window)", top);
    top += 36.0f;

    // Some rows differ in one respect only, to show what it changes: the two drive-link rows share
    // a title and differ in the icon, and "other icon button" has the linked icon under another
    // title.
    const ButtonSpec buttons[] = {
        { "plain", 85, 37, "Pulse", "Pulse stereo mode", {} },
        { "segment", 70, 24, "Sync", "Sync rate mode", {} },
        { "selector + chevron", 157, 37, "Low Pass", "Filter selector", { { "selector", true }, { "chevron", true } } },
        { "selector, long text", 145, 37, "A character name far too long", "Character selector", { { "selector", true }, { "chevron", true } } },
        { "chevron", 144, 37, "Straight", "Timing modifier", { { "chevron", true } } },
        { "Bypass title", 101, 30, "BYPASS", "Bypass", {} },
        { "rocker (Build)", 44, 24, "OFF", "Build enabled", { { "rocker", true } } },
        { "rocker (Snap)", 50, 24, "Snap", "Snap rate changes", { { "rocker", true } } },
        { "drive link, linked icon", 48, 30, "", "Build and Drive linked", { { "icon", linkedIcon } } },
        { "drive link, unlinked icon", 48, 30, "", "Build and Drive linked", { { "icon", unlinkedIcon } } },
        { "other icon button", 48, 30, "", "Other", { { "icon", linkedIcon } } },
        { "bad icon (draws nothing)", 48, 30, "text", "Other", { { "icon", "M9 15\"l6-6" } } },
        { "dice", 39, 34, "", "Randomize", { { "dice", true } } },
        { "manualLink", 128, 33, "Open manual", "Open manual", { { "manualLink", true } } },
        { "presetStep -1", 34, 43, "", "Previous preset", { { "presetStep", -1 } } },
        { "presetStep +1", 34, 43, "", "Next preset", { { "presetStep", 1 } } },
    };

    // clang-format off
    struct State { bool on, highlighted, down; };
    // Off and then on, each at rest, hovered and held down. The down states leave the hover flag
    // off, so the effect of pressing is seen by itself.
    const State states[] = { { false, false, false }, { false, true, false }, { false, false, true },
                             { true, false, false }, { true, true, false }, { true, false, true } };
    // clang-format on

    const float rowHeight = 52.0f;
    // Six columns from x = 220 end at 1420, inside the sheet. The row height of 52 leaves room
    // around the tallest button, 43.
    const float columnWidth = 200.0f;

    for (size_t row = 0; row < std::size (buttons); ++row)
    {
        const auto& spec = buttons[row];
        const float y = top + (float) row * rowHeight;
        sheet.caption (spec.kind, { 24.0f, y + 14.0f, 180.0f, 24.0f });

        for (size_t column = 0; column < std::size (states); ++column)
        {
            juce::TextButton button (spec.text);
            button.setTitle (spec.title);
            button.setSize (spec.width, spec.height);
            button.setToggleState (states[column].on, juce::dontSendNotification);

            for (const auto& [name, value] : spec.properties)
                button.getProperties().set (name, value);

            const float x = 220.0f + (float) column * columnWidth + (columnWidth - (float) spec.width) / 2.0f;
            // The style is called directly and not through the button's own painting: hover and
            // down are plain arguments here, while an offscreen button would report neither.
            sheet.at (x, y + (rowHeight - (float) spec.height) / 2.0f, (float) spec.width, (float) spec.height, [&] (juce::Graphics& g) {
                sheet.style.drawButtonBackground (g, button, {}, states[column].highlighted, states[column].down);
                sheet.style.drawButtonText (g, button, states[column].highlighted, states[column].down);
            });
        }
    }

    return top + (float) std::size (buttons) * rowHeight;
}

//==========================================================================
float drawWellsAndWidgets (Sheet& sheet, float top)
{
    sheet.heading ("Wells, combo boxes, popup menu, linear slider", top);
    top += 40.0f;

    // Wells: radius and face colour.
    namespace palette = ui::palette;
    // clang-format off
    struct Well { float radius; juce::Colour face; const char* text; };
    // One step of 140 each, so the seven wells reach from x = 60 to 1010. Some share a radius and
    // differ in the face colour, to compare the two effects.
    const Well wells[] = { { 0.0f, palette::button::face, "r 0" }, { 0.6f, palette::button::face, "r 0.6" },
                           { 3.0f, palette::button::face, "r 3 button" }, { 3.0f, palette::button::faceOn, "r 3 on-face" },
                           { 5.0f, palette::field::comboWell, "r 5 combo" }, { 6.0f, palette::menu::face, "r 6 menu" },
                           { 6.0f, palette::field::presetWell, "r 6 preset well" } };
    // clang-format on

    for (size_t i = 0; i < std::size (wells); ++i)
    {
        const float x = 60.0f + (float) i * 140.0f;
        sheet.at (x, top, 110.0f, 40.0f, [&] (juce::Graphics& g) {
            ui::materials::inset (g, { 0.0f, 0.0f, 110.0f, 40.0f }, wells[i].face, wells[i].radius);
        });
        sheet.caption (wells[i].text, { x, top + 46.0f, 110.0f, 16.0f });
    }

    top += 80.0f;

    // Combo boxes, painted whole (the box, then its label).
    // clang-format off
    struct Combo { const char* caption; bool presetWell; bool selected; };
    const Combo combos[] = { { "combo box", false, true }, { "nothing selected", false, false },
                             { "presetWell over the editor's well", true, true } };
    // clang-format on

    for (size_t i = 0; i < std::size (combos); ++i)
    {
        const float x = 60.0f + (float) i * 300.0f;
        juce::ComboBox box;
        box.setLookAndFeel (&sheet.style);
        box.addItem ("Frantic Pulse", 1);
        box.addItem ("Wide Movement", 2);
        // Shown only by the box without a selection; the other two display the item with id 1.
        box.setTextWhenNothingSelected ("Default");
        box.getProperties().set ("presetWell", combos[i].presetWell);
        box.setSize (245, 43);
        if (combos[i].selected)
            box.setSelectedId (1, juce::dontSendNotification);

        // Painted before the box, which draws no fill of its own when presetWell is set. The well
        // is wider than the box, 313 against 245.
        if (combos[i].presetWell)
            sheet.at (x, top, 313.0f, 43.0f, [] (juce::Graphics& g) {
                ui::materials::inset (g, { 0.0f, 0.0f, 313.0f, 43.0f }, ui::palette::field::presetWell, 6.0f);
            });

        sheet.component (box, x, top);
        sheet.caption (combos[i].caption, { x, top + 48.0f, 245.0f, 16.0f });
        box.setLookAndFeel (nullptr);
    }

    // The same box as drawn while held down (hover and focus outline alike).
    {
        // The fourth column, moved 80 to the right: the well behind the third box starts at 660
        // and ends at 973, beyond the column's regular start of 960.
        const float x = 60.0f + 3.0f * 300.0f + 80.0f;
        juce::ComboBox box;
        box.getProperties().set ("presetWell", false);
        box.setSize (245, 43);
        // The down state is an argument, so the style is called directly. The box's label is not
        // painted, and so the picture has no text.
        sheet.at (x, top, 245.0f, 43.0f, [&] (juce::Graphics& g) { sheet.style.drawComboBox (g, 245, 43, true, 0, 0, 245, 43, box); });
        sheet.caption ("held down", { x, top + 48.0f, 245.0f, 16.0f });
    }

    top += 84.0f;

    // A popup menu: background and items as the framework lays them out.
    struct Item
    {
        const char* text;
        bool separator, active, highlighted, ticked, subMenu;
        const char* shortcut;
    };
    // One item for each thing the style draws differently. "Disabled item" is highlighted as well,
    // to show that an inactive item gets no highlight.
    const Item items[] = { { "Straight", false, true, false, true, false, "" },
                           { "Dotted", false, true, true, false, false, "" },
                           { "Triplet", false, true, false, false, false, "" },
                           { "", true, true, false, false, false, "" },
                           { "Run while stopped", false, true, false, true, false, "" },
                           { "Disabled item", false, false, true, false, false, "" },
                           { "Sub-menu", false, true, false, false, true, "" },
                           { "With shortcut", false, true, false, false, false, "Ctrl+R" } };

    // A first pass finds the menu's size: as wide as its widest item and as high as all of them
    // together. With the usual 32 per item and 13 for the separator that is 7 * 32 + 13 = 237.
    int menuWidth = 0, menuHeight = 0;
    for (const auto& item : items)
    {
        int w = 0, h = 0;
        sheet.style.getIdealPopupMenuItemSize (item.text, item.separator, 24, w, h);
        menuWidth = std::max (menuWidth, w);
        menuHeight += h;
    }

    const int border = 4;
    const int headerHeight = 24;
    const auto menuArea = juce::Rectangle<int> (menuWidth + 2 * border, menuHeight + headerHeight + 2 * border).toFloat();
    sheet.at (60.0f, top, menuArea.getWidth(), menuArea.getHeight(), [&] (juce::Graphics& g) {
        // at() leaves a margin of 4 around the area, and the menu background may fill its whole
        // clip. Cutting the clip to the menu itself keeps the backdrop from spilling into that
        // margin.
        g.reduceClipRegion (menuArea.toNearestInt());
        sheet.style.drawPopupMenuBackground (g, menuWidth + 2 * border, menuHeight + headerHeight + 2 * border);
        int y = border;
        sheet.style.drawPopupMenuSectionHeader (g, { border, y, menuWidth, headerHeight }, "Timing");
        // From here on y is the top of the next thing to draw, counted from the menu's upper edge.
        y += headerHeight;

        for (const auto& item : items)
        {
            int w = 0, h = 0;
            // Asks for the height again with the same arguments as the first pass, so the items
            // add up exactly to menuHeight. Only h is used; every item is drawn at the common
            // width.
            sheet.style.getIdealPopupMenuItemSize (item.text, item.separator, 24, w, h);
            sheet.style.drawPopupMenuItem (g, { border, y, menuWidth, h }, item.separator, item.active,
                                           item.highlighted, item.ticked, item.subMenu, item.text,
                                           item.shortcut, nullptr, nullptr);
            y += h;
        }
    });
    sheet.caption ("popup menu " + juce::String (menuWidth) + " wide: header, ticked, highlighted, separator, disabled+highlighted, sub-menu, shortcut",
                   { 60.0f, top + (float) (menuHeight + headerHeight + 2 * border) + 6.0f, 420.0f, 30.0f });

    // Linear sliders at several values (the phase slider is 287 x 22).
    for (int i = 0; i < 4; ++i)
    {
        // 0, 60, 120 and 180, so both ends of the range are covered.
        const double value = i * 60.0;
        const float x = 560.0f, y = top + (float) i * 46.0f;
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&sheet.style);
        slider.setName ("Stereo phase");
        slider.setRange (0.0, 180.0);
        slider.setValue (value, juce::dontSendNotification);
        slider.setSize (287, 22);
        sheet.component (slider, x, y);
        // The degree sign is spelled out as its two UTF-8 bytes and wrapped in CharPointer_UTF8,
        // because juce::String expects plain ASCII from an ordinary char pointer.
        sheet.caption (juce::String (value, 0) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")), { x + 300.0f, y + 4.0f, 60.0f, 16.0f });
        slider.setLookAndFeel (nullptr);
    }

    // A call-out box background.
    sheet.at (1000.0f, top, 240.0f, 150.0f, [&] (juce::Graphics& g) {
        juce::Path outline;
        // The bubble's body lies 20 below the top of the area, and its arrow points up to the tip
        // at (120, 2), in the middle.
        outline.addBubble ({ 10.0f, 20.0f, 220.0f, 120.0f }, { 0.0f, 0.0f, 240.0f, 150.0f }, { 120.0f, 2.0f }, 6.0f, 18.0f);
        // Gives the box a parent component so that it does not open a desktop window. Parent and
        // content are declared before the box because it refers to both until it is destroyed.
        juce::Component parent;
        parent.setSize (400, 300);
        juce::Label content;
        content.setSize (50, 20);
        juce::CallOutBox box (content, { 100, 100, 10, 10 }, &parent);
        juce::Image cache;
        sheet.style.drawCallOutBoxBackground (box, g, outline, cache);
    });
    sheet.caption ("call-out box", { 1000.0f, top + 156.0f, 240.0f, 16.0f });

    // The menu with its caption normally sets the height. 200 is the least, because the sliders
    // and the call-out box beside it reach down to about 172.
    return top + (float) std::max (menuHeight + headerHeight + 2 * border + 40, 200);
}

float drawChassis (Sheet& sheet, float top)
{
    sheet.heading ("Chassis (1200 x 750 canvas at 0.8, as in a 960-wide window) and at 1:1 (right: detail)", top);
    top += 40.0f;

    sheet.at (24.0f, top, 960.0f, 600.0f, [] (juce::Graphics& g) {
        // Limits the chassis to its exact area, 1200 * 0.8 = 960 by 750 * 0.8 = 600. This is done
        // before scaling, so the numbers are still in sheet units.
        g.reduceClipRegion (0, 0, 960, 600);
        g.addTransform (juce::AffineTransform::scale (0.8f));
        ui::materials::chassis (g, { 0.0f, 0.0f, 1200.0f, 750.0f });
        // Given in canvas coordinates like the chassis, and drawn after it so that the well lies
        // on top.
        ui::materials::inset (g, { 419.0f, 28.0f, 313.0f, 43.0f }, ui::palette::field::presetWell, 6.0f);
    });

    // 1:1 detail around the display window's lower-left corner.
    sheet.at (1000.0f, top, 690.0f, 600.0f, [] (juce::Graphics& g) {
        g.reduceClipRegion (0, 0, 690, 600);
        // Shifts the canvas so that its point (10, 250) falls on the upper-left corner of the
        // area. The detail shows x from 10 to 700, and the chassis ends 500 down.
        g.setOrigin ({ -10, -250 });
        ui::materials::chassis (g, { 0.0f, 0.0f, 1200.0f, 750.0f });
    });

    return top + 620.0f;
}
}

int main (int argc, char** argv)
{
    // Starts JUCE's GUI side, and has to live longer than every component, font and image below,
    // so it comes first.
    juce::ScopedJuceInitialiser_GUI framework;

    // A relative name is taken from the current directory; an absolute path is used as it is.
    const juce::File output = juce::File::getCurrentWorkingDirectory()
                                  .getChildFile (argc > 1 ? juce::String (argv[1]) : juce::String ("contact-sheet.png"));
    // Text that is not a number reads as 0 and is raised to 0.25, so a mistyped scale gives a
    // small sheet and no error.
    const float scale = argc > 2 ? juce::jlimit (0.25f, 4.0f, juce::String (argv[2]).getFloatValue()) : 1.0f;

    ui::Style style;
    // Lets fonts that name no typeface resolve through the style too. It is declared after the
    // style, so it is removed before the style goes.
    ui::ScopedDefaultStyle defaultStyle (style);

    // Drawn on a generous sheet, then cut to what was used.
    juce::Image sheetImage;
    {
        // With the usual menu sizes the sections end at about 3571. Anything drawn below 4200
        // would be lost, so the number has to grow with new sections.
        Sheet sheet (style, 4200, scale);
        float y = 20.0f;
        y = drawKnobs (sheet, y) + 16.0f;
        y = drawButtons (sheet, y) + 24.0f;
        y = drawWellsAndWidgets (sheet, y) + 24.0f;
        y = drawChassis (sheet, y) + 20.0f;
        // y is in sheet units and the image in pixels, hence the scale. A clipped image still
        // refers to the full one; the copy lets the large sheet be freed at the end of this block.
        sheetImage = sheet.image.getClippedImage ({ 0, 0, sheet.image.getWidth(), juce::roundToInt (y * scale) }).createCopy();
    }

    // FileOutputStream continues at the end of an existing file, so without this a second run
    // would append its picture to the old one.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    // The order matters: nothing is written to a stream that did not open. Either failure ends
    // with exit code 1, so a calling script can notice it.
    if (! stream.openedOk() || ! png.writeImageToStream (sheetImage, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << output.getFullPathName() << " (" << sheetImage.getWidth() << " x " << sheetImage.getHeight() << ")\n";
    return 0;
}
