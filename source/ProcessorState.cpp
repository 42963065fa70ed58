#include "Processor.h"

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameterTree.copyState();
    state.removeAllProperties (nullptr);   // root attributes are written in a fixed order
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

// The reader with its schema migrations lands with the state format work;
// until then every block is refused and nothing changes.
bool Processor::restoreState (const void*, int, bool)
{
    return false;
}
