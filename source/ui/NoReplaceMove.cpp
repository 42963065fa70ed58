#include "ui/NoReplaceMove.h"

#if JUCE_LINUX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ui
{
bool moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
#if JUCE_LINUX
    const auto source = from.getFullPathName().toRawUTF8();
    const auto target = to.getFullPathName().toRawUTF8();

    if (::renameat2 (AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return true;

    // Some file systems cannot rename without replacing; a hard link is just
    // as exclusive there, and the source name is dropped once it stands.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;

    if (::link (source, target) != 0)
        return false;

    ::unlink (source);
    return true;
#else
    return ! to.exists() && from.moveFileTo (to);
#endif
}
} // namespace ui
