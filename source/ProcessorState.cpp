#include "Processor.h"
#include "StateBlock.h"

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameterTree.copyState();
    state.removeAllProperties (nullptr); // root attributes are written in a fixed order
    state.setProperty ("lastActiveDepth", static_cast<double> (lastActiveDepth.load()), nullptr);
    state.setProperty ("schemaVersion", 10, nullptr);
    state.setProperty ("independentPan", independentPan.load() ? 1 : 0, nullptr);
    state.setProperty ("unifiedRate", 1, nullptr);
    state.setProperty ("soundRevision", soundRevision.load() ? 1 : 0, nullptr);
    state.setProperty ("driveModel", driveModel.load() ? 1 : 0, nullptr);
    state.setProperty ("editorWidth", editorWidth.load(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes, false);
}

// Everything is read, migrated and checked before anything changes; only a
// finished state is applied, flags first, so that a refused block leaves the
// processor exactly as it was.
bool Processor::restoreState (const void* data, int sizeInBytes, bool asPreset)
{
    if (data == nullptr || sizeInBytes <= 0)
        return false;

    auto restored = state::read (data, static_cast<std::size_t> (sizeInBytes),
                                 parameterTree.copyState(), parameterTree, asPreset);

    if (! restored)
        return false;

    independentPan.exchange (restored->independentPan);
    soundRevision.exchange (restored->soundRevision);
    driveModel.exchange (restored->driveModel);

    parameterTree.replaceState (restored->parameters);

    lastActiveDepth.exchange (restored->lastActiveDepth);

    if (restored->editorWidth)
        editorWidth.exchange (*restored->editorWidth);

    return true;
}
