#include "ui/Presets.h"

#include "ui/NoReplaceMove.h"
#include "ui/RawFileNames.h"
#include "ui/WholeFileWrite.h"

#include "Processor.h"

#include "BinaryData.h"

#include <algorithm>
#include <cstring>

namespace ui::presets
{

juce::StringArray factoryNames()
{
    juce::StringArray names;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName (BinaryData::originalFilenames[i]);

        if (fileName.endsWith (extension))
            names.add (fileName.upToLastOccurrenceOf (extension, false, false));
    }

    names.sort (true);
    return names;
}

juce::File userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Ostrawen/Thrennox/Presets/User");
}

juce::Array<juce::File> userFiles (const juce::File& folder)
{
    auto files = filesWithExtension (folder, extension);

    // Natural order ignoring case; names equal but for case keep a fixed
    // order. Compared as readable text: the framework's own name functions
    // are not safe on names that are not UTF-8.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        const auto nameA = readableFileName (a), nameB = readableFileName (b);
        const auto order = nameA.compareNatural (nameB, false);

        if (order != 0)
            return order < 0;

        return nameA != nameB ? nameA < nameB
                              : std::strcmp (a.getFullPathName().toRawUTF8(), b.getFullPathName().toRawUTF8()) < 0;
    });

    return files;
}

bool loadFactory (Processor& processor, const juce::String& name)
{
    const auto fileName = name + extension;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (fileName != BinaryData::originalFilenames[i])
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);

        return data != nullptr && size > 0 && processor.restoreState (data, size, true);
    }

    return false;
}

bool loadUserFile (Processor& processor, const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maximumFileSize)
        return false;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return false;

    // One byte more than allowed tells a file that grew since it was sized.
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, static_cast<ssize_t> (maximumFileSize + 1));

    if (! in.getStatus().wasOk() || data.getSize() == 0
        || data.getSize() > static_cast<size_t> (maximumFileSize))
        return false;

    return processor.restoreState (data.getData(), static_cast<int> (data.getSize()), true);
}

juce::String displayName (const juce::File& file)
{
    const auto name = readableFileName (file);
    const int dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

namespace
{
    bool fitsInFileName (const juce::String& fileName)
    {
        return static_cast<int> (fileName.getNumBytesAsUTF8()) <= maximumFileNameBytes;
    }

    // folder / name + extension, or the first free numbered name when that
    // is taken. A name too long for a file name once the extension (and the
    // number) is added loses characters from its end until it fits.
    juce::File newPresetFile (const juce::File& folder, juce::String name)
    {
        for (;;)
        {
            auto target = folder.getChildFile (name + extension);

            if (target.exists())
                target = folder.getNonexistentChildFile (name, extension, true);

            const auto shorter = name.dropLastCharacters (1).trimEnd();

            if (fitsInFileName (target.getFileName()) || shorter.isEmpty())
                return target;

            name = shorter;
        }
    }
}

juce::File save (Processor& processor, juce::String name, const juce::File& folder)
{
    name = juce::File::createLegalFileName (name.trim()).substring (0, maximumNameLength).trim();

    if (name.endsWithIgnoreCase (extension))
        name = name.dropLastCharacters (juce::String (extension).length());

    if (name.isEmpty() || folder == juce::File())
        return {};

    if (! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return {};

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // Written under a short hidden name that is not a preset (so any name
    // that fits a file name can be saved), then moved into place only if the
    // name is still free: a failed or interrupted write never leaves a
    // half-written preset behind, and a preset another instance saved under
    // the same name a moment ago is never replaced (this one then takes the
    // next number). The temporary file is deleted whatever happens.
    const auto temporaryName = ".saving-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    const auto temporary = folder.getNonexistentChildFile (temporaryName, ".tmp", false);
    const juce::ScopeGuard removeTemporary { [&temporary] { temporary.deleteFile(); } };

    if (! writeWholeFile (temporary, state.getData(), state.getSize()))
        return {};

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto target = newPresetFile (folder, name);

        if (! fitsInFileName (target.getFileName()))
            return {};

        if (moveWithoutReplacing (temporary, target))
            return target;

        if (! target.exists())
            return {};
    }

    return {};
}

bool deleteUserFile (const juce::File& file)
{
    if (file.getParentDirectory() != userFolder() || ! file.existsAsFile())
        return false;

    return file.deleteFile() && ! file.exists();
}

} // namespace ui::presets
