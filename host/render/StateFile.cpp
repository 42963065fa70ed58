#include "render/StateFile.h"

namespace render
{

namespace
{
    juce::String sizeText (juce::int64 bytes)
    {
        constexpr juce::int64 mebibyte = 1024 * 1024;
        return bytes % mebibyte == 0 ? juce::String (bytes / mebibyte) + " MiB" : juce::String (bytes) + " bytes";
    }
}

MaybeFailure readStateFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& bytes)
{
    const auto name = file.getFullPathName();

    if (! file.existsAsFile())
        return fail (Exit::settings, "cannot read state file " + name + ": no such file");

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return fail (Exit::settings, "cannot read state file " + name);

    // The size a device or a pipe reports (0) says nothing, so the limit is
    // kept by reading: one byte more than allowed tells a file that is too large.
    bytes.reset();
    in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (limit + 1));

    if (! in.getStatus().wasOk())
        return fail (Exit::settings, "cannot read state file " + name);

    if (static_cast<juce::int64> (bytes.getSize()) > limit)
        return fail (Exit::settings, "state file " + name + " was refused: larger than " + sizeText (limit));

    return {};
}

} // namespace render
