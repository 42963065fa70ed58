/*
 * Loads stored state blocks into a processor and compares the result with an expectation computed
 * here from the block's own text. documentOf parses the text, expectedAfter turns it into a
 * ProcessorPicture by the migration rules, and expectSame holds that against the picture taken
 * after the restore. The expectation starts from the picture before the load, so goAway runs first
 * and that picture is taken between the two. Further tests check the stored text of the versions,
 * the presets embedded in the binary and the bytes the writer gives back.
 */
#include "helpers/ProcessorPicture.h"
#include "helpers/StateDocument.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

// Stored blocks (tests/state/fixtures, made by tools/make-state-fixtures.py):
// one of every schema version as that version wrote it and every factory
// preset. What each must restore is worked out here from the migration rules
// and the block's own text, so a change in the reader or the writer shows
// against bytes that do not change with them.
namespace
{

using helpers::pictureOf;
using helpers::restore;

// THRENNOX_STATE_FILES comes from the build and points at the directory that holds fixtures.
// everyFixtureLoad passes an empty name to get the fixtures directory itself.
juce::File fixture (const juce::String& name)
{
    return juce::File (THRENNOX_STATE_FILES).getChildFile ("fixtures").getChildFile (name);
}

// Uses EXPECT because a gtest ASSERT cannot return from a function with a result. A file that
// fails to load is reported here and the test goes on with whatever was read, so callers check the
// size or the parsed document next.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
    return block;
}

juce::String versionFixture (int version) { return "version-" + juce::String (version) + ".state"; }

// The schema version from which a document stores each parameter, and what
// a document from before gets: the value that keeps the sound it was saved
// with. Every other parameter is stored from version 1; rate_dial is
// migrated from rate and extra_rate before version 7.
struct History
{
    const char* id;
    int storedFrom;
    // A plain value in the parameter's own units, not a normalised one: 2.0f for rate_hz means 2
    // Hz.
    float before;
};

// rate_dial has no row because what it gets before version 7 is no constant; storedIds and
// expectedAfter treat it apart. A parameter added to a later schema version needs a row here, or
// storedIds expects it from version 1 on.
constexpr History history[] = {
    { ids::timing, 3, 0.0f },
    { ids::stereoPhase, 3, 0.0f },
    { ids::stereoMode, 3, 0.0f },
    { ids::filterType, 3, 0.0f },
    { ids::driveCharacter, 3, 2.0f },
    { ids::driveLink, 3, 1.0f },
    { ids::harmonicMode, 5, 0.0f },
    { ids::snapRate, 6, 0.0f },
    { ids::rateMode, 9, 0.0f },
    { ids::rateHz, 9, 2.0f },
    { ids::runWhileStopped, 10, 0.0f },
};

// Null means "no row", which holds for parameters stored from version 1 and also for rate_dial, so
// callers have to ask about rate_dial before they take null as version 1. The pointer refers to
// the static table and stays valid.
const History* historyOf (const juce::String& id)
{
    for (const auto& h : history)
        if (id == h.id)
            return &h;

    return nullptr;
}

// The PARAM ids a document of this version stores.
std::set<juce::String> storedIds (int version)
{
    std::set<juce::String> stored;

    for (const auto* id : ids::all)
    {
        const auto* h = historyOf (id);

        // The conditional binds last, so everything after the colon is the rule for parameters
        // other than rate_dial. For version 4, timing (from 3) is stored and harmonic_mode (from
        // 5) is not.
        if (juce::String (id) == ids::rateDial ? version >= 7 : h == nullptr || version >= h->storedFrom)
            stored.insert (id);
    }

    // Versions 1 and 2 hold rate alone, versions 3 to 6 hold both, and from version 7 rate_dial
    // takes the place of the pair.
    if (version < 7)
        stored.insert ("rate");
    if (version >= 3 && version < 7)
        stored.insert ("extra_rate");

    return stored;
}

// The root attributes a document of this version carries.
std::set<juce::String> storedAttributes (int version)
{
    // Attributes are added and not dropped again, so the tests below build up: version 8 has these
    // three plus driveModel, soundRevision and unifiedRate, six in all.
    std::set<juce::String> stored { "schemaVersion", "lastActiveDepth", "editorWidth" };
    if (version >= 2) stored.insert ("driveModel");
    if (version >= 4) stored.insert ("soundRevision");
    if (version >= 7) stored.insert ("unifiedRate");
    if (version >= 9) stored.insert ("independentPan");
    return stored;
}

// A block is 4 bytes of magic, 4 bytes of length, the text and one zero byte, so 1009 bytes hold
// 1000 bytes of text. The size test keeps the subtraction from going below zero. Null comes back
// for a block without text and for text that does not parse.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    return block.getSize() > 9 ? juce::parseXML (juce::String::fromUTF8 (bytes + 8, static_cast<int> (block.getSize() - 9))) : nullptr;
}

// Reads the number with JUCE's own text conversion and not with the reader being tested. A missing
// PARAM fails the test and counts as 0, so the remaining parameters are still compared.
double storedNumber (const juce::XmlElement& document, const char* id)
{
    const auto* param = document.getChildByAttribute ("id", id);
    EXPECT_NE (param, nullptr) << id;
    return param != nullptr ? param->getStringAttribute ("value").getDoubleValue() : 0.0;
}

// What restoring `document` into a processor showing `before` must give, by
// the migration rules.
helpers::ProcessorPicture expectedAfter (const juce::XmlElement& document, const helpers::ProcessorPicture& before,
                                         Processor& processor, bool asPreset)
{
    const int version = document.getStringAttribute ("schemaVersion").getIntValue();
    // A missing attribute reads as an empty string and so counts as off.
    const auto flag = [&] (const char* name) { return document.getStringAttribute (name) == "1"; };
    // Choices are cut toward zero first and clamped second: 2.9 gives 2, -4 gives 0, and 17 with a
    // bound of 5 gives 5.
    const auto choice = [&] (const char* id, int bound) {
        return static_cast<int> (std::clamp (std::trunc (storedNumber (document, id)), 0.0, static_cast<double> (bound)));
    };

    // Whatever the rules leave alone keeps the value it had before the load; for a preset that is
    // bypass and the editor width.
    auto expected = before;

    for (int i = 0; i < ids::count; ++i)
    {
        const juce::String id (ids::all[i]);
        const auto& range = processor.parameterTree.getParameter (id)->getNormalisableRange();
        const auto* h = historyOf (id);
        auto& value = expected.raw[(size_t) i];

        if (asPreset && id == ids::bypass)
            continue;

        // Has to come before the history lookup, since rate_dial has no row and would otherwise be
        // copied from a PARAM that versions before 7 do not store.
        if (id == ids::rateDial && (version < 7 || ! flag ("unifiedRate")))
        {
            // extra_rate wins unless it is 0. Its values 1 to 4 become dial positions 0 to 3 and 5
            // becomes 7, while rate 0 to 2 fills the gap at 4 to 6. So rate 2 with extra_rate 0
            // gives 6, and rate 2 with extra_rate 3 gives 2.
            const int rate = choice ("rate", 2), extraRate = version >= 3 ? choice ("extra_rate", 5) : 0;
            value = static_cast<float> (extraRate == 5 ? 7 : extraRate != 0 ? extraRate - 1
                                                                            : rate + 4);
        }
        else if (h != nullptr && version < h->storedFrom)
        {
            value = h->before;
        }
        else
        {
            // The trip to 0..1 and back clamps a number beyond the range and adds the
            // single-precision rounding that a value held in normalised form picks up.
            value = range.convertFrom0to1 (range.convertTo0to1 (static_cast<float> (storedNumber (document, ids::all[i]))));
        }
    }

    for (int i = 0; i < ids::count; ++i)
    {
        auto* parameter = processor.parameterTree.getParameter (ids::all[i]);
        // Derived in a second pass from the finished raw values, whichever rule gave them. The
        // parameter's conversion also snaps to a legal value, which the range's conversion above
        // does not.
        expected.normalised[(size_t) i] = parameter->convertTo0to1 (expected.raw[(size_t) i]);
    }

    expected.independentPan = version >= 9 && flag ("independentPan");
    // Version 3 is on without an attribute to say so, versions 1 and 2 are off, and from version 4
    // the attribute decides.
    expected.soundRevision = version >= 4 ? flag ("soundRevision") : version == 3;
    expected.driveModel = version >= 2 && flag ("driveModel");

    // ids::all holds C strings; the string_view makes std::find compare text and not pointers.
    const auto depth = expected.raw[(size_t) (std::find (std::begin (ids::all), std::end (ids::all), std::string_view (ids::depthPct)) - std::begin (ids::all))];
    const auto storedDepth = static_cast<float> (document.getStringAttribute ("lastActiveDepth", "100").getDoubleValue());
    // Depth 30 gives 30 whatever is stored. With depth 0, a stored 55.9 gives 55.9 and a stored
    // 150 gives 100, so the result is above 0 in every branch.
    expected.lastActiveDepth = depth > 0.0f ? depth : storedDepth > 0.0f && storedDepth <= 100.0f ? storedDepth
                                                                                                  : 100.0f;

    if (! asPreset)
        expected.editorWidth = std::clamp (document.getStringAttribute ("editorWidth", "760").getIntValue(), 760, 1520);

    return expected;
}

// Floats may differ by the few representable steps EXPECT_FLOAT_EQ allows; flags and width must
// match exactly. EXPECT lets one run list every parameter that differs.
void expectSame (const helpers::ProcessorPicture& actual, const helpers::ProcessorPicture& expected, const juce::String& name)
{
    for (int i = 0; i < ids::count; ++i)
    {
        EXPECT_FLOAT_EQ (actual.raw[(size_t) i], expected.raw[(size_t) i]) << name << ": " << ids::all[i];
        EXPECT_FLOAT_EQ (actual.normalised[(size_t) i], expected.normalised[(size_t) i]) << name << ": " << ids::all[i] << " (normalised)";
    }

    EXPECT_EQ (actual.independentPan, expected.independentPan) << name;
    EXPECT_EQ (actual.soundRevision, expected.soundRevision) << name;
    EXPECT_EQ (actual.driveModel, expected.driveModel) << name;
    EXPECT_FLOAT_EQ (actual.lastActiveDepth, expected.lastActiveDepth) << name;
    EXPECT_EQ (actual.editorWidth, expected.editorWidth) << name;
}

// A processor away from every value the fixtures set, so that a value the
// reader failed to set shows.
void goAway (Processor& processor)
{
    // The flags are set after the restore because the restore writes them too. A failing ASSERT
    // leaves this function but not the test that called it.
    ASSERT_TRUE (restore (processor, helpers::Document (10).param ("attack_ms", "222").param ("bypass", "1").param ("rate_hz", "33").attr ("editorWidth", "1300").block(), false));
    processor.independentPan.store (true);
    processor.soundRevision.store (true);
    processor.driveModel.store (false);
}

struct Fixture
{
    juce::String file;
    bool asPreset;
};

// Version blocks are loaded both ways, as host state and as preset, because the two differ in
// bypass and editor width. Presets are loaded as presets alone. That makes 2 x 10 + 10 = 30 loads.
std::vector<Fixture> everyFixtureLoad()
{
    std::vector<Fixture> loads;

    for (int version = 1; version <= 10; ++version)
        for (const bool asPreset : { false, true })
            loads.push_back ({ versionFixture (version), asPreset });

    for (const auto& file : fixture ({}).findChildFiles (juce::File::findFiles, false, "*.thrennox"))
        loads.push_back ({ file.getFileName(), true });

    return loads;
}

TEST (StateFixtures, EachVersionStoresWhatThatVersionWrote)
{
    for (int version = 1; version <= 10; ++version)
    {
        const auto name = versionFixture (version);
        const auto block = bytesOf (fixture (name));
        const auto* bytes = static_cast<const unsigned char*> (block.getData());
        // The reads of bytes 4 to 7 and the unsigned size - 9 below rely on this.
        ASSERT_GT (block.getSize(), 9u) << name;

        // Put together byte by byte, lowest first, so the result does not depend on the machine's
        // byte order: 05 01 00 00 is 261.
        const auto length = static_cast<size_t> (bytes[4]) | static_cast<size_t> (bytes[5]) << 8
                          | static_cast<size_t> (bytes[6]) << 16 | static_cast<size_t> (bytes[7]) << 24;
        EXPECT_EQ (juce::String (reinterpret_cast<const char*> (bytes), 4), "VC2!") << name;
        EXPECT_EQ (length, block.getSize() - 9) << name;
        EXPECT_EQ (bytes[block.getSize() - 1], 0) << name;

        const auto document = documentOf (block);
        ASSERT_NE (document, nullptr) << name;
        EXPECT_EQ (document->getTagName(), "ThrennoxState") << name;
        EXPECT_EQ (document->getStringAttribute ("schemaVersion"), juce::String (version)) << name;

        std::set<juce::String> attributes, params;
        for (int i = 0; i < document->getNumAttributes(); ++i)
            attributes.insert (document->getAttributeName (i));
        for (const auto* child : document->getChildIterator())
            params.insert (child->getStringAttribute ("id"));

        EXPECT_EQ (attributes, storedAttributes (version)) << name;
        EXPECT_EQ (params, storedIds (version)) << name;
        // The set above swallows duplicates, so a repeated id would show here as one child more
        // than there are ids.
        EXPECT_EQ (document->getNumChildElements(), static_cast<int> (params.size())) << name << ": one PARAM per id";
    }
}

TEST (StateFixtures, EveryFixtureRestoresWhatTheRulesGive)
{
    const auto loads = everyFixtureLoad();
    // Presets are found by pattern, so a missing one would just shorten the list; the fixed count
    // catches that.
    ASSERT_EQ (loads.size(), 30u) << "ten versions twice and ten factory presets";

    for (const auto& load : loads)
    {
        const auto name = load.file + (load.asPreset ? " (preset)" : " (host)");
        const auto block = bytesOf (fixture (load.file));
        const auto document = documentOf (block);
        ASSERT_NE (document, nullptr) << name;

        Processor processor;
        goAway (processor);
        const auto before = pictureOf (processor);

        ASSERT_TRUE (restore (processor, block, load.asPreset)) << name;
        // The processor has already been restored here, but expectedAfter asks it for ranges and
        // conversions alone; the old values come from before.
        expectSame (pictureOf (processor), expectedAfter (*document, before, processor, load.asPreset), name);
    }
}

TEST (StateFixtures, FactoryPresetsAreTheStoredBytes)
{
    int presets = 0;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // Both lists share one index: this one has the file name, namedResourceList the identifier
        // that getNamedResource expects.
        const juce::String file (BinaryData::originalFilenames[i]);

        if (! file.endsWith (".thrennox"))
            continue;

        ++presets;
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        EXPECT_TRUE (bytesOf (fixture (file)) == juce::MemoryBlock (data, static_cast<size_t> (size))) << file;
    }

    // Without the count, a binary with no presets embedded would pass, as the loop would compare
    // nothing.
    EXPECT_EQ (presets, 10);
}

// The writer against stored bytes: a version-10 block, read and written
// again, is the same bytes; an older block is written as a version-10 block
// of the same state.
TEST (StateFixtures, ReadAndWrittenAgainGiveTheStoredOrAnEqualBlock)
{
    Processor processor;
    const auto current = bytesOf (fixture (versionFixture (10)));
    ASSERT_TRUE (restore (processor, current, false));

    juce::MemoryBlock written;
    processor.getStateInformation (written);
    // Byte equality also pins the order of attributes and PARAMs and the way numbers are written,
    // so a harmless-looking change to the writer's format fails here.
    EXPECT_TRUE (written == current) << "written\n"
                                     << helpers::textOf (written) << "\nstored\n"
                                     << helpers::textOf (current);

    for (int version = 1; version <= 9; ++version)
    {
        Processor older;
        ASSERT_TRUE (restore (older, bytesOf (fixture (versionFixture (version))), false)) << version;
        const auto restored = pictureOf (older);

        juce::MemoryBlock block;
        older.getStateInformation (block);
        EXPECT_EQ (documentOf (block)->getStringAttribute ("schemaVersion"), "10") << version;

        // The host's normalised value of the skewed rate_hz may land a float
        // step away when the two processors came from other values, so the
        // values are compared as floats, not bits.
        Processor again;
        ASSERT_TRUE (restore (again, block, false)) << version;
        expectSame (pictureOf (again), restored, versionFixture (version) + " written again");
    }
}

} // namespace
