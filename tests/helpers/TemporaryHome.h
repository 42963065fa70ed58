#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

// Points the user's home folder, and with it the framework's user locations, at
// a fresh temporary folder for the lifetime of the object, so tests never touch
// the real home. On Linux the framework's application-data folder is ~/.config
// (this framework version does not read XDG_CONFIG_HOME itself; both are set so
// that a version which does also lands in the temporary folder).
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (makeUnique()),
          savedHome (read ("HOME")),
          savedConfigHome (read ("XDG_CONFIG_HOME"))
    {
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        restore ("HOME", savedHome);
        restore ("XDG_CONFIG_HOME", savedConfigHome);
        folder.deleteRecursively();
    }

    const juce::File& path() const noexcept { return folder; }

private:
    // mkdtemp makes the folder atomically, so test processes running side by
    // side (ctest -j) never share one and never delete each other's.
    static juce::File makeUnique()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("thrennox-home-XXXXXX")
                           .getFullPathName()
                           .toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort(); // never fall back to a folder another process may own

        return juce::File (pattern);
    }

    static std::optional<std::string> read (const char* name)
    {
        if (const char* value = std::getenv (name))
            return std::string (value);
        return std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    juce::File folder;
    std::optional<std::string> savedHome, savedConfigHome;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
