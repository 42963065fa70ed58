#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace render
{

// Exit codes, one per kind of failure, so that scripts can tell them apart.
enum class Exit : int
{
    ok = 0,
    renderFailed = 1, // the plug-in or the file system failed during the render
    usage = 2,        // the command line itself is wrong
    bundle = 3,       // no loadable Thrennox.vst3 at the chosen path
    input = 4,        // the input file cannot be read or is not supported
    settings = 5,     // unknown preset, refused state, unknown parameter or value out of range
    output = 6,       // the output file cannot be written
    interrupted = 130 // stopped by a signal; nothing written
};

// What went wrong, as one line for the terminal.
struct Failure
{
    Exit code = Exit::renderFailed;
    juce::String message;
};

using MaybeFailure = std::optional<Failure>;

inline Failure fail (Exit code, const juce::String& message)
{
    return { code, message };
}

} // namespace render
