#pragma once

#include "StateText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <optional>

// The plug-in state block: "VC2!", an unsigned 32-bit little-endian length,
// the XML text and a zero byte. This unit reads a block of any schema version
// from 1 to 10, migrates it and validates all of it, so that the processor
// only ever applies a finished state or nothing. The text checks and the
// strict number reader (state::readDecimal) are in StateText.h.
namespace state
{
inline constexpr int currentSchemaVersion = 10;
// The editor window's width range: its resize limits, and the range a
// restored width is clamped into.
inline constexpr int minimumEditorWidth = 760;
inline constexpr int maximumEditorWidth = 1520;

// Everything a restore changes, complete and already checked.
struct Restored
{
    juce::ValueTree parameters; // the tree's new state, one PARAM per current parameter
    bool independentPan = true;
    bool soundRevision = true;
    bool driveModel = true;
    float lastActiveDepth = 100.0f;
    std::optional<int> editorWidth; // empty for a preset load, which keeps the window width
};

// Reads `block` against the current tree state (a copy of the tree's state,
// which also supplies the current bypass value for a preset load) and the
// tree's parameters (their ranges and steps). Returns nothing when the block
// is refused. Touches neither the tree nor anything else.
std::optional<Restored> read (const void* block, std::size_t sizeInBytes,
                              const juce::ValueTree& currentState,
                              const juce::AudioProcessorValueTreeState& tree,
                              bool asPreset);
}
