/*
 * Keeps file names as raw bytes while listing a folder on Linux and BSD, and decodes them only to
 * make display text. The listing walks the folder with the POSIX calls, tests each name's ending,
 * then its type, and builds the path from the stored bytes; elsewhere JUCE does the search. The
 * display side takes the last part of a path and steps through it with a strict UTF-8 decoder.
 */
#include "ui/RawFileNames.h"

#include <cstring>
#include <string>

#if JUCE_LINUX || JUCE_BSD
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace ui
{
namespace
{
    // Compares bytes, not decoded characters, so the name need not be valid UTF-8. Going through
    // unsigned char keeps bytes from 0x80 up from becoming negative where char is signed.
    bool endsWithIgnoringCase (const std::string& name, const char* ending)
    {
        const auto length = std::strlen (ending);

        // Without this, name.size() - length below would wrap round for a short name.
        if (name.size() < length)
            return false;

        for (size_t i = 0; i < length; ++i)
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) name[name.size() - length + i])
                != juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) ending[i]))
                return false;

        return true;
    }

    // The length of the valid UTF-8 sequence at bytes[0], and its code point;
    // 0 when the byte does not start one (overlong forms, surrogates and code
    // points past U+10FFFF are not valid).
    int validSequence (const unsigned char* bytes, size_t available, juce::juce_wchar& codePoint)
    {
        const unsigned char lead = bytes[0];

        if (lead < 0x80)
        {
            codePoint = lead;
            return 1;
        }

        // Bytes 0x80 to 0xc1 are continuations or leads of overlong forms, and from 0xf5 up the
        // value would pass U+10FFFF.
        const int length = lead >= 0xc2 && lead <= 0xdf ? 2
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                        : 0;

        if (length == 0 || available < static_cast<size_t> (length))
            return 0;

        // The mask keeps the lead's payload bits: 0x1f, 0x0f or 0x07 for lengths 2, 3 and 4. For
        // e2 82 ac the value goes 0x2, 0x82, 0x20ac.
        juce::uint32 value = lead & (0x7fu >> length);

        for (int k = 1; k < length; ++k)
        {
            if ((bytes[k] & 0xc0) != 0x80)
                return 0;

            value = (value << 6) | (bytes[k] & 0x3fu);
        }

        const juce::uint32 smallest = length == 3 ? 0x800u : length == 4 ? 0x10000u
                                                                         : 0x80u;

        if (value < smallest || value > 0x10ffffu || (value >= 0xd800u && value <= 0xdfffu))
            return 0;

        codePoint = static_cast<juce::juce_wchar> (value);
        return length;
    }
}

juce::Array<juce::File> filesWithExtension (const juce::File& folder, const char* extension)
{
#if JUCE_LINUX || JUCE_BSD
    juce::Array<juce::File> found;
    const auto folderPath = folder.getFullPathName().toStdString();

    if (folderPath.empty())
        return found;

    DIR* directory = ::opendir (folderPath.c_str());

    if (directory == nullptr)
        return found;

    while (const dirent* entry = ::readdir (directory))
    {
        const std::string name (entry->d_name);

        if (! endsWithIgnoringCase (name, extension))
            continue;

        const auto path = folderPath + (folderPath.back() == '/' ? "" : "/") + name;
        struct stat info
        {};

        // A link to a regular file passes, while a dangling link or a folder is skipped.
        if (::stat (path.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;

        // Built from the byte range, which the string copies as it is.
        found.add (juce::File (juce::String (juce::CharPointer_UTF8 (path.data()),
                                             juce::CharPointer_UTF8 (path.data() + path.size()))));
    }

    ::closedir (directory);
    return found;
#else
    // Elsewhere file names are Unicode by the file system's own rules.
    return folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension,
                                  juce::File::FollowSymlinks::yes);
#endif
}

juce::String readableFileName (const juce::File& file)
{
    const char* path = file.getFullPathName().toRawUTF8();
    const char* slash = std::strrchr (path, static_cast<char> (juce::File::getSeparatorChar()));
    const auto* bytes = reinterpret_cast<const unsigned char*> (slash != nullptr ? slash + 1 : path);
    const size_t size = std::strlen (reinterpret_cast<const char*> (bytes));

    juce::String readable;
    // At worst each byte turns into U+FFFD, three bytes in UTF-8; the extra one is for the
    // terminator.
    readable.preallocateBytes (size * 3 + 1);

    for (size_t i = 0; i < size;)
    {
        juce::juce_wchar codePoint = 0;
        const int length = validSequence (bytes + i, size - i, codePoint);

        readable += length > 0 ? codePoint : static_cast<juce::juce_wchar> (0xfffd);
        // A bad byte advances by one only, so decoding picks up again at the next byte: 41 80 42
        // reads as A, U+FFFD, B.
        i += length > 0 ? static_cast<size_t> (length) : 1;
    }

    return readable;
}
} // namespace ui
