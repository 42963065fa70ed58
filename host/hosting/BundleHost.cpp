/*
 * Loads a VST3 bundle into a hosted instance and gives callers the means to set its channels, find
 * its parameters and move its state in and out. An instance comes from loadBundle, and the other
 * functions work on it without keeping anything between calls. The two state functions are a pair:
 * one wraps the plug-in's own block in the XML that the framework's hosting expects, the other
 * unwraps it again.
 */
#include "BundleHost.h"

namespace hosting
{

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error)
{
    // exists() accepts folders as well as files, which matters because a VST3 bundle is normally a
    // folder.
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

    // An empty list must stop here, since types[0] is read below.
    if (types.isEmpty())
    {
        error = bundle.getFullPathName() + " holds no loadable VST3 plug-in";
        return nullptr;
    }

    juce::AudioPluginFormatManager manager;
    // The manager takes ownership of the format it is given, so it gets a new one and not the
    // local scanner above.
    manager.addFormat (new juce::VST3PluginFormat());

    juce::String message;
    // Only the first type found is loaded, even if the bundle describes several.
    auto instance = manager.createPluginInstance (*types[0], sampleRate, blockSize, message);

    if (instance == nullptr)
        error = "could not load " + bundle.getFullPathName() + (message.isEmpty() ? juce::String() : ": " + message);

    return instance;
}

bool useChannels (juce::AudioPluginInstance& instance, int channels)
{
    // Every count other than 1 asks for stereo, so the caller has to keep to 1 or 2.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return instance.setBusesLayout (layout);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& parameterId)
{
    // The wrapper's number is the ID's hash, with the sign bit cleared for
    // hosts that ignore negative IDs; both forms are accepted.
    const auto hash = static_cast<juce::uint32> (parameterId.hashCode());
    // The hash is made unsigned so that it never prints with a minus sign. A hash of 0x80000005 is
    // matched as 2147483653 or, with the sign bit cleared, as 5.
    const juce::String published[] = { parameterId, juce::String (hash), juce::String (hash & 0x7fffffffu) };

    // The first match wins; parameters that expose no ID fail the cast and are passed over.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            for (const auto& id : published)
                if (withId->getParameterID() == id)
                    return parameter;

    return nullptr;
}

void restorePluginState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState)
{
    // The framework's VST3 hosting keeps the component state as base64 text
    // inside its own XML block; the controller follows the component.
    juce::XmlElement state ("VST3PluginState");
    // MemoryBlock's base64 text is the framework's own form, with the size in front, so it has to
    // be read back by fromBase64Encoding as in savedPluginState.
    state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    instance.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

juce::MemoryBlock savedPluginState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    // Data that is not the framework's XML block gives null here, and the result then stays empty,
    // as it does when the IComponent element is absent.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));

    juce::MemoryBlock component;
    if (xml != nullptr)
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}

} // namespace hosting
