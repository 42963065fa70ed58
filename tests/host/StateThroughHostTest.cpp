// The state block as a host handles it: Thrennox.vst3 saves its state, the
// host changes parameters and restores the block, and reads the parameters
// back through the plug-in interface. A version-2 block set through the host
// brings back the earlier behaviours, audibly.
#include "helpers/HostedBundle.h"
#include "helpers/StateDocument.h"

#include "Processor.h"
#include "dsp/Engine.h"

#include <cmath>
#include <cstring>

namespace
{

using StateThroughHost = HostedBundle;

constexpr int n = HostedBundle::blockSize;

struct HostView
{
    std::vector<float> values;
    juce::StringArray texts;
};

HostView hostView (juce::AudioPluginInstance& plugin)
{
    HostView view;
    for (auto* p : plugin.getParameters())
    {
        view.values.push_back (p->getValue());
        view.texts.add (p->getCurrentValueAsText());
    }
    return view;
}

TEST_F (StateThroughHost, SavedStateRestoresEveryParameterAsTheHostSeesIt)
{
    // clang-format off
    const std::pair<const char*, const char*> settings[] = {
        { "Rate", "1/16" },       { "Timing", "Dotted" },        { "Rate snap", "1" },
        { "Attack", "33" },       { "Release", "210" },          { "Length", "42" },
        { "Depth", "61" },        { "Stereo mode", "Pan" },      { "Stereo phase", "75" },
        { "Build on", "1" },      { "Build", "18" },             { "Filter type", "Peak" },
        { "Harmonic mode", "1" }, { "Drive", "64" },             { "Drive character", "Grit" },
        { "Drive link", "0" },    { "Output", "-4.5" },          { "Rate mode", "Hz" },
        { "Rate Hz", "7.25" },    { "Run while stopped", "0" },
    };
    // clang-format on

    for (const auto& [name, text] : settings)
        setText (name, text);
    prepare();

    // The host pushes parameter changes to the plug-in with the next block.
    juce::AudioBuffer<float> buffer (2, n);
    buffer.clear();
    process (buffer);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto expected = hostView (*plugin);

    const auto block = hosting::savedPluginState (*plugin);
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    const auto document = juce::parseXML (helpers::textOf (block));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("schemaVersion"), "10");
    EXPECT_EQ (document->getChildByAttribute ("id", "release_ms")->getDoubleAttribute ("value"), 210.0);

    // Move everything somewhere else, then restore.
    for (auto* p : plugin->getParameters())
        p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.9f : 0.1f);
    process (buffer);
    ASSERT_NE (hostView (*plugin).values, expected.values);

    plugin->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    process (buffer);

    const auto restored = hostView (*plugin);
    ASSERT_EQ (restored.values.size(), expected.values.size());

    for (size_t i = 0; i < expected.values.size(); ++i)
    {
        const auto name = plugin->getParameters()[(int) i]->getName (100);
        EXPECT_EQ (restored.values[i], expected.values[i]) << name;
        EXPECT_EQ (restored.texts[(int) i], expected.texts[(int) i]) << name;
    }

    // And the plug-in itself holds the restored values: its next block says so.
    const auto again = juce::parseXML (helpers::textOf (hosting::savedPluginState (*plugin)));
    EXPECT_EQ (again->getChildByAttribute ("id", "release_ms")->getDoubleAttribute ("value"), 210.0);
    EXPECT_EQ (again->getChildByAttribute ("id", "stereo_mode")->getDoubleAttribute ("value"), 1.0);
}

TEST_F (StateThroughHost, Version2BlockPlaysWithTheEarlierBehaviours)
{
    const auto version2 = helpers::Document (2).block();

    hosting::restorePluginState (*plugin, version2);

    // The migrated values as the host sees them.
    EXPECT_EQ (parameter ("Rate")->getCurrentValueAsText(), "1/8");
    EXPECT_EQ (parameter ("Drive character")->getCurrentValueAsText(), "Heavy");
    EXPECT_EQ (parameter ("Stereo mode")->getCurrentValueAsText(), "Pulse");
    EXPECT_EQ (parameter ("Run while stopped")->getValue(), 0.0f);

    // Pan with a wide phase: the earlier Pan follows the envelopes, the
    // current one a cosine, so the two revisions sound clearly apart.
    setText ("Stereo mode", "Pan");
    setText ("Stereo phase", "90");
    prepare();

    // The same state and settings in a processor of our own give the snapshot
    // the bundle's engine runs on.
    Processor local;
    ASSERT_TRUE (local.restoreState (version2.getData(), static_cast<int> (version2.getSize()), false));
    for (const char* name : { "Stereo mode", "Stereo phase" })
        for (auto* p : local.getParameters())
            if (p->getName (100) == name)
                p->setValueNotifyingHost (parameter (name)->getValue());

    const auto earlier = local.parameters();
    ASSERT_FALSE (earlier.soundRevision);
    ASSERT_TRUE (earlier.driveModel);
    ASSERT_FALSE (earlier.independentPan);
    ASSERT_EQ (earlier.stereoMode, 1);

    auto current = earlier;
    current.soundRevision = current.driveModel = current.independentPan = true;

    pulse::Engine earlierEngine, currentEngine;
    earlierEngine.prepare (sampleRate);
    currentEngine.prepare (sampleRate);

    juce::Random noise (5);
    double largestMismatch = 0.0, revisionDifference = 0.0;

    for (int block = 0; block < 120; ++block)
    {
        pulse::Timing timing;
        timing.ppqPosition = *playHead.ppqPosition;
        timing.bpm = 120.0;
        timing.isPlaying = true;
        timing.positionValid = true;
        timing.timeSigNumerator = 4;
        timing.timeSigDenominator = 4;

        juce::AudioBuffer<float> bundle (2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                bundle.setSample (ch, i, noise.nextFloat() - 0.5f);

        juce::AudioBuffer<float> viaEarlier (bundle), viaCurrent (bundle);
        process (bundle);
        earlierEngine.process (viaEarlier.getArrayOfWritePointers(), 2, n, earlier, timing, false);
        currentEngine.process (viaCurrent.getArrayOfWritePointers(), 2, n, current, timing, false);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const double out = bundle.getSample (ch, i);
                largestMismatch = std::max (largestMismatch, std::abs (out - viaEarlier.getSample (ch, i)));
                revisionDifference = std::max (revisionDifference, std::abs (out - viaCurrent.getSample (ch, i)));
            }
    }

    EXPECT_LT (largestMismatch, 1.0e-6) << "the bundle does not play the earlier revision";
    EXPECT_GT (revisionDifference, 0.05) << "the earlier and current revisions sound the same here";
    std::cout << "[ version 2 ] bundle vs earlier-revision engine " << largestMismatch
              << ", vs current-revision engine " << revisionDifference << "\n";
}

} // namespace
