#include "ui/Manual.h"

#include "ui/SystemActions.h"
#include "ui/WholeFileWrite.h"

#include "BinaryData.h"

#include <cstring>

namespace ui
{
juce::File manualLocation()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Ostrawen/Thrennox/Manuals/" THRENNOX_VERSION "/Thrennox - User Manual.pdf");
}

bool exportManual (const juce::File& target)
{
    int size = 0;
    const auto* bytes = BinaryData::getNamedResource ("ThrennoxManual_pdf", size);

    if (bytes == nullptr || size <= 0)
        return false;

    return exportManual (target, bytes, static_cast<std::size_t> (size));
}

namespace
{
    // True only when the whole file could be read and equals the bytes exactly.
    bool holdsExactly (const juce::File& file, const void* bytes, std::size_t numBytes)
    {
        if (! file.existsAsFile() || file.getSize() != static_cast<juce::int64> (numBytes))
            return false;

        juce::MemoryBlock existing;

        // loadFileAsData reports failure unless it read as many bytes as the file holds.
        if (! file.loadFileAsData (existing) || existing.getSize() != numBytes)
            return false;

        return std::memcmp (existing.getData(), bytes, numBytes) == 0;
    }
} // namespace

bool exportManual (const juce::File& target, const void* bytes, std::size_t numBytes)
{
    if (target == juce::File() || bytes == nullptr || numBytes == 0)
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    // Opening the manual again is the common case: compare, write nothing.
    if (holdsExactly (target, bytes, numBytes))
        return true;

    // The temporary file lives beside the target, so the final step is a rename
    // within one folder; its destructor deletes it whatever happened.
    juce::TemporaryFile temporary (target);

    if (! writeWholeFile (temporary.getFile(), bytes, numBytes))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool exportAndOpenManual (SystemActions& actions, const juce::File& target)
{
    if (exportManual (target) && actions.openWithDefaultApplication (target))
        return true;

    actions.showWarning (manualWarningTitle, manualWarningMessage);
    return false;
}
} // namespace ui
