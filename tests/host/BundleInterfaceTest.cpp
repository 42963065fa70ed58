// What a host sees of Thrennox.vst3: identity, parameters, buses, latency,
// programs and MIDI.
#include "helpers/HostedBundle.h"

namespace
{

using BundleInterface = HostedBundle;

// Compares what the loaded plug-in reports through the host's API with literal values, so a
// changed name, order, default or bus rule fails here. The tests share no state of their own; each
// works on the fixture's plugin. Identity, parameters and layouts are read without preparing for
// playback, while the silence test prepares after its layout request and the latency test prepares
// before it asks.
TEST_F (BundleInterface, IdentityAsTheHostReadsIt)
{
    const auto d = plugin->getPluginDescription();
    EXPECT_EQ (d.name, "Thrennox");
    EXPECT_EQ (d.manufacturerName, "Ostrawen");
    EXPECT_EQ (d.version, "1.3.0");
    EXPECT_EQ (d.category, "Fx|Modulation");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (plugin->getName(), "Thrennox");
}

TEST_F (BundleInterface, TwentyOneParametersWithTheirNamesLabelsAndDefaults)
{
    // clang-format off
    struct Expected { const char* name; const char* label; const char* defaultText; int steps; };
    // Rows follow the host's parameter order, and defaults below runs parallel to them, so a new
    // parameter needs an entry in both at the same index. A step count of 0 marks a continuous
    // parameter.
    const Expected table[] = {
        { "Rate", "", "1/8", 8 },            { "Timing", "", "Straight", 3 },
        { "Rate snap", "", "Off", 2 },       { "Attack", "ms", "", 0 },
        { "Release", "ms", "", 0 },          { "Length", "%", "", 0 },
        { "Depth", "%", "", 0 },             { "Stereo mode", "", "Pulse", 2 },
        { "Stereo phase", "degrees", "", 0 }, { "Build on", "", "Off", 2 },
        { "Build", "%", "", 0 },             { "Filter type", "", "Low-pass", 3 },
        { "Harmonic mode", "", "Off", 2 },   { "Drive", "%", "", 0 },
        { "Drive character", "", "Warm", 3 }, { "Drive link", "", "On", 2 },
        { "Output", "dB", "", 0 },           { "Bypass", "", "Off", 2 },
        { "Rate mode", "", "Sync", 2 },      { "Rate Hz", "Hz", "", 0 },
        { "Run while stopped", "", "On", 2 },
    };
    // clang-format on
    const float defaults[] = { 5.0f / 7.0f, 0, 0, (5.0f - 0.5f) / 249.5f, (40.0f - 0.5f) / 499.5f,
                               (65.0f - 5.0f) / 95.0f, 1, 0, 0, 0, 0.75f, 0, 0, 0.35f, 0, 1,
                               0.8f, 0, 0, -1, 1 };

    const auto& all = plugin->getParameters();
    // The loop below indexes the list up to 20, so a wrong count has to end the test here.
    ASSERT_EQ (all.size(), 21);

    for (int i = 0; i < 21; ++i)
    {
        const auto& e = table[i];
        auto* p = all[i];
        EXPECT_EQ (p->getName (100), e.name) << i;
        EXPECT_EQ (p->getLabel(), e.label) << e.name;
        // A negative entry means the default is checked elsewhere; only Rate Hz at index 19 has
        // one. The others are normalised: Length's 65 % in 5 to 100 is 60 / 95, about 0.632.
        if (defaults[i] >= 0.0f)
        {
            EXPECT_NEAR (p->getDefaultValue(), defaults[i], 1e-5) << e.name;
        }
        if (e.steps > 0)
        {
            EXPECT_EQ (p->getNumSteps(), e.steps) << e.name;
            EXPECT_TRUE (p->getText (p->getDefaultValue(), 100).equalsIgnoreCase (e.defaultText)) << e.name;
        }
    }

    // The skewed Hz range: the default 2 Hz sits at (1.99 / 39.99)^0.35.
    EXPECT_NEAR (all[19]->getDefaultValue(), std::pow (1.99 / 39.99, 0.35), 1e-5);
    // Index 17 is Bypass.
    EXPECT_TRUE (all[17]->isAutomatable());
}

TEST_F (BundleInterface, OnlyMatchingMonoOrStereoBusesAreAccepted)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto tryLayout = [this] (juce::AudioChannelSet in, juce::AudioChannelSet out) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return plugin->setBusesLayout (layout);
    };

    EXPECT_TRUE (tryLayout (mono, mono));
    EXPECT_TRUE (tryLayout (stereo, stereo));
    EXPECT_FALSE (tryLayout (mono, stereo));
    EXPECT_FALSE (tryLayout (stereo, mono));
}

TEST_F (BundleInterface, DeactivatedInputBusIsRefusedAndHeardAsSilence)
{
    // VST3 lets a host deactivate any bus. The processor refuses a layout
    // without its input, so the wrapper keeps it stereo and feeds it silence.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::disabled());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // The result is not asserted; the test rests on what the blocks below contain.
    plugin->setBusesLayout (layout);
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int block = 0; block < 10; ++block)
    {
        // Processing overwrites the buffer in place, so the input is written anew for each block.
        // Otherwise the later blocks would start from the silence of the first and prove nothing.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f);
        process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "block " << block;
    }
}

TEST_F (BundleInterface, NoLatencyNoTailOneProgramNoMidi)
{
    prepare();
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_LE (plugin->getNumPrograms(), 1);
    // A host may be shown no program at all, and then there is no index 0 to ask for a name.
    if (plugin->getNumPrograms() == 1)
    {
        EXPECT_EQ (plugin->getProgramName (0), "Default");
    }
    EXPECT_TRUE (plugin->hasEditor());
}

} // namespace
