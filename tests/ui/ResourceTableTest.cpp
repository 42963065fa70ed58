// Every image and font the editor draws with is in the resource table, under
// its resource name and file name, with its size: pixels and alpha for the
// photographs, the view box for the drawings, the typeface for the fonts.
#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{

// Picks which of the three checks a row gets, and so which fields of the row are read.
enum class Kind
{
    image,
    drawing,
    font
};

struct Resource
{
    const char* name;
    const char* file;
    Kind kind;
    int width, height;       // images
    bool alpha;              // images
    const char* description; // drawings: the view box; fonts: the typeface name
};

// The first column is the identifier and the second the file name it comes from:
// "randomize-die.svg" becomes randomizedie_svg, with the hyphen dropped and the dot turned into an
// underscore. Fields that a kind does not use hold 0, false or an empty string.
const Resource resources[] = {
    { "premiummachineddialv1_png", "premium-machined-dial-v1.png", Kind::image, 1254, 1254, true, "" },
    { "approvedratematerial_png", "approved-rate-material.png", Kind::image, 271, 271, true, "" },
    { "approvedbuildmaterial_png", "approved-build-material.png", Kind::image, 137, 137, true, "" },
    { "approveddrivematerial_png", "approved-drive-material.png", Kind::image, 137, 137, true, "" },
    { "approvedoutputmaterial_png", "approved-output-material.png", Kind::image, 129, 129, true, "" },
    { "premiumchassisbackplatev1_png", "premium-chassis-backplate-v1.png", Kind::image, 1585, 992, false, "" },
    { "FigtreeRegular_ttf", "Figtree-Regular.ttf", Kind::font, 0, 0, false, "Figtree" },
    { "ManropeMedium_ttf", "Manrope-Medium.ttf", Kind::font, 0, 0, false, "Manrope" },
    { "randomizedie_svg", "randomize-die.svg", Kind::drawing, 0, 0, false, "0 0 100 112" },
    { "ostrawenwordmarkwhite_svg", "ostrawen-wordmark-white.svg", Kind::drawing, 0, 0, false, "0 0 2192 478" },
    { "thrennoxcoollight_svg", "thrennox-cool-light.svg", Kind::drawing, 0, 0, false, "-6 -6 424 43" },
};

// Splits at spaces and commas, so "0 0 100 112" and "0, 0, 100, 112" both give { 0, 0, 100, 112 }.
// View boxes are compared as numbers and their spelling does not matter. Empty tokens, as between
// a comma and a space, are skipped, since they would otherwise add zeros.
std::vector<float> numbers (const juce::String& text)
{
    std::vector<float> values;
    for (const auto& token : juce::StringArray::fromTokens (text, " ,", ""))
        if (token.isNotEmpty())
            values.push_back (token.getFloatValue());
    return values;
}

} // namespace

TEST (ResourceTable, HoldsEveryImageAndFontWithItsSize)
{
    for (const auto& r : resources)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (r.name, size);
        // An unknown name gives null. The decoders below need real data, so a failure here ends
        // the whole test and later rows are not reached.
        ASSERT_NE (data, nullptr) << r.name << " is missing from the resource table";
        ASSERT_GT (size, 0) << r.name;
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.name), r.file) << r.name;

        if (r.kind == Kind::image)
        {
            // The format is recognised from the data itself, not from the file name.
            const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            ASSERT_TRUE (image.isValid()) << r.name;
            EXPECT_EQ (image.getWidth(), r.width) << r.name;
            EXPECT_EQ (image.getHeight(), r.height) << r.name;
            EXPECT_EQ (image.hasAlphaChannel(), r.alpha) << r.name;
        }
        else if (r.kind == Kind::drawing)
        {
            // The byte count is passed along so that the text ends where the resource does.
            const auto svg = juce::XmlDocument::parse (juce::String::fromUTF8 (static_cast<const char*> (data), size));
            ASSERT_NE (svg, nullptr) << r.name;
            EXPECT_TRUE (svg->hasTagName ("svg")) << r.name;
            EXPECT_EQ (numbers (svg->getStringAttribute ("viewBox")), numbers (r.description)) << r.name;
        }
        else
        {
            // Built from the bytes in memory, so the font need not be installed. The name comes
            // from the font data: Manrope-Medium.ttf reports the family "Manrope", without its
            // weight.
            const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
            ASSERT_NE (typeface, nullptr) << r.name;
            EXPECT_EQ (typeface->getName(), r.description) << r.name;
        }
    }
}
