#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace ui
{
class SystemActions;

// Texts of the warning shown when the manual cannot be exported or opened.
inline constexpr const char* manualWarningTitle = "Manual could not open";
inline constexpr const char* manualWarningMessage =
    "The bundled PDF could not be opened. Check that a PDF reader is installed "
    "and that your user documents folder is writable.";

// Where the bundled manual is exported: a folder per plug-in version inside the
// user's application-data folder, so manuals of different versions never mix.
juce::File manualLocation();

// Makes sure target holds the manual compiled into the plug-in (resource
// ThrennoxManual_pdf). An identical copy is left untouched; anything else at
// that path is replaced through a temporary file beside it, so the target is
// either the old file or the complete new one. True when target holds the
// manual afterwards.
bool exportManual (const juce::File& target);

// The same with the bytes to export given directly.
bool exportManual (const juce::File& target, const void* bytes, std::size_t numBytes);

// Exports the manual to target and asks the system to open it with its default
// application; on either failure shows the manual warning through actions.
// Returns whether the manual was opened.
bool exportAndOpenManual (SystemActions& actions, const juce::File& target);
} // namespace ui
