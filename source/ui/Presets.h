#pragma once

#include <juce_core/juce_core.h>

class Processor;

// The preset library: the factory presets compiled into the resource table
// and the user's preset files. Every load goes through
// Processor::restoreState as a preset, so it keeps the bypass switch and the
// window width, and a refused preset changes nothing. Message thread only.
namespace ui::presets
{
inline constexpr const char* extension = ".thrennox";
inline constexpr juce::int64 maximumFileSize = 1024 * 1024; // larger files are never read
inline constexpr int maximumNameLength = 80;                // characters a saved name keeps
inline constexpr int maximumFileNameBytes = 255;            // the longest file name, in UTF-8 bytes

// The display names of the factory presets, sorted ignoring case.
juce::StringArray factoryNames();

// The per-user preset folder (not created here).
juce::File userFolder();

// The preset files directly inside `folder`, in natural order of their
// file names, ignoring case. A name need not be valid UTF-8.
juce::Array<juce::File> userFiles (const juce::File& folder);

// The name a preset file is shown under: its file name without the
// extension, with any byte that is not valid UTF-8 shown as U+FFFD.
juce::String displayName (const juce::File& file);

// Loads the factory preset with this display name (exact letter case).
bool loadFactory (Processor& processor, const juce::String& name);

// Loads a user preset file of at most maximumFileSize bytes.
bool loadUserFile (Processor& processor, const juce::File& file);

// Saves the current state as a new preset file in `folder` and returns
// it, or returns an invalid file when the name is empty after cleaning or
// the file could not be written whole (nothing is left behind then).
// Never overwrites an existing file. A name is cut to fit a file name.
juce::File save (Processor& processor, juce::String name, const juce::File& folder);

// Deletes a preset file, but only one directly inside the user folder.
bool deleteUserFile (const juce::File& file);
}
