#pragma once

#include "hosting/BundleHost.h"
#include "hosting/SimulatedPlayHead.h"

#include <gtest/gtest.h>

// The built Thrennox.vst3, loaded through the framework's VST3 hosting the way
// a DAW loads it. Everything is reached through the plug-in interface only.
struct HostedBundle : ::testing::Test
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    hosting::SimulatedPlayHead playHead;

    void SetUp() override
    {
        juce::String error;
        plugin = hosting::loadBundle (juce::File (THRENNOX_TEST_BUNDLE), sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->setPlayHead (&playHead);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    juce::AudioProcessorParameter* parameter (const juce::String& name) const
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    // Sets a parameter from its text, as a host's generic editor does.
    void setText (const juce::String& name, const juce::String& text)
    {
        auto* p = parameter (name);
        ASSERT_NE (p, nullptr) << name;
        p->setValueNotifyingHost (p->getValueForText (text));
    }

    void prepare (int channels = 2)
    {
        ASSERT_TRUE (hosting::useChannels (*plugin, channels));
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    // One block through the plug-in; the transport advances afterwards.
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        playHead.advance (buffer.getNumSamples(), sampleRate);
    }
};
