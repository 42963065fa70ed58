#pragma once

#include "ui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// The editor's look-and-feel: the two typefaces of the resource table, the
// colour scheme and the drawing of combo boxes, popup menus, sliders (the
// knobs and the phase slider), slider text boxes, call-out boxes and
// buttons. Controls pick their variant through component properties
// (`knobKind`, `presetWell`, `inactive`, `pulseOff`, `hzMode`,
// `driveVisual`, `appliedDrive` on sliders and combo boxes; `presetStep`,
// `manualLink`, `rocker`, `dice`, `icon`, `selector`, `chevron` on
// buttons). A knob's kind (ui::KnobKind) decides its cap, proportions and
// pointer position.
//
// Text in a font that names no typeface is resolved by the framework
// through the *default* look-and-feel only; see ui::ScopedDefaultStyle for
// how an editor makes this style's getTypefaceForFont effective.
class Style : public juce::LookAndFeel_V4
{
public:
    // Raw font-file bytes; empty data means the typeface is missing.
    struct FontData
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    // The typefaces from the resource table.
    Style();
    // The typefaces from the given bytes; either may be missing, and the
    // fonts then fall back (controlFont to font, font to the default face).
    Style (FontData manrope, FontData figtree);
    ~Style() override;

    // The text face: Manrope at 1.38 x size, else the default face at size.
    juce::Font font (float size) const;
    // The control face: Figtree at size, else font (size).
    juce::Font controlFont (float size) const;

    //======================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

private:
    juce::Typeface::Ptr manrope;
    juce::Typeface::Ptr figtree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Style)
};
}
