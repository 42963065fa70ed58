#pragma once

#include "render/Failure.h"

#include <juce_core/juce_core.h>

namespace render
{

// Reads a state or preset file named on the command line. Never more than
// `limit` + 1 bytes are read, whatever the file claims to hold, so that a
// device (/dev/zero) or an endless stream is refused as too large, while a
// pipe holding a real block (--state <(cat my.thrennox)) reads like a file.
// On failure returns the one-line reason (exit code `Exit::settings`).
MaybeFailure readStateFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& bytes);

} // namespace render
