/*
 * Turns a VST3 bundle on disk into a plug-in instance through staged checks, each failing with its
 * own error text, and then lets the caller request mono or stereo for it.
 */
#include "BundleHost.h"

namespace hosting
{

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;

    if (! format.fileMightContainThisPluginType (bundle.getFullPathName()))
    {
        error = bundle.getFullPathName() + " is not a VST3 bundle";
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = bundle.getFullPathName() + " holds no loadable VST3 plug-in";
        return nullptr;
    }

    juce::AudioPluginFormatManager manager;
    // The manager deletes the formats added to it, so it needs its own heap object, not the stack
    // one used for scanning.
    manager.addFormat (new juce::VST3PluginFormat());

    juce::String message;
    // A bundle may describe several plug-ins; only the first found is created.
    auto instance = manager.createPluginInstance (*types[0], sampleRate, blockSize, message);

    if (instance == nullptr)
        error = "could not load " + bundle.getFullPathName() + (message.isEmpty() ? juce::String() : ": " + message);

    return instance;
}

bool useChannels (juce::AudioPluginInstance& instance, int channels)
{
    // Any count other than 1 selects stereo, so 6 also requests two channels.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return instance.setBusesLayout (layout);
}

} // namespace hosting
