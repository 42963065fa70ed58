#include "render/SoundSettings.h"

#include "render/ParameterValues.h"
#include "render/StateFile.h"
#include "hosting/BundleHost.h"
#include "Processor.h"
#include "ui/Presets.h"

#include <cmath>

namespace render
{

namespace
{
    juce::RangedAudioParameter* referenceParameter (Processor& reference, const juce::String& id)
    {
        return reference.parameterTree.getParameter (id);
    }

    MaybeFailure loadPreset (Processor& reference, const juce::String& name)
    {
        const auto names = factoryPresetNames();

        if (! names.contains (name))
            return fail (Exit::settings, "unknown preset \"" + name + "\" (--list-presets shows the factory names)");

        if (! ui::presets::loadFactory (reference, name))
            return fail (Exit::settings, "the factory preset \"" + name + "\" was refused");

        return {};
    }

    MaybeFailure loadState (Processor& reference, const juce::File& file)
    {
        // A preset file is never read past the library's limit; a saved
        // state block is far smaller, so the same limit serves both.
        juce::MemoryBlock bytes;

        if (auto failure = readStateFile (file, ui::presets::maximumFileSize, bytes))
            return failure;

        // A .thrennox file is a preset and is loaded as the plug-in's preset
        // browser loads it, keeping the bypass switch; anything else (a pipe
        // too) is a host's saved state and restores everything.
        const bool asPreset = file.hasFileExtension (ui::presets::extension);

        if (! reference.restoreState (bytes.getData(), static_cast<int> (bytes.getSize()), asPreset))
            return fail (Exit::settings, "state file " + file.getFullPathName()
                                             + " was refused: not a Thrennox state block or preset");

        return {};
    }

    MaybeFailure setParameter (Processor& reference, const juce::String& id, const juce::String& text)
    {
        auto* parameter = referenceParameter (reference, id);

        if (parameter == nullptr)
            return fail (Exit::settings, "unknown parameter ID \"" + id + "\" (--list-parameters shows them all)");

        float plain = 0.0f;

        if (auto failure = parsePlainValue (*parameter, text, plain))
            return failure;

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        return {};
    }
}

juce::StringArray factoryPresetNames()
{
    return ui::presets::factoryNames();
}

MaybeFailure applyToReference (const Options& options, Processor& reference)
{
    if (options.preset)
        if (auto failure = loadPreset (reference, *options.preset))
            return failure;

    if (options.state)
        if (auto failure = loadState (reference, *options.state))
            return failure;

    for (const auto& [id, text] : options.sets)
        if (auto failure = setParameter (reference, id, text))
            return failure;

    return {};
}

MaybeFailure applyToHosted (const Options& options, Processor& reference, juce::AudioPluginInstance& hosted)
{
    const auto parameters = reference.getParameters();

    if (options.preset || options.state)
    {
        juce::MemoryBlock block;
        reference.getStateInformation (block);
        hosting::restorePluginState (hosted, block);

        // The bundle answers a state with nothing, so check that it took it.
        for (auto* parameter : parameters)
        {
            const auto id = static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            auto* counterpart = hosting::findParameter (hosted, id);

            if (counterpart == nullptr)
                return fail (Exit::settings, "the plug-in bundle has no parameter \"" + id + "\"");

            if (std::abs (counterpart->getValue() - parameter->getValue()) > 1.0e-6f)
                return fail (Exit::settings, "the plug-in bundle did not take the " + juce::String (options.state ? "state" : "preset")
                                                 + " (its " + id + " stayed as it was)");
        }
    }

    for (const auto& [id, text] : options.sets)
    {
        auto* parameter = referenceParameter (reference, id);
        auto* counterpart = hosting::findParameter (hosted, id);

        if (parameter == nullptr || counterpart == nullptr)
            return fail (Exit::settings, "the plug-in bundle has no parameter \"" + id + "\"");

        // The reference holds the checked value already; the hosted instance
        // gets the same normalised value.
        counterpart->setValueNotifyingHost (parameter->getValue());
    }

    return {};
}

} // namespace render
