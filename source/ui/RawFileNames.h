#pragma once

#include <juce_core/juce_core.h>

// File names as the system stores them. On Linux a name is any run of bytes,
// not necessarily UTF-8, while the framework's strings assume UTF-8: its own
// directory listing sizes such a name by decoding it and then copies the raw
// bytes, which overruns the string it made (a lone continuation byte decodes
// to an early end), and its name functions step through such bytes
// inconsistently, so a name shows with part of its extension.
namespace ui
{
// The regular files directly inside `folder` (symbolic links followed) whose
// names end in `extension`, ignoring case, in no particular order. Each path
// holds the name's bytes exactly as stored, so the file opens whatever they are.
juce::Array<juce::File> filesWithExtension (const juce::File& folder, const char* extension);

// The file's name as readable text: valid UTF-8 as it is, each byte that is
// not part of a valid UTF-8 sequence shown as U+FFFD (the replacement character).
juce::String readableFileName (const juce::File& file);
} // namespace ui
