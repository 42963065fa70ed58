/*
 * Holds the built-in presets to one table of ten rows, from three sides. The names the program
 * lists must equal the table's names in the table's order. Loading each preset into a processor
 * that was first set to other values must give the row's numbers, defaults for what the resource
 * leaves out, and the processor's own bypass and editor width. The embedded bytes are then parsed
 * directly, without the loader, to pin down the stored format. A last test covers names that match
 * no preset.
 */
#include "helpers/ProcessorPicture.h"
#include "ui/Presets.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using helpers::pictureOf;
using helpers::rawValue;

// What each factory preset stores: choices and switches by index.
struct FactoryPreset
{
    // The exact text passed to loadFactory, and also the resource's original file name once
    // ".thrennox" is added.
    const char* name;
    // The identifier under which the file is embedded: blanks and the dot become underscores, so
    // "Pan Pulse.thrennox" is looked up as Pan_Pulse_thrennox.
    const char* resource;
    // Rows fill these by position, so a new field or a changed order must be carried into all ten
    // rows. Choices and switches are floats as well, which lets one loop compare them with the raw
    // parameter values.
    float rateDial, snapRate, attackMs, releaseMs, lengthPct, depthPct, stereoMode, stereoPhase,
        buildEnabled, buildPct, filterType, harmonicMode, drivePct, driveCharacter, driveLink,
        lastActiveDepth;
};

// The row order matters: the names test compares it with the listed order. The long decimals are
// kept because the loaded values are compared with EXPECT_EQ, so a rounded figure would fail.
const FactoryPreset factoryPresets[] = {
    { "Frantic Pulse", "Frantic_Pulse_thrennox",
      6, 0, 5.0f, 50.43877029418945f, 65.0f, 100.0f, 0, 4.962218284606934f,
      1, 22.00303649902344f, 0, 0, 100.0f, 0, 1, 100.0f },
    { "Get To Da Choppa", "Get_To_Da_Choppa_thrennox",
      7, 0, 0.5f, 0.5f, 29.98730278015137f, 100.0f, 0, 0.0f,
      0, 0.0f, 0, 0, 0.0f, 0, 0, 100.0f },
    { "Heated Bar Accents", "Heated_Bar_Accents_thrennox",
      2, 1, 5.0f, 50.43877029418945f, 65.0f, 100.0f, 0, 4.962218284606934f,
      1, 75.04557037353516f, 0, 0, 100.0f, 1, 1, 100.0f },
    { "Heavy Quarters", "Heavy_Quarters_thrennox",
      4, 0, 10.08907318115234f, 125.8736267089844f, 50.16037368774414f, 100.0f, 0, 0.0f,
      1, 100.0f, 1, 0, 50.01519393920898f, 1, 0, 100.0f },
    { "Just Distortion", "Just_Distortion_thrennox",
      5, 0, 5.0f, 40.0f, 65.0f, 0.0f, 0, 0.0f,
      1, 74.96961975097656f, 0, 0, 100.0f, 2, 0, 100.0f },
    { "Mini Riser", "Mini_Riser_thrennox",
      5, 0, 5.0f, 40.0f, 65.0f, 100.0f, 0, 0.0f,
      1, 0.0f, 2, 1, 100.0f, 1, 1, 100.0f },
    { "Pan Pulse", "Pan_Pulse_thrennox",
      5, 0, 5.0f, 40.0f, 65.0f, 100.0f, 1, 180.0f,
      0, 0.0f, 0, 0, 35.0f, 2, 1, 100.0f },
    { "Utter Annihilation", "Utter_Annihilation_thrennox",
      5, 0, 0.5f, 0.5f, 51.7869987487793f, 100.0f, 1, 90.44377899169922f,
      1, 100.0f, 0, 0, 100.0f, 2, 1, 100.0f },
    { "Warm Tremolo", "Warm_Tremolo_thrennox",
      6, 0, 0.5f, 0.5f, 46.56900787353516f, 55.95485687255859f, 0, 0.0f,
      1, 74.96527862548828f, 0, 0, 35.03689193725586f, 0, 0, 55.95485687255859f },
    { "Wide Movement", "Wide_Movement_thrennox",
      4, 0, 186.0238494873047f, 41.5859489440918f, 67.138427734375f, 36.63158798217773f, 1, 139.2318267822266f,
      1, 74.91536712646484f, 0, 0, 29.79751205444336f, 0, 1, 36.63158798217773f },
};

TEST (FactoryPresets, NamesAreTheTenSortedIgnoringCase)
{
    juce::StringArray expected;
    for (const auto& preset : factoryPresets)
        expected.add (preset.name);

    // Comparing the whole arrays catches a missing, additional or misplaced name at once.
    EXPECT_EQ (ui::presets::factoryNames(), expected);
}

TEST (FactoryPresets, EachLoadsItsValuesAndTheVersion8Defaults)
{
    for (const auto& preset : factoryPresets)
    {
        // A new processor for each row keeps one preset's values from hiding a gap in the next.
        // The four values set below differ from what a load without them would show: rateMode and
        // rateHz must be overwritten with 0 and 2, while bypass and the width must survive.
        Processor processor;
        helpers::setPlain (processor, ids::bypass, 1.0f);
        helpers::setPlain (processor, ids::rateMode, 1.0f);
        helpers::setPlain (processor, ids::rateHz, 9.0f);
        processor.editorWidth.store (1234);

        // Stops the test on failure, since the comparisons below would otherwise report the values
        // set up above as wrong preset values.
        ASSERT_TRUE (ui::presets::loadFactory (processor, preset.name)) << preset.name;

        // clang-format off
        const struct { const char* id; float value; } stored[] = {
            { ids::rateDial, preset.rateDial },         { ids::timing, 0 },
            { ids::snapRate, preset.snapRate },         { ids::attackMs, preset.attackMs },
            { ids::releaseMs, preset.releaseMs },       { ids::lengthPct, preset.lengthPct },
            { ids::depthPct, preset.depthPct },         { ids::stereoMode, preset.stereoMode },
            { ids::stereoPhase, preset.stereoPhase },   { ids::buildEnabled, preset.buildEnabled },
            { ids::buildPct, preset.buildPct },         { ids::filterType, preset.filterType },
            { ids::harmonicMode, preset.harmonicMode }, { ids::drivePct, preset.drivePct },
            { ids::driveCharacter, preset.driveCharacter }, { ids::driveLink, preset.driveLink },
            { ids::rateMode, 0 },                       { ids::runWhileStopped, 0 },
        };
        // clang-format on

        for (const auto& s : stored)
            EXPECT_EQ (rawValue (processor, s.id), s.value) << preset.name << ": " << s.id;

        // 2.0 and the stored trim of 3.6e-7 dB pass through the parameters'
        // single-precision normalised ranges and may land a rounding step away.
        EXPECT_FLOAT_EQ (rawValue (processor, ids::rateHz), 2.0f) << preset.name;
        // The tolerance is absolute because a relative one would be far too narrow this close to
        // zero. With 1.0e-6 a result of exactly 0 passes too, being about 3.6e-7 away.
        EXPECT_NEAR (rawValue (processor, ids::outputDb), 3.576278686523438e-7, 1.0e-6) << preset.name;

        // Kept apart from the depth itself: Just Distortion stores a depth of 0 but a last active
        // depth of 100.
        EXPECT_EQ (processor.lastActiveDepth.load(), preset.lastActiveDepth) << preset.name;
        // The resources carry no independentPan attribute, so this checks what its absence loads
        // as.
        EXPECT_FALSE (processor.independentPan.load()) << preset.name;
        EXPECT_TRUE (processor.soundRevision.load()) << preset.name;
        EXPECT_TRUE (processor.driveModel.load()) << preset.name;

        // The resource does hold a bypass parameter and an editorWidth of 960, so keeping 1 and
        // 1234 shows that loading a preset passes over both.
        EXPECT_EQ (rawValue (processor, ids::bypass), 1.0f) << preset.name << ": bypass stays";
        EXPECT_EQ (processor.editorWidth.load(), 1234) << preset.name << ": width stays";
    }
}

TEST (FactoryPresets, ResourcesAreVersion8BlocksWithTheEighteenParameters)
{
    // The ids a block must hold, no more and no fewer. The run_while_stopped switch is not among
    // them, which is why the loading test expects it at its default of 0.
    const std::set<juce::String> version8 = {
        "rate_dial", "timing", "snap_rate", "attack_ms", "release_ms", "length_pct", "depth_pct",
        "stereo_mode", "stereo_phase", "build_enabled", "build_pct", "filter_type", "harmonic_mode",
        "drive_pct", "drive_character", "drive_link", "output_db", "bypass"
    };

    for (const auto& preset : factoryPresets)
    {
        // Filled in by getNamedResource, which returns null for a name it does not know.
        int size = 0;
        const auto* data = BinaryData::getNamedResource (preset.resource, size);
        ASSERT_NE (data, nullptr) << preset.resource;
        EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename (preset.resource)),
                   juce::String (preset.name) + ".thrennox");

        // Eight header bytes and the closing zero make nine, so at least one byte of XML must
        // remain before the offsets below are used.
        ASSERT_GT (size, 9);
        EXPECT_EQ (juce::String (data, 4), "VC2!") << preset.name;
        EXPECT_EQ (data[size - 1], 0) << preset.name;

        // Skips the header and leaves out the closing zero: a block of 1000 bytes would have 991
        // bytes of text, from index 8 to 998.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (data + 8, size - 9));
        ASSERT_NE (xml, nullptr) << preset.name;
        EXPECT_EQ (xml->getTagName(), "ThrennoxState");

        // clang-format off
        const struct { const char* name; const char* text; } attributes[] = {
            { "schemaVersion", "8" }, { "unifiedRate", "1" }, { "soundRevision", "1" },
            { "driveModel", "1" },    { "editorWidth", "960" },
        };
        // clang-format on

        EXPECT_EQ (xml->getNumAttributes(), 6) << preset.name;
        // Its value differs between presets, so only its presence is checked here. With the five
        // attributes listed above it makes up the count of six, which leaves no room for an
        // unlisted one.
        EXPECT_TRUE (xml->hasAttribute ("lastActiveDepth")) << preset.name;
        EXPECT_FALSE (xml->hasAttribute ("independentPan")) << preset.name;

        for (const auto& a : attributes)
            EXPECT_EQ (xml->getStringAttribute (a.name), a.text) << preset.name << ": " << a.name;

        // Collected in a set so that the order of the PARAM elements in the file does not matter.
        std::set<juce::String> ids;
        for (const auto* child : xml->getChildIterator())
        {
            EXPECT_EQ (child->getTagName(), "PARAM") << preset.name;
            ids.insert (child->getStringAttribute ("id"));
        }

        EXPECT_EQ (ids, version8) << preset.name;
        // Compared as text, so the stored digits themselves must stay as they are.
        EXPECT_EQ (xml->getChildByAttribute ("id", "output_db")->getStringAttribute ("value"),
                   "3.576278686523438e-7")
            << preset.name;
    }
}

TEST (FactoryPresets, NamesMatchExactlyAndAMissOrRefusalChangesNothing)
{
    Processor processor;
    // None of the presets has an attack of 77 or turns independentPan on, so a preset loaded by
    // mistake would have something to change.
    helpers::setPlain (processor, ids::attackMs, 77.0f);
    processor.independentPan.store (true);
    const auto before = pictureOf (processor);

    // A difference in case, an added extension, a trailing blank, an empty name and an unknown
    // one: none may be matched loosely.
    for (const char* name : { "pan pulse", "Pan Pulse.thrennox", "Pan Pulse ", "", "Nothing" })
    {
        EXPECT_FALSE (ui::presets::loadFactory (processor, name)) << name;
        EXPECT_TRUE (pictureOf (processor) == before) << name;
    }

    // The exact name works on the same processor, so the refusals above were due to the names.
    EXPECT_TRUE (ui::presets::loadFactory (processor, "Pan Pulse"));
    EXPECT_EQ (rawValue (processor, ids::runWhileStopped), 0.0f);
}

} // namespace
