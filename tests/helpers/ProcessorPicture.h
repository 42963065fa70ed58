/*
 * Captures a processor's restorable state as a plain value, so that a test can take one picture
 * before an operation and one after and compare them. pictureOf walks ids::all, storing the raw
 * and the normalised value of each parameter at the same index, then loads the remaining atomics.
 * The equality operators compare two pictures and describe turns one into text for a failure
 * message. setPlain and restore change the processor between pictures.
 */
#pragma once

#include "Processor.h"

#include <array>
#include <sstream>
#include <string>

namespace helpers
{

// Everything a state restore may change, as host and editor see it: every
// parameter's raw value and normalised host value, the three flags, the last
// active depth and the editor width.
struct ProcessorPicture
{
    std::array<float, ids::count> raw {};
    std::array<float, ids::count> normalised {};
    bool independentPan = false, soundRevision = false, driveModel = false;
    float lastActiveDepth = 0.0f;
    int editorWidth = 0;

    // Floats are compared exactly, so a restore that is off by one rounding step already counts as
    // a change, and a picture holding a NaN is unequal even to itself.
    bool operator== (const ProcessorPicture& other) const
    {
        return raw == other.raw && normalised == other.normalised
            && independentPan == other.independentPan && soundRevision == other.soundRevision
            && driveModel == other.driveModel && lastActiveDepth == other.lastActiveDepth
            && editorWidth == other.editorWidth;
    }

    bool operator!= (const ProcessorPicture& other) const { return ! (*this == other); }

    std::string describe() const
    {
        std::ostringstream out;
        // Nine significant digits tell any two different floats apart: 0.1f prints as 0.100000001,
        // where the default six digits would give 0.1.
        out.precision (9);

        for (int i = 0; i < ids::count; ++i)
            out << ids::all[i] << '=' << raw[(size_t) i] << ' ';

        out << "independentPan=" << independentPan << " soundRevision=" << soundRevision
            << " driveModel=" << driveModel << " lastActiveDepth=" << lastActiveDepth
            << " editorWidth=" << editorWidth;
        return out.str();
    }
};

inline ProcessorPicture pictureOf (Processor& processor)
{
    ProcessorPicture p;

    // Each value is loaded on its own, not as one snapshot, so nothing else may change the
    // processor meanwhile. Every id in ids::all must exist in the tree, as the lookups are
    // dereferenced unchecked.
    for (int i = 0; i < ids::count; ++i)
    {
        p.raw[(size_t) i] = processor.parameterTree.getRawParameterValue (ids::all[i])->load();
        p.normalised[(size_t) i] = processor.parameterTree.getParameter (ids::all[i])->getValue();
    }

    p.independentPan = processor.independentPan.load();
    p.soundRevision = processor.soundRevision.load();
    p.driveModel = processor.driveModel.load();
    p.lastActiveDepth = processor.lastActiveDepth.load();
    p.editorWidth = processor.editorWidth.load();
    return p;
}

inline float rawValue (Processor& processor, const char* id)
{
    return processor.parameterTree.getRawParameterValue (id)->load();
}

// Sets a parameter in its own units, as a host would.
inline void setPlain (Processor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    // The host call takes a normalised value, so the plain one goes through the parameter's own
    // range first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline bool restore (Processor& processor, const juce::MemoryBlock& block, bool asPreset)
{
    return processor.restoreState (block.getData(), static_cast<int> (block.getSize()), asPreset);
}

} // namespace helpers
