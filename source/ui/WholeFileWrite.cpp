#include "ui/WholeFileWrite.h"

namespace ui
{
bool writeWholeFile (const juce::File& file, const void* bytes, std::size_t numBytes)
{
    if (bytes == nullptr && numBytes > 0)
        return false;

    {
        // Without a buffer every write goes straight to the system and a
        // short one comes back as a failed write, instead of being lost in a
        // later flush whose result the stream keeps to itself.
        juce::FileOutputStream out (file, 0);

        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
            return false;

        if (numBytes > 0 && ! out.write (bytes, numBytes))
            return false;

        // Also syncs the file, so a late write error shows here.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return file.getSize() == static_cast<juce::int64> (numBytes);
}
} // namespace ui
