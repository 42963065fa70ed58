/*
 * Builds one processor with known values, saves it to a block and checks that block three ways:
 * byte by byte, as parsed XML, and by loading it into other processors. SetUp() changes the source
 * first and saves last, so `written` holds the finished state for the tests that share it. Tests
 * of damaged or altered input edit a copy and load that into a new processor, which leaves
 * `written` as the reference.
 */
#include "helpers/ProcessorPicture.h"
#include "helpers/StateDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <locale>
#include <set>
#include <sstream>

namespace
{

using helpers::pictureOf;
using helpers::rawValue;
using helpers::restore;
using helpers::setPlain;

// A non-default value for every parameter.
// clang-format off
struct Setting { const char* id; float value; };

// A new parameter needs a row here too, or it goes through these tests at its initial value.
const Setting everyParameter[] = {
    { ids::rateDial, 2.0f },      { ids::timing, 2.0f },          { ids::snapRate, 1.0f },
    { ids::attackMs, 123.25f },   { ids::releaseMs, 321.5f },     { ids::lengthPct, 33.3f },
    { ids::depthPct, 44.4f },     { ids::stereoMode, 1.0f },      { ids::stereoPhase, 91.5f },
    { ids::buildEnabled, 1.0f },  { ids::buildPct, 12.5f },       { ids::filterType, 1.0f },
    { ids::harmonicMode, 1.0f },  { ids::drivePct, 77.7f },       { ids::driveCharacter, 1.0f },
    { ids::driveLink, 0.0f },     { ids::outputDb, -7.25f },      { ids::bypass, 1.0f },
    { ids::rateMode, 1.0f },      { ids::rateHz, 13.7f },         { ids::runWhileStopped, 0.0f },
};
// clang-format on

juce::String numberText (float value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    // Nine significant digits are enough to get the same float back from its text, which the exact
    // comparisons below rely on; the classic locale keeps the decimal point a dot.
    out.precision (9);
    out << value;
    return out.str();
}

// The written block's document with one PARAM's value replaced (or the PARAM
// removed when `value` is empty), written back as a block.
juce::MemoryBlock editedBlock (const juce::MemoryBlock& block, const char* id, const juce::String& value)
{
    // The id must be present in the block: `param` is used without a null check. It points into
    // `xml`, which owns it.
    auto xml = juce::parseXML (helpers::textOf (block));
    auto* param = xml->getChildByAttribute ("id", id);

    if (value.isEmpty())
        xml->removeChildElement (param, true);
    else
        param->setAttribute ("value", value);

    juce::MemoryBlock edited;
    // Goes through JUCE's own writer so that the header's length matches the edited text.
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    return edited;
}

struct StateRoundTrip : ::testing::Test
{
    // A processor with every parameter, flag and member away from its initial value.
    void SetUp() override
    {
        for (const auto& s : everyParameter)
            setPlain (source, s.id, s.value);

        // Has to follow the loop: the loop's 44.4 is the last non-zero depth, and this zero must
        // not be what is remembered.
        setPlain (source, ids::depthPct, 0.0f); // depth off, 44.4 remembered
        source.independentPan.store (false);
        source.soundRevision.store (false);
        source.driveModel.store (true);
        source.editorWidth.store (1234);
        source.getStateInformation (written);
    }

    Processor source;
    juce::MemoryBlock written;
};

TEST_F (StateRoundTrip, BlockIsMagicLengthSingleLineXmlAndZero)
{
    const auto* bytes = static_cast<const unsigned char*> (written.getData());
    const auto size = written.getSize();
    // Nine bytes are the frame alone: four of magic, four of length and the closing zero. The
    // check is fatal because the lines below index into the block.
    ASSERT_GT (size, 9u);

    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length is little-endian: bytes 2c 01 00 00 give 44 + 256 = 300. Each byte is widened
    // before its shift, so the top one cannot run into an int's sign bit.
    const auto length = static_cast<size_t> (bytes[4]) | static_cast<size_t> (bytes[5]) << 8
                      | static_cast<size_t> (bytes[6]) << 16 | static_cast<size_t> (bytes[7]) << 24;
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);
    EXPECT_EQ (std::memchr (bytes + 8, 0, length), nullptr) << "a zero byte inside the text";

    const auto text = helpers::textOf (written);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ThrennoxState ")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << text;
}

TEST_F (StateRoundTrip, RootAttributesInOrderWithTheirTexts)
{
    const auto xml = juce::parseXML (helpers::textOf (written));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ThrennoxState");

    const char* order[] = { "lastActiveDepth", "schemaVersion", "independentPan", "unifiedRate",
                            "soundRevision", "driveModel", "editorWidth" };
    ASSERT_EQ (xml->getNumAttributes(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (xml->getAttributeName (i), order[i]) << "attribute " << i;

    // SetUp() does not set `schemaVersion` or `unifiedRate`, so those two texts are what a
    // processor writes unprompted; the rest repeat the values set there.
    EXPECT_EQ (xml->getStringAttribute ("schemaVersion"), "10");
    EXPECT_EQ (xml->getStringAttribute ("independentPan"), "0");
    EXPECT_EQ (xml->getStringAttribute ("unifiedRate"), "1");
    EXPECT_EQ (xml->getStringAttribute ("soundRevision"), "0");
    EXPECT_EQ (xml->getStringAttribute ("driveModel"), "1");
    EXPECT_EQ (xml->getStringAttribute ("editorWidth"), "1234");
    // Narrowed to float first, since the double nearest to 44.4 is not equal to 44.4f.
    EXPECT_EQ (static_cast<float> (xml->getStringAttribute ("lastActiveDepth").getDoubleValue()), 44.4f);
}

TEST_F (StateRoundTrip, OnePARAMPerParameterWithItsValue)
{
    const auto xml = juce::parseXML (helpers::textOf (written));
    ASSERT_NE (xml, nullptr);

    // Rejecting repeats here and counting at the end belong together: a repeated id could
    // otherwise hide a parameter that was left out.
    std::set<juce::String> seen;

    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        const auto id = child->getStringAttribute ("id");
        EXPECT_TRUE (seen.insert (id).second) << "twice: " << id;
        EXPECT_EQ (static_cast<float> (child->getStringAttribute ("value").getDoubleValue()),
                   rawValue (source, id.toRawUTF8()))
            << id;
    }

    EXPECT_EQ (seen.size(), static_cast<size_t> (ids::count));
}

TEST_F (StateRoundTrip, EverythingComesBackInAFreshProcessor)
{
    // The last argument of restore() is false for a host load and true for a preset load.
    Processor restored;
    ASSERT_TRUE (restore (restored, written, false));

    const auto expected = pictureOf (source);
    const auto actual = pictureOf (restored);
    EXPECT_TRUE (actual == expected) << "expected " << expected.describe() << "\nactual   " << actual.describe();
    EXPECT_EQ (actual.lastActiveDepth, 44.4f);
    EXPECT_EQ (actual.editorWidth, 1234);

    // The toggle brings back the remembered depth.
    restored.togglePulse();
    EXPECT_EQ (rawValue (restored, ids::depthPct), 44.4f);
}

TEST_F (StateRoundTrip, ReaderCopiesEveryParameterFromTheDocument)
{
    for (const auto* id : ids::all)
    {
        auto& parameter = *source.parameterTree.getParameter (id);
        const float saved = rawValue (source, id);
        // Needs a value that differs from the saved one, or a reader that ignored the document
        // could pass. With an on/off range saved at 0, 0.25 snaps back to 0, so 0.75 supplies the
        // 1.
        float other = parameter.convertFrom0to1 (0.25f);
        if (other == saved)
            other = parameter.convertFrom0to1 (0.75f);

        Processor reader;
        ASSERT_TRUE (restore (reader, editedBlock (written, id, numberText (other)), false)) << id;
        EXPECT_EQ (rawValue (reader, id), other) << id;

        // Without the parameter the block is refused as a whole.
        Processor refusing;
        // Comparing whole pictures shows that a refused block changes nothing, not even the
        // parameters it does contain.
        const auto before = pictureOf (refusing);
        EXPECT_FALSE (restore (refusing, editedBlock (written, id, {}), false)) << id;
        EXPECT_TRUE (pictureOf (refusing) == before) << id;
    }
}

TEST_F (StateRoundTrip, PresetLoadNeedsNoBypassButHostLoadDoes)
{
    const auto withoutBypass = editedBlock (written, ids::bypass, {});

    Processor preset;
    EXPECT_TRUE (restore (preset, withoutBypass, true));
    // A value from the block shows that it was applied and not merely accepted.
    EXPECT_EQ (rawValue (preset, ids::attackMs), 123.25f);

    Processor host;
    EXPECT_FALSE (restore (host, withoutBypass, false));
}

TEST (StateBlockHeader, LengthBeyondTheBlockReadsTheBytesThatAreThere)
{
    Processor source;
    setPlain (source, ids::attackMs, 77.0f);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    // Read as a signed 32-bit number, the first length is -1 and the second the largest positive
    // value, so both a negative and a huge length are covered.
    for (const unsigned char stated : { 0xffu, 0x7fu })
    {
        auto longer = block;
        auto* bytes = static_cast<unsigned char*> (longer.getData());
        bytes[4] = bytes[5] = bytes[6] = 0xff;
        bytes[7] = stated; // 0xffffffff and 0x7fffffff: both far beyond the block

        Processor reader;
        EXPECT_TRUE (restore (reader, longer, false)) << int (stated);
        EXPECT_EQ (rawValue (reader, ids::attackMs), 77.0f);
    }

    // And the same block without its zero byte.
    auto unterminated = block;
    unterminated.setSize (block.getSize() - 1);
    // With its low byte at 0xff the stated length is no smaller than the text that remains, so the
    // reader has to stop at the block's end without a zero to guide it.
    static_cast<unsigned char*> (unterminated.getData())[4] = 0xff;
    Processor reader;
    EXPECT_TRUE (restore (reader, unterminated, false));
}

} // namespace
