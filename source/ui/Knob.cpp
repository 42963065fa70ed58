/*
 * Builds a rotary control around one parameter and keeps its texts, layout and dimming consistent.
 * The constructor derives the kind from the display name, and resized() and paint() go by it
 * afterwards. The Drive texts read the processor's current parameters whenever they run, so the
 * processor must outlive the knob, and the box needs updateText() when Build or the link changes.
 * bindRate() later swaps the attachment together with the texts that belong to it.
 */
#include "ui/Knob.h"

#include "Processor.h"
#include "ui/Style.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
    // The position in this list is the value of the dial, so the order matters and rateCount has
    // to match the length.
    const char* const rateNames[] = { "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32" };
    constexpr int rateCount = 8;
    constexpr double syncDefault = 5.0; // "1/8"
    constexpr double hzDefault = 2.0;

    constexpr int captionHeight = 17;
    constexpr int valueBoxHeight = 22;

    // The drive Build actually applies when the link is on: Build ramps the
    // knob's setting quadratically from zero.
    double linkedDriveFactor (const pulse::Parameters& p)
    {
        // Build 30 gives 0.09, so a Drive of 50 reads 4.5. Editor::timerCallback works out the
        // same product for the dial drawing, so the two must change together.
        return p.driveLink ? p.buildPct * p.buildPct * 0.0001 : 1.0;
    }

    // One decimal; trailing zeros and a bare point dropped (100.0 -> 100),
    // except for a non-zero dB value, which keeps its decimal (-3.0, 6.0).
    juce::String oneDecimal (double v, bool decibels)
    {
        juce::String text (v, 1);

        // A value that rounds to zero shows as zero, never as "-0".
        if (text == "-0.0")
            text = "0.0";

        // Exact zero goes on to be trimmed to "0", while -0.04 dB comes out here as "0.0".
        if (decibels && std::abs (v) > 0.0001)
            return text;

        // The point stops this loop, which is why it has to go last: 100.0 becomes "100." and then
        // "100". Dropping the point first would let the zeros of 100 be eaten as well.
        while (text.endsWithChar ('0'))
            text = text.dropLastCharacters (1);

        while (text.endsWithChar ('.'))
            text = text.dropLastCharacters (1);

        return text;
    }

    juce::String rateName (double v)
    {
        // Rounds to the nearest step and clamps: 5.4 shows "1/8" and 9 shows "1/32".
        return rateNames[std::clamp (juce::roundToInt (v), 0, rateCount - 1)];
    }

    // Ignores case and outer spaces, so " 2 BARS " gives 1. Text that matches no name, including
    // empty text, gives the default step.
    double rateIndexOf (const juce::String& typed)
    {
        const auto text = typed.trim();

        for (int i = 0; i < rateCount; ++i)
            if (text.equalsIgnoreCase (rateNames[i]))
                return (double) i;

        return syncDefault;
    }

    void setLabelColours (juce::Component& parent, juce::Colour colour)
    {
        for (auto* child : parent.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                l->setColour (juce::Label::textColourId, colour);
    }
}

Knob::Knob (Processor& processor, Style& style, const char* parameterId, const char* name,
            const char* unit, double defaultValue, const char* tooltip)
{
    const juce::String displayName (name);
    const juce::String id (parameterId);
    const juce::String unitText (unit);

    kind = knobKindNamed (displayName);
    setKnobKind (slider, kind);

    label.setText (displayName.toUpperCase(), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (style.font (10.5f).withExtraKerningFactor (0.16f));
    addAndMakeVisible (label); // before the slider, which lies above it

    // Recognised by parameter id, unlike the kind, which follows the display name.
    const bool isDrive = id == ids::drivePct;
    slider.getProperties().set ("driveVisual", isDrive);

    slider.setName (displayName);
    slider.setTitle (displayName);
    slider.setDescription (tooltip);
    slider.setTooltip (tooltip);

    // A 270 degree sweep, clockwise from the lower left to the lower right.
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // Angles are in radians clockwise from the top, here 225 and 495 degrees. The final true stops
    // the dial at its ends instead of letting it wrap round.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f,
                                juce::MathConstants<float>::pi * 2.75f, true);
    // The box's width and position are only provisional; resized() sets the final ones.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 84, valueBoxHeight);
    slider.setTextValueSuffix (" " + unitText);
    slider.setDoubleClickReturnValue (true, defaultValue);

    // The full range takes a drag of 180 pixels. Velocity mode is off, but holding Shift switches
    // to it.
    slider.setMouseDragSensitivity (180);
    slider.setVelocityBasedMode (false);
    slider.setVelocityModeParameters (0.35, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    slider.setWantsKeyboardFocus (true);
    slider.setScrollWheelEnabled (false);
    slider.setNumDecimalPlacesToDisplay (1);

    addAndMakeVisible (slider);
    // The attachment installs text functions of its own when it is made, so the knob's have to be
    // set after it or they would be overwritten.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameterTree, id, slider);

    const bool decibels = unitText == "dB";
    slider.textFromValueFunction = [&processor, isDrive, decibels] (double v) {
        // The Drive box shows what is applied, while the dial stands at the setting.
        if (isDrive)
            v *= linkedDriveFactor (processor.parameters());

        return oneDecimal (v, decibels);
    };
    // The attachment has already filled the box using its own text function.
    slider.updateText();

    if (isDrive)
    {
        // Typing the applied amount sets the knob to the setting that gives it
        // at the present Build amount.
        slider.valueFromTextFunction = [&processor] (const juce::String& text) {
            const double typed = text.getDoubleValue();
            const double factor = linkedDriveFactor (processor.parameters());
            // The inverse of the displayed product. At Build 50 the factor is 0.25, so typing 10
            // sets the knob to 40; typing 30 would need 120 and is held at 100, which then reads
            // 25. With Build at 0 nothing can be divided, so the typed number becomes the setting
            // itself.
            const double value = factor > 0.000001 ? typed / factor : typed;
            return std::clamp (value, 0.0, 100.0);
        };
    }
}

Knob::~Knob()
{
    attachment.reset(); // unbind before the slider goes
}

void Knob::bindRate (Processor& processor, bool hzMode)
{
    // The old binding goes first, so nothing writes the other mode's
    // parameter while the slider's range changes.
    attachment.reset();
    // Making the attachment replaces the slider's range, text functions and double-click value, so
    // the mode's own settings below must follow it.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameterTree, hzMode ? ids::rateHz : ids::rateDial, slider);

    label.setText ("RATE", juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, hzMode ? hzDefault : syncDefault);
    slider.setTextValueSuffix (hzMode ? " Hz" : "");

    if (hzMode)
    {
        slider.textFromValueFunction = [] (double v) { return juce::String (v, 2); };
        slider.valueFromTextFunction = [] (const juce::String& text) { return text.getDoubleValue(); };
    }
    else
    {
        slider.textFromValueFunction = [] (double v) { return rateName (v); };
        slider.valueFromTextFunction = [] (const juce::String& text) { return rateIndexOf (text); };
    }

    // The editor compares this property with the rate mode to decide whether to rebind, so it must
    // be updated on every switch.
    slider.getProperties().set ("hzMode", hzMode);
    slider.updateText();
    slider.setTooltip ("Click Rate to switch Sync / Hz. Drag to set rate; double-click resets. "
                       "Hz runs freely from 0.01 to 40 Hz. Each mode remembers its value.");
}

void Knob::setInactive (bool shouldBeInactive)
{
    if (shouldBeInactive == inactive)
        return;

    inactive = shouldBeInactive;
    slider.getProperties().set ("inactive", inactive);

    // Only the tap-enabled knobs speak through colour; the tone section's
    // knobs dim through the dial drawing alone.
    if (slider.onTap != nullptr)
    {
        label.setColour (juce::Label::textColourId, inactive ? palette::pulseOffRed : palette::labelGrey);
        // Colours the label inside the slider directly; a colour change on the slider would make
        // it rebuild the box.
        setLabelColours (slider, inactive ? palette::pulseOffRed : palette::accent);
    }

    slider.repaint();
    repaint();
}

// Searched for on each call because the slider replaces its text box when colours change, so a
// kept pointer could dangle.
juce::Label* Knob::valueBox() const
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;

    return nullptr;
}

void Knob::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    struct Layout
    {
        // captionY counts from the top of the knob, valueY from the top of the slider, since the
        // box is the slider's child. For Build and Drive the box therefore starts at 24 + 107 =
        // 131 within the knob.
        int sliderTop, captionY, valueY;
        bool captionVisible;
        float valueFontSize;
    };

    const Layout layout = [this] {
        switch (kind)
        {
            case KnobKind::rate: return Layout { 0, 218, 188, true, 20.0f };
            case KnobKind::build:
            case KnobKind::drive: return Layout { 24, 7, 107, true, 14.0f };
            case KnobKind::output: return Layout { 0, 113, 93, false, 14.0f };
            case KnobKind::standard:
            case KnobKind::other: break;
        }
        return Layout { 0, 117, 154, true, 14.0f };
    }();

    slider.setBounds (0, layout.sliderTop, W, H - layout.sliderTop);
    label.setBounds (0, layout.captionY, W, captionHeight);
    label.setVisible (layout.captionVisible);

    if (auto* box = valueBox())
    {
        box->setBounds (0, layout.valueY, W, valueBoxHeight);

        if (auto* style = dynamic_cast<Style*> (&slider.getLookAndFeel()))
            box->setFont (style->font (layout.valueFontSize));
        else
            box->setFont (juce::Font (layout.valueFontSize));
    }
}

void Knob::paint (juce::Graphics& g)
{
    if (kind != KnobKind::standard && kind != KnobKind::other)
        return;

    // A short rule between caption and value.
    const float middle = (float) getWidth() * 0.5f;
    g.setColour (palette::dial::rule.withAlpha (0.65f));
    // In the layout of these two kinds the caption ends at 134 and the value box starts at 154;
    // this height has to move with them.
    g.drawHorizontalLine (145, middle - 17.0f, middle + 17.0f);
}
}
