// The button kinds of ui::Style. Every editor button is a plain TextButton;
// its component properties choose the kind, tested in a fixed order (the
// first that applies decides): dice, manualLink, presetStep, rocker, then the
// inset-well button, whose foreground is an icon, or text with an optional
// chevron and selector layout.

#include "ui/Style.h"

#include "ui/Fonts.h"
#include "ui/Materials.h"
#include "ui/Resources.h"

#include <algorithm>

namespace ui
{
namespace
{
    // Matched against the button's title, not its visible text, so a button whose title differs by
    // a single character gets the ordinary look.
    const juce::String driveLinkTitle { "Build and Drive linked" };
    const juce::String bypassTitle { "Bypass" };

    // A property that was never set reads as a void var, which converts to false, so buttons need
    // to set only the flags they use.
    bool flag (const juce::Component& component, const char* property)
    {
        return static_cast<bool> (component.getProperties()[property]);
    }

    // Half a pixel in from each edge, so a one-pixel outline centred on this rectangle stays
    // within the component; the clamps keep a button of zero size from giving a negative width or
    // height.
    juce::Rectangle<float> inner (const juce::Component& component)
    {
        const auto w = (float) component.getWidth(), h = (float) component.getHeight();
        return { 0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f) };
    }

    // The randomize die, parsed on first use and kept for the plug-in's life.
    const juce::Drawable* die()
    {
        // The initialiser runs once, so a null result is kept too and a failed load is not tried
        // again.
        static const std::unique_ptr<juce::Drawable> drawable = []() -> std::unique_ptr<juce::Drawable> {
            const auto resource = resources::named ("randomizedie_svg");

            if (resource.isEmpty())
                return nullptr;

            return juce::Drawable::createFromImageData (resource.data, resource.size);
        }();

        return drawable.get();
    }

    // A line icon: the path data in a 24 x 24 view box, stroked in the colour.
    // Composed as text, so data that breaks the document gives no drawable.
    std::unique_ptr<juce::Drawable> makeIcon (const juce::String& pathData, juce::Colour colour)
    {
        // toDisplayString (false) leaves out the alpha and gives the six hex digits that follow
        // the #, so any transparency in the colour is lost here.
        const auto svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                         "<path fill=\"none\" stroke=\"#"
                       + colour.toDisplayString (false) + "\" stroke-width=\"1.6\""
                                                          " stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\""
                       + pathData + "\"/></svg>";

        if (auto xml = juce::parseXMLIfTagMatches (svg, "svg"))
            return juce::Drawable::createFromSVG (*xml);

        return nullptr;
    }
}

// JUCE paints this before drawButtonText, and both test the same properties. The colour passed in
// is ignored; faces and outlines come from the palette.
void Style::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                  bool highlighted, bool down)
{
    const auto& properties = button.getProperties();
    const bool focused = button.hasKeyboardFocus (true);
    const bool on = button.getToggleState();
    const auto r = inner (button);

    // The die is drawn whole in drawButtonText, so this kind has no face, hover or focus outline.
    if (flag (button, "dice"))
        return;

    if (flag (button, "manualLink"))
    {
        if (highlighted || focused)
        {
            g.setColour (palette::accent.withAlpha (0.5f));
            g.drawRoundedRectangle (r, 3.0f, 1.0f);
        }
        return;
    }

    // Tested by presence rather than as a flag because the value is a number that drawButtonText
    // reads as the arrow's direction.
    if (properties.contains ("presetStep"))
    {
        if (highlighted || focused)
        {
            g.setColour (palette::accent.withAlpha (0.08f));
            g.fillRoundedRectangle (r, 3.0f);
        }
        return;
    }

    if (flag (button, "rocker"))
    {
        // The radius of 11 is half the height, which makes the ends semicircles. The 16-wide knob
        // keeps a gap of 3 on either side: it starts at 3 when off, and at 25 when on, where 25 +
        // 16 = 41 of 44.
        const auto track = juce::Rectangle<float> (44.0f, 22.0f).withCentre (r.getCentre());
        g.setColour (palette::button::rockerTrack);
        g.fillRoundedRectangle (track, 11.0f);
        g.setColour (on ? palette::accent.withAlpha (0.7f) : palette::labelGrey.withAlpha (0.4f));
        g.drawRoundedRectangle (track, 11.0f, 0.7f);

        g.setColour (on ? palette::accent : palette::labelGrey);
        g.fillEllipse (track.getX() + (on ? 25.0f : 3.0f), track.getY() + 3.0f, 16.0f, 16.0f);
        return;
    }

    // The drive-link button shows its state through outline and icon only.
    const bool coloured = on && button.getTitle() != driveLinkTitle;
    // The switched-on face comes before the highlight, so a coloured button does not change its
    // face under the mouse.
    const auto face = coloured    ? palette::button::faceOn
                    : highlighted ? palette::button::faceHighlighted
                                  : palette::button::face;
    materials::inset (g, r, face, 3.0f);

    g.setColour (on ? palette::accent.withAlpha (0.7f) : palette::labelGrey.withAlpha (0.25f));
    g.drawRoundedRectangle (r, 3.0f, 0.7f);

    // Drawn last, so the full accent outline covers the thinner state outline.
    if (down || focused)
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (r, 3.0f, 1.2f);
    }
}

// Both arguments are ignored: the size does not follow the button's height.
juce::Font Style::getTextButtonFont (juce::TextButton&, int)
{
    return fonts::withKerning (controlFont (13.0f), 0.025f);
}

void Style::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& properties = button.getProperties();
    const auto bounds = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();

    if (properties.contains ("presetStep"))
    {
        // The sign turns the arrow: with 1 the tip lies 2 right of the centre and the ends 2 left
        // of it, and -1 mirrors that.
        const auto s = (float) static_cast<int> (properties["presetStep"]);
        const auto centre = bounds.getCentre();

        juce::Path arrow;
        arrow.startNewSubPath (centre.x - 2.0f * s, centre.y - 4.0f);
        arrow.lineTo (centre.x + 2.0f * s, centre.y);
        arrow.lineTo (centre.x - 2.0f * s, centre.y + 4.0f);
        g.setColour (palette::labelGrey);
        g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    if (flag (button, "manualLink") || flag (button, "rocker"))
        return;

    const auto colour = on ? palette::onText : palette::brightText;

    if (flag (button, "dice"))
    {
        if (auto* drawable = die())
            drawable->drawWithin (g, juce::Rectangle<float> (21.2f, 24.2f).withCentre (bounds.getCentre()),
                                  juce::RectanglePlacement::centred, 0.62f);
        return;
    }

    // An icon replaces the text altogether. Its colour is written into the SVG, so the drawable is
    // built anew at each paint.
    if (const auto icon = properties["icon"].toString(); icon.isNotEmpty())
    {
        const bool driveLink = button.getTitle() == driveLinkTitle;
        // Only the drive-link icon follows the toggle state; other icons keep one colour.
        const auto iconColour = driveLink ? (on ? palette::button::linkIconOn : palette::button::linkIconOff) : palette::onText;
        const float side = driveLink ? 19.7f : 22.0f;

        if (auto drawable = makeIcon (icon, iconColour))
            drawable->drawWithin (g, juce::Rectangle<float> (side, side).withCentre (bounds.getCentre()),
                                  juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    const bool selector = flag (button, "selector");
    auto textFont = getTextButtonFont (button, button.getHeight());

    // Later choices override earlier ones, so a selector's font wins over the bypass one.
    if (button.getTitle() == bypassTitle)
        textFont = fonts::withKerning (font (9.0f), 0.16f);

    if (selector)
        textFont = fonts::withKerning (controlFont (13.5f), 0.025f);

    g.setColour (colour);
    auto area = bounds;

    if (flag (button, "chevron"))
    {
        const float X = (float) button.getWidth() - 13.0f;
        const float Y = (float) button.getHeight() * 0.5f;

        juce::Path chevron;
        chevron.startNewSubPath (X - 3.0f, Y - 1.0f);
        chevron.lineTo (X, Y + 2.0f);
        chevron.lineTo (X + 3.0f, Y - 1.0f);
        g.strokePath (chevron, juce::PathStrokeType (1.2f));

        // The text ends where the chevron begins: at width 100 it spans 2 to 84, and the chevron
        // 84 to 90. The min stops the width going below zero on narrow buttons.
        area = { bounds.getX() + 2.0f, bounds.getY() + 1.0f,
                 bounds.getWidth() - std::min (bounds.getWidth(), 18.0f), bounds.getHeight() };
    }

    // Taken from the area the chevron left, 14 off each side: at width 100 with a chevron, the
    // text spans 16 to 70.
    if (selector)
        area = { area.getX() + 14.0f, area.getY(), std::max (0.0f, area.getWidth() - 28.0f), area.getHeight() };

    g.setFont (textFont);
    // The final true shortens text that does not fit with an ellipsis.
    g.drawText (button.getButtonText(), area,
                selector ? juce::Justification::centredLeft : juce::Justification::centred, true);
}
}
