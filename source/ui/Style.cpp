/*
 * Paints and measures menus, combo boxes, sliders and call-outs through overrides that JUCE calls
 * when a component needs them. The constructors load the two typefaces and fill the colour table;
 * the overrides then only read the typefaces, and take the state of a single control from its
 * component properties. Text fonts come from controlFont or font, so a missing typeface falls back
 * in steps. The rotary slider is the most involved: it layers cap, state tint, ticks, pointer and
 * focus ring, and the order of those layers matters.
 */
#include "ui/Style.h"

#include "ui/Fonts.h"
#include "ui/KnobKind.h"
#include "ui/Materials.h"
#include "ui/Resources.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
    // A name that is not found gives null data and size 0, which the constructor below takes as a
    // missing typeface.
    Style::FontData resourceFont (const char* name)
    {
        const auto resource = resources::named (name);
        return { resource.data, resource.size };
    }

    // Clamps the size but leaves the position alone. Callers subtract fixed margins, so a
    // component smaller than its margins would otherwise yield a negative size: a width of 30 less
    // 42 becomes 0, not -12.
    juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
    {
        return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
    }

    juce::Rectangle<int> nonNegative (int x, int y, int w, int h)
    {
        return { x, y, std::max (0, w), std::max (0, h) };
    }

    // The point at angle a (clockwise from 12 o'clock) and radius radius.
    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float a)
    {
        // The cosine is subtracted because y grows downwards: angle 0 lies straight above the
        // centre, and a quarter turn lies to its right.
        return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
    }

    void fillDisc (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    }

    void strokeCircle (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness)
    {
        g.drawEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f, thickness);
    }

    // Where the pointer stands (0...1): where the knob puts its value, unless
    // the Drive knob shows the drive actually applied.
    float drawnPosition (juce::Slider& slider, float proportional)
    {
        const auto& properties = slider.getProperties();
        double p = ui::pointerPosition (slider, proportional);

        // The applied drive is a percentage, so 50 puts the pointer at 0.5. Both properties must
        // be present; with driveVisual set but no appliedDrive yet, the pointer stays at the
        // slider's own value.
        if (static_cast<bool> (properties["driveVisual"]) && properties.contains ("appliedDrive"))
            p = static_cast<double> (properties["appliedDrive"]) / 100.0;

        return static_cast<float> (p);
    }
}

Style::Style()
    : Style (resourceFont ("ManropeMedium_ttf"), resourceFont ("FigtreeRegular_ttf"))
{
}

Style::Style (FontData manropeData, FontData figtreeData)
    : manrope (fonts::fromData (manropeData.data, manropeData.size)),
      figtree (fonts::fromData (figtreeData.data, figtreeData.size))
{
    // These serve JUCE's stock drawing and components that look colours up by id. The combo wells,
    // menu items and slider tracks drawn below read the palette directly, so changing an id here
    // does not change them.
    setColour (juce::Slider::textBoxTextColourId, palette::accent);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, palette::labelGrey);
    setColour (juce::ComboBox::backgroundColourId, palette::field::background);
    setColour (juce::ComboBox::outlineColourId, palette::field::outline);
    setColour (juce::ComboBox::textColourId, palette::brightText);
    setColour (juce::PopupMenu::backgroundColourId, palette::menu::background);
    setColour (juce::PopupMenu::textColourId, palette::brightText);
    setColour (juce::AlertWindow::backgroundColourId, palette::menu::background);
    setColour (juce::AlertWindow::textColourId, palette::brightText);
    setColour (juce::AlertWindow::outlineColourId, palette::dialog::outline);
    setColour (juce::TextEditor::backgroundColourId, palette::field::background);
    setColour (juce::TextEditor::textColourId, palette::brightText);
    setColour (juce::TextEditor::focusedOutlineColourId, palette::accent);
    setColour (juce::TooltipWindow::backgroundColourId, palette::menu::tooltip);
    setColour (juce::TooltipWindow::textColourId, palette::menu::background);
}

Style::~Style() = default;

juce::Font Style::font (float size) const
{
    // The 1.38 factor belongs to Manrope alone: font (14) gives Manrope at 19.32, but the default
    // face at 14.
    if (manrope != nullptr)
        return fonts::withTypeface (manrope, 1.38f * size);

    return fonts::defaultFace (size);
}

juce::Font Style::controlFont (float size) const
{
    // Without Figtree the size goes through font, so it picks up the Manrope factor as well.
    if (figtree != nullptr)
        return fonts::withTypeface (figtree, size);

    return font (size);
}

// Once Manrope is loaded, the name and style that f asks for are ignored; the base class decides
// only when it is missing.
juce::Typeface::Ptr Style::getTypefaceForFont (const juce::Font& f)
{
    if (manrope != nullptr)
        return manrope;

    return LookAndFeel_V4::getTypefaceForFont (f);
}

//==============================================================================
void Style::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The fill covers the whole menu and the face starts one pixel in, which leaves the fill
    // showing as a thin frame.
    g.fillAll (palette::menu::frame);
    materials::inset (g, nonNegative (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f),
                      palette::menu::face, 6.0f);
}

void Style::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                       int& idealWidth, int& idealHeight)
{
    const auto textWidth = static_cast<int> (controlFont (14.0f).getStringWidthFloat (text));
    // Short texts still get 196 + 64 = 260 pixels; a text 250 wide gets 314. drawPopupMenuItem
    // takes 54 of the 64 as side margins, so keep the two in step.
    idealWidth = std::max (textWidth, 196) + 64;
    idealHeight = isSeparator ? 13 : 32;
}

void Style::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                        const juce::String& sectionName)
{
    g.setColour (palette::accent.withAlpha (0.75f));
    g.setFont (fonts::withKerning (controlFont (9.5f), 0.13f));
    g.drawText (sectionName, nonNegative (area.getX() + 16, area.getY() + 2, area.getWidth() - 32, area.getHeight()),
                juce::Justification::centredLeft, true);
}

// Paints from back to front: highlight, tick dot, text, then the mark at the right edge. The icon
// and text colour arguments are ignored, so a menu item that sets them looks like the others.
void Style::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                               bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                               const juce::String& text, const juce::String& shortcutKeyText,
                               const juce::Drawable*, const juce::Colour*)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (palette::menu::separator);
        g.drawHorizontalLine (y + h / 2, (float) (x + 16), (float) (x + w - 16));
        return;
    }

    // An inactive item gets no highlight, so it does not look clickable under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (palette::menu::highlight);
        g.fillRoundedRectangle (nonNegative ((float) x + 7.0f, (float) y + 1.0f, (float) w - 14.0f, (float) h - 2.0f), 4.0f);
    }

    if (isTicked)
    {
        // The dot ends at x + 17, clear of the text at x + 27. That text offset is the same for
        // unticked items, which keeps the column aligned.
        g.setColour (palette::accent);
        g.fillEllipse ((float) x + 13.0f, (float) y + (float) h * 0.5f - 2.0f, 4.0f, 4.0f);
    }

    g.setColour (isActive ? palette::menu::text : palette::menu::inactiveText);
    g.setFont (fonts::withKerning (controlFont (14.0f), 0.025f));
    g.drawText (text, nonNegative (x + 27, y, w - 54, h), juce::Justification::centredLeft, true);

    if (hasSubMenu || shortcutKeyText.isNotEmpty())
    {
        g.setColour (palette::labelGrey);
        g.setFont (font (11.0f));
        // The submenu mark and the shortcut share this place; an item with both shows the mark.
        g.drawText (hasSubMenu ? juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xba")) : shortcutKeyText,
                    nonNegative (x + 14, y, w - 28, h), juce::Justification::centredRight, true);
    }
}

juce::Font Style::getPopupMenuFont()
{
    return controlFont (14.0f);
}

//==============================================================================
void Style::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                          int, int, int, int, juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    // The half-pixel inset keeps the 0.75-wide outline inside the component: on the left edge its
    // stroke covers 0.125 to 0.875.
    const auto r = nonNegative (0.5f, 0.5f, w - 1.0f, h - 1.0f);

    // The preset box's well is painted by the editor behind it.
    if (! static_cast<bool> (box.getProperties()["presetWell"]))
        materials::inset (g, r, palette::field::comboWell, 5.0f);

    // Passing true counts child components too. The text label lies over much of the box, and
    // without it the outline would vanish while the mouse is over the text.
    if (isButtonDown || box.isMouseOver (true) || box.hasKeyboardFocus (true))
    {
        g.setColour (palette::accent.withAlpha (0.4f));
        g.drawRoundedRectangle (r, 5.0f, 0.75f);
    }

    juce::Path arrow;
    arrow.startNewSubPath (w - 18.0f, h * 0.5f - 2.0f);
    arrow.lineTo (w - 14.0f, h * 0.5f + 2.0f);
    arrow.lineTo (w - 10.0f, h * 0.5f - 2.0f);
    g.setColour (palette::labelGrey);
    g.strokePath (arrow, juce::PathStrokeType (1.2f));
}

juce::Font Style::getComboBoxFont (juce::ComboBox&)
{
    return fonts::withKerning (controlFont (13.5f), 0.025f);
}

void Style::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text ends 28 pixels before the right edge and the arrow starts 18 before it. In a box
    // 200 wide, the text spans 14 to 172 and the arrow 182 to 190.
    label.setBounds (nonNegative (14, 1, box.getWidth() - 42, box.getHeight() - 2));
    label.setFont (fonts::withKerning (controlFont (13.5f), 0.03f));
}

// Uses the same bounds and font as positionComboBoxText, so the placeholder stands where a chosen
// item's text would; change both together.
void Style::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label&)
{
    g.setColour (palette::labelGrey);
    g.setFont (fonts::withKerning (controlFont (13.5f), 0.03f));
    g.drawText (box.getTextWhenNothingSelected(), nonNegative (14, 1, box.getWidth() - 42, box.getHeight() - 2),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void Style::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                              float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Always horizontal, whatever the slider style.
    const auto left = (float) x;
    const auto cy = (float) y + (float) height * 0.5f;

    g.setColour (palette::slider::track);
    g.fillRoundedRectangle (left, cy - 1.5f, (float) width, 3.0f, 1.5f);

    g.setColour (palette::accent.withAlpha (0.75f));
    // The filled part runs from the left end to the thumb; a position left of the track gives zero
    // width instead of a negative one.
    g.fillRoundedRectangle (left, cy - 1.5f, std::max (sliderPos - left, 0.0f), 3.0f, 1.5f);

    const juce::Point<float> thumb { sliderPos, cy };
    g.setColour (palette::slider::thumbRing);
    fillDisc (g, thumb, 7.0f);
    g.setColour (palette::accent);
    fillDisc (g, thumb, 5.0f);

    if (slider.hasKeyboardFocus (false))
    {
        g.setColour (palette::accent);
        // The ring covers radius 7.5 to 8.5, just outside the thumb's outer disc of 7.
        strokeCircle (g, thumb, 8.0f, 1.0f);
    }
}

// Ignores the area JUCE passes and works from the slider's full width on both axes, so the dial
// fills a square at the top of the component. The component therefore has to be at least as tall
// as it is wide for that square to fit.
void Style::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                              float sliderPosProportional, float start, float end, juce::Slider& slider)
{
    const auto kind = knobKindOf (slider);
    const auto& properties = slider.getProperties();
    const bool small = kind == KnobKind::standard;
    const bool rate = kind == KnobKind::rate;
    const bool pulseOff = static_cast<bool> (properties["pulseOff"]);
    const bool inactive = static_cast<bool> (properties["inactive"]);
    // Where both flags are set, pulseOff wins here, in the tint and in the pointer colours.
    const bool dimmed = inactive && ! pulseOff;

    const auto W = (float) slider.getWidth();
    // D is the side of the square the cap image is stretched to. A standard knob 76 wide gets 67,
    // a Rate knob its full width, and the others keep 7 pixels free at each side.
    const float D = small ? 67.0f * W / 76.0f : (rate ? W : W - 14.0f);
    const float f = small                                                ? 0.74f
                  : rate                                                 ? 0.8f
                  : kind == KnobKind::output                             ? 0.71875f
                  : (kind == KnobKind::build || kind == KnobKind::drive) ? 0.75f
                                                                         : 50.0f / 67.0f;
    // f is a share of D, so the tint, pointer and focus ring scale with the image: at D = 67 a
    // standard knob has r = 0.74 * 67 / 2, about 24.8.
    const float r = f * D * 0.5f;
    const juce::Point<float> c { W * 0.5f, W * 0.5f };

    // The cap is never rotated; the pointer shows the value.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // JUCE draws images with the context's current opacity, so it is set to full first.
    g.setOpacity (1.0f);
    g.drawImage (materials::dial (kind), { W * 0.5f - D * 0.5f, W * 0.5f - D * 0.5f, D, D },
                 juce::RectanglePlacement::stretchToFit);

    if (pulseOff)
    {
        g.setColour (palette::dial::pulseOffFill.withAlpha (0.16f));
        fillDisc (g, c, r);
        g.setColour (palette::pulseOffRed.withAlpha (0.7f));
        strokeCircle (g, c, r + 0.075f * D, 1.2f);
    }
    else if (inactive)
    {
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        fillDisc (g, c, r);
    }

    // The Rate material carries its own scale.
    if (! rate)
    {
        const float r0 = (small ? 0.465f : 0.435f) * D;
        const auto tickColour = pulseOff ? palette::pulseOffRed : palette::dial::tick;

        // 28 steps need 29 ticks, with both ends included. Each seventh is major, which marks 0,
        // 25, 50, 75 and 100 percent of the sweep.
        for (int i = 0; i <= 28; ++i)
        {
            const bool major = i % 7 == 0;
            const float a = start + (float) i * (end - start) / 28.0f;
            const float alpha = dimmed ? 0.22f : (major ? 0.72f : 0.46f);

            g.setColour (tickColour.withAlpha (alpha));
            g.drawLine ({ onCircle (c, r0 + 2.7f, a), onCircle (c, r0 + (major ? 8.0f : 5.3f), a) },
                        major ? 0.9f : 0.65f);
        }
    }

    // Maps the position to an angle just as the ticks do, so 0.25 points exactly at tick 7.
    const float a = start + drawnPosition (slider, sliderPosProportional) * (end - start);
    const juce::Line<float> pointer { onCircle (c, 0.34f * r, a), onCircle (c, 0.8f * r, a) };
    const float w = rate ? 3.4f : 2.2f;

    struct Pass
    {
        juce::Colour colour;
        float thickness;
    };

    // Wide faint lines come first and narrower, stronger ones go over them, which builds a glow
    // around the core of width w. With w = 2.2 the widths are 9.2, 6.0, 3.4, 2.2 and about 0.8; in
    // another order the wide passes would veil the core.
    const Pass normal[] = { { palette::dial::pointer.withAlpha (0.065f), w + 7.0f },
                            { palette::dial::pointerOuterGlow.withAlpha (0.16f), w + 3.8f },
                            { palette::dial::pointerInnerGlow.withAlpha (0.48f), w + 1.2f },
                            { palette::dial::pointer, w },
                            { palette::dial::pointerHighlight.withAlpha (0.42f), 0.36f * w } };
    // The dim and red sets leave out the highlight pass, so they have four entries.
    const Pass dim[] = { { palette::labelGrey.withAlpha (0.025f), w + 7.0f },
                         { palette::dial::pointerOuterGlow.withAlpha (0.04f), w + 3.8f },
                         { palette::dial::pointerInnerGlow.withAlpha (0.12f), w + 1.2f },
                         { palette::labelGrey.withAlpha (0.4f), w } };
    const Pass red[] = { { palette::pulseOffRed.withAlpha (0.065f), w + 7.0f },
                         { palette::dial::redOuterGlow.withAlpha (0.16f), w + 3.8f },
                         { palette::dial::redInnerGlow.withAlpha (0.48f), w + 1.2f },
                         { palette::pulseOffRed, w } };

    // Takes auto because the arrays differ in length and so in type; it draws them in array order.
    auto drawPasses = [&] (const auto& passes) {
        for (const auto& pass : passes)
        {
            g.setColour (pass.colour);
            g.drawLine (pointer, pass.thickness);
        }
    };

    if (pulseOff)
        drawPasses (red);
    else if (inactive)
        drawPasses (dim);
    else
        drawPasses (normal);

    // False leaves out children, so typing in the knob's value box does not light this ring.
    if (slider.hasKeyboardFocus (false))
    {
        g.setColour (palette::accent.withAlpha (0.6f));
        strokeCircle (g, c, r + 2.0f, 1.0f);
    }
}

juce::Label* Style::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    // The choice hangs on the slider's exact name: renaming that slider gives it the larger font.
    label->setFont (slider.getName() == "Stereo phase" ? font (12.0f) : font (14.0f));
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, palette::accent);
    return label;
}

void Style::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    // Filled before the stroke, which is centred on the path, so the fill cannot cover the
    // outline's inner half.
    g.setColour (palette::button::face);
    g.fillPath (path);
    g.setColour (palette::slider::track);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}
}
