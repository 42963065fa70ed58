#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

// Sets PATH for the lifetime of the object; programs started meanwhile (the
// shell of the framework's open request among them) inherit it.
class ScopedSearchPath
{
public:
    explicit ScopedSearchPath (const juce::String& path)
    {
        if (const char* value = std::getenv ("PATH"))
            saved = value;
        ::setenv ("PATH", path.toRawUTF8(), 1);
    }

    ~ScopedSearchPath()
    {
        if (saved)
            ::setenv ("PATH", saved->c_str(), 1);
        else
            ::unsetenv ("PATH");
    }

    ScopedSearchPath (const ScopedSearchPath&) = delete;
    ScopedSearchPath& operator= (const ScopedSearchPath&) = delete;

private:
    std::optional<std::string> saved;
};

// Whether the one program the framework's open request tries by its full path
// (a browser set up as the system's default) is there; it looks up every
// other one on PATH.
inline bool browserAlternativeExists()
{
    return ::access ("/etc/alternatives/x-www-browser", X_OK) == 0;
}
