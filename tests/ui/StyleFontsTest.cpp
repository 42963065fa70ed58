/*
 * Checks the fonts and colours ui::Style hands out, and what happens to the process-wide default
 * look-and-feel while a ui::ScopedDefaultStyle is alive. Most font tests build a Style without
 * arguments, while the fallback tests pass the font bytes themselves and so can leave out Manrope,
 * Figtree or both. The DefaultStyle tests share global state: SetUp records the current default
 * and empties the typeface cache, the test installs one or two styles, and TearDown requires the
 * recorded default to be back. A test that changes the default by hand therefore has to restore it
 * before it ends.
 */
#include "ui/ScopedDefaultStyle.h"
#include "ui/Style.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
// An unknown name gives a null pointer with size 0, which makes it the same as an empty FontData.
// The result only points at the resource table; no bytes are copied here.
ui::Style::FontData resource (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return { data, data != nullptr ? (size_t) size : 0 };
}

// Lambdas, so the lookup runs when a test asks for the data and not during static initialisation.
const auto manropeData = [] { return resource ("ManropeMedium_ttf"); };
const auto figtreeData = [] { return resource ("FigtreeRegular_ttf"); };

// Font::getTypefaceName() only repeats the name that was requested. This asks the typeface that
// was really resolved, so a silent substitution shows up as a different name, and a font without a
// typeface as an empty string.
juce::String resolvedName (const juce::Font& font)
{
    auto typeface = font.getTypefacePtr();
    return typeface != nullptr ? typeface->getName() : juce::String();
}
}

TEST (StyleFonts, ComeFromTheResourceTable)
{
    // Fatal checks: a resource missing from the table stops the test here instead of showing up as
    // a puzzling name mismatch below.
    ASSERT_NE (manropeData().data, nullptr);
    ASSERT_NE (figtreeData().data, nullptr);

    ui::Style style;

    const auto text = style.font (10.0f);
    EXPECT_EQ (text.getTypefaceName(), "Manrope");
    EXPECT_EQ (resolvedName (text), "Manrope");
    // font (size) enlarges Manrope by 1.38, so 10 becomes 13.8, while controlFont (size) below
    // keeps Figtree at the size asked for.
    EXPECT_FLOAT_EQ (text.getHeight(), 13.8f);

    const auto control = style.controlFont (10.0f);
    EXPECT_EQ (control.getTypefaceName(), "Figtree");
    EXPECT_EQ (resolvedName (control), "Figtree");
    EXPECT_FLOAT_EQ (control.getHeight(), 10.0f);
}

TEST (StyleFonts, DefaultFaceRequestsGetManrope)
{
    ui::Style style;
    EXPECT_EQ (style.getTypefaceForFont (juce::Font (12.0f))->getName(), "Manrope");
    // The serif placeholder is redirected as well, not just the default sans-serif that Font
    // (12.0f) stands for.
    EXPECT_EQ (style.getTypefaceForFont (juce::Font (juce::Font::getDefaultSerifFontName(), 12.0f, 0))->getName(), "Manrope");
}

// One combination of supplied fonts. The name is both the failure message and the suffix of the
// test's name, so it has to be unique and made of characters that GoogleTest accepts there.
struct MissingCase
{
    const char* name;
    bool manrope;
    bool figtree;
};

class StyleFontFallback : public ::testing::TestWithParam<MissingCase>
{};

TEST_P (StyleFontFallback, FallsBackAsDocumented)
{
    const auto& c = GetParam();
    // An empty FontData, null with size 0, is how a font is reported missing to the constructor.
    ui::Style style (c.manrope ? manropeData() : ui::Style::FontData {},
                     c.figtree ? figtreeData() : ui::Style::FontData {});

    // Both fonts are asked for at the same size, so the height alone tells whether the 1.38
    // enlargement was applied.
    const auto text = style.font (10.0f);
    const auto control = style.controlFont (10.0f);

    if (c.manrope)
    {
        EXPECT_EQ (text.getTypefaceName(), "Manrope") << c.name;
        EXPECT_FLOAT_EQ (text.getHeight(), 13.8f) << c.name;
    }
    else
    {
        // The framework's default face at the plain size.
        EXPECT_EQ (text.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << c.name;
        EXPECT_FLOAT_EQ (text.getHeight(), 10.0f) << c.name;
    }

    if (c.figtree)
    {
        EXPECT_EQ (control.getTypefaceName(), "Figtree") << c.name;
        EXPECT_FLOAT_EQ (control.getHeight(), 10.0f) << c.name;
    }
    else
    {
        // Same as font (size).
        EXPECT_EQ (control.getTypefaceName(), text.getTypefaceName()) << c.name;
        // The control font inherits the height along with the face: 13.8 in "NoFigtree", where
        // Manrope takes over, and 10 in "Neither".
        EXPECT_FLOAT_EQ (control.getHeight(), text.getHeight()) << c.name;
    }

    // Without Manrope the default-face request goes to the base look-and-feel.
    const auto face = style.getTypefaceForFont (juce::Font (12.0f));
    // Fatal, because getName() is called on the pointer right after.
    ASSERT_NE (face, nullptr);
    if (c.manrope)
        EXPECT_EQ (face->getName(), "Manrope");
    else
        EXPECT_NE (face->getName(), "Manrope");
}

// All four combinations of the two flags. The last argument turns the case name into the test
// suffix, so a failure reads FallsBackAsDocumented/NoFigtree and not a bare index.
INSTANTIATE_TEST_SUITE_P (Typefaces, StyleFontFallback,
                          ::testing::Values (MissingCase { "Both", true, true },
                                             MissingCase { "NoFigtree", true, false },
                                             MissingCase { "NoManrope", false, true },
                                             MissingCase { "Neither", false, false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (StyleFonts, DataThatIsNoFontCountsAsMissing)
{
    // Non-null data with a non-zero size, so a check for empty data cannot catch it: the fallback
    // has to follow from the bytes not loading as a typeface.
    const char garbage[] = "this is not a font file, only some bytes";
    ui::Style style ({ garbage, sizeof (garbage) }, { garbage, sizeof (garbage) });

    EXPECT_EQ (style.font (10.0f).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (style.font (10.0f).getHeight(), 10.0f);
    EXPECT_EQ (style.controlFont (9.0f).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}

TEST (StyleFonts, ControlFontsOfTheOperations)
{
    ui::Style style;
    juce::TextButton button;
    juce::ComboBox box;

    struct Expected
    {
        const char* what;
        juce::Font font;
        float height;
        float kerning;
    };
    // The fonts are fetched while the table is built, so the loop below only compares. The text
    // button is asked at a height of 30.
    const Expected cases[] = { { "text button", style.getTextButtonFont (button, 30), 13.0f, 0.025f },
                               { "combo box", style.getComboBoxFont (box), 13.5f, 0.025f },
                               { "popup menu", style.getPopupMenuFont(), 14.0f, 0.0f } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefaceName(), "Figtree") << c.what;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.what;
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning) << c.what;
    }
}

TEST (StyleFonts, ComboBoxTextIsPlacedAndStyled)
{
    ui::Style style;
    juce::ComboBox box;
    juce::Label label;
    box.setBounds (0, 0, 157, 37);

    style.positionComboBoxText (box, label);
    // For a box of 157 x 37 the label is 115 x 35 at (14, 1). That leaves 157 - 14 - 115 = 28 free
    // on the right for the arrow and 1 above and below.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (14, 1, 157 - 42, 37 - 2));
    EXPECT_EQ (label.getFont().getTypefaceName(), "Figtree");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 13.5f);
    // Not the 0.025 that getComboBoxFont() returns: the label's spacing is a value of its own.
    EXPECT_FLOAT_EQ (label.getFont().getExtraKerningFactor(), 0.03f);
}

TEST (StyleFonts, SliderTextBoxes)
{
    ui::Style style;

    struct Expected
    {
        const char* name;
        float height;
    };
    // The slider's name picks the size: exactly "Stereo phase" gives 1.38 * 12 = 16.56, other
    // names 1.38 * 14 = 19.32. The lower-case entry shows that the comparison is case-sensitive.
    for (const auto c : { Expected { "Stereo phase", 1.38f * 12.0f }, Expected { "Attack", 1.38f * 14.0f },
                          Expected { "stereo phase", 1.38f * 14.0f } })
    {
        juce::Slider slider;
        slider.setName (c.name);
        // createSliderTextBox() hands over a newly allocated label, which the caller has to
        // delete.
        std::unique_ptr<juce::Label> box (style.createSliderTextBox (slider));

        EXPECT_EQ (box->getFont().getTypefaceName(), "Manrope") << c.name;
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), c.height) << c.name;
        EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xffa6dcf7)) << c.name;
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack) << c.name;
    }
}

TEST (StyleColours, TableIsFilled)
{
    ui::Style style;

    struct Entry
    {
        const char* name;
        int id;
        juce::uint32 argb;
    };
    // The whole ARGB value is compared, so alpha counts too: the two 0x00000000 entries demand
    // full transparency, not merely black.
    const Entry entries[] = {
        { "slider text", juce::Slider::textBoxTextColourId, 0xffa6dcf7 },
        { "slider text background", juce::Slider::textBoxBackgroundColourId, 0x00000000 },
        { "slider text outline", juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { "label text", juce::Label::textColourId, 0xffb4c5ce },
        { "combo background", juce::ComboBox::backgroundColourId, 0xff1c2226 },
        { "combo outline", juce::ComboBox::outlineColourId, 0xff465258 },
        { "combo text", juce::ComboBox::textColourId, 0xffe9f1fc },
        { "popup background", juce::PopupMenu::backgroundColourId, 0xff171a1c },
        { "popup text", juce::PopupMenu::textColourId, 0xffe9f1fc },
        { "alert background", juce::AlertWindow::backgroundColourId, 0xff171a1c },
        { "alert text", juce::AlertWindow::textColourId, 0xffe9f1fc },
        { "alert outline", juce::AlertWindow::outlineColourId, 0xff3b526d },
        { "editor background", juce::TextEditor::backgroundColourId, 0xff1c2226 },
        { "editor text", juce::TextEditor::textColourId, 0xffe9f1fc },
        { "editor focused outline", juce::TextEditor::focusedOutlineColourId, 0xffa6dcf7 },
        { "tooltip background", juce::TooltipWindow::backgroundColourId, 0xffe3edfa },
        { "tooltip text", juce::TooltipWindow::textColourId, 0xff171a1c },
    };

    for (const auto& e : entries)
        EXPECT_EQ (style.findColour (e.id).getARGB(), e.argb) << e.name;
}

//==============================================================================
// Text in a font that names no typeface is resolved through the default
// look-and-feel; while an editor's style is installed it comes out in Manrope.
class DefaultStyle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        original = &juce::LookAndFeel::getDefaultLookAndFeel();
        // JUCE caches the faces it has resolved. Without this, a default face found by an earlier
        // test could be returned without asking the look-and-feel that is installed now.
        juce::Typeface::clearTypefaceCache();
    }

    void TearDown() override
    {
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), original) << "default not restored";
    }

    // Builds a new Font on each call, because a Font object holds on to the typeface it has once
    // resolved.
    static juce::String defaultFaceName()
    {
        return juce::Font (13.0f).getTypefacePtr()->getName();
    }

    // Not owned: only compared, and put back by the test that replaces the default itself.
    juce::LookAndFeel* original = nullptr;
};

TEST_F (DefaultStyle, InstallsAndRestores)
{
    const auto before = defaultFaceName();
    // If the machine's own default face were Manrope, the checks below could not tell an installed
    // style from a missing one.
    ASSERT_NE (before, "Manrope");

    {
        // The style is declared first so that it is destroyed last: the installation must be
        // undone while the style still exists.
        ui::Style style;
        ui::ScopedDefaultStyle installed (style);

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &style);
        EXPECT_EQ (defaultFaceName(), "Manrope");
        EXPECT_EQ (juce::Font().getTypefacePtr()->getName(), "Manrope");

        // A label's default font, drawn offscreen, uses it too.
        juce::Label label ({}, "Status");
        EXPECT_EQ (label.getFont().getTypefacePtr()->getName(), "Manrope");
    }

    // The cache forgot Manrope when the style left.
    EXPECT_EQ (defaultFaceName(), before);
}

TEST_F (DefaultStyle, EditorsClosingInAnyOrder)
{
    // Held by pointer so that they can be closed in the order they were opened, which nested
    // scopes cannot do.
    auto first = std::make_unique<ui::Style>();
    auto second = std::make_unique<ui::Style>();

    auto firstInstalled = std::make_unique<ui::ScopedDefaultStyle> (*first);
    auto secondInstalled = std::make_unique<ui::ScopedDefaultStyle> (*second);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second.get());

    // The first editor closes: the second keeps providing the default.
    firstInstalled.reset();
    // From here on the first style no longer exists, though it was the default when the second was
    // installed. Closing the second must therefore lead back to the original and not to the
    // default it once replaced.
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second.get());
    EXPECT_EQ (defaultFaceName(), "Manrope");

    secondInstalled.reset();
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), original);
}

TEST_F (DefaultStyle, NewestOpenEditorProvidesTheDefault)
{
    ui::Style first, second;
    {
        ui::ScopedDefaultStyle firstInstalled (first);
        {
            ui::ScopedDefaultStyle secondInstalled (second);
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second);
        }
        // Closed in reverse order, the default steps back to the style that is still open, not
        // straight to the original.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first);
    }
}

TEST_F (DefaultStyle, LeavesADefaultThatSomeoneElseInstalled)
{
    juce::LookAndFeel_V4 hosts;
    {
        ui::Style style;
        ui::ScopedDefaultStyle installed (style);
        // Replaces the default behind the installation's back. On leaving the scope it must notice
        // that its own style is no longer the default and change nothing.
        juce::LookAndFeel::setDefaultLookAndFeel (&hosts);
    }
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &hosts);
    // hosts is a local object, so it must stop being the default before it is destroyed, and
    // TearDown expects the original.
    juce::LookAndFeel::setDefaultLookAndFeel (original);
}
