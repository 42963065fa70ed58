#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ui
{
// The editor's way to the operating system: message boxes, the file chooser,
// the system file browser and the default application for a file. The editor
// calls these instead of the framework directly, so tests can answer dialogs
// that would otherwise wait for a user, and stand in for system programs this
// machine may not have. Message thread only.
class SystemActions
{
public:
    virtual ~SystemActions() = default;

    // A warning box with a single button in the framework's default text, not
    // attached to any component. Returns at once.
    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;

    // A question box with two buttons, placed over attachedTo (may be null).
    // Returns at once; onResult(true) runs later if the first button was chosen,
    // onResult(false) if the second was or the box was dismissed.
    virtual void confirm (juce::Component* attachedTo,
                          const juce::String& title,
                          const juce::String& message,
                          const juce::String& confirmButtonText,
                          const juce::String& cancelButtonText,
                          std::function<void (bool confirmed)> onResult) = 0;

    // Asks for one existing file. Returns at once; onResult runs later with the
    // chosen file, or with an invalid (default) file when none was chosen.
    virtual void chooseFile (const juce::String& title,
                             const juce::File& startFolder,
                             const juce::String& pattern,
                             std::function<void (const juce::File& chosen)> onResult) = 0;

    // Shows a folder in the system file browser. False when the request could
    // not be made (on Linux also when no program to open it exists); true
    // only means it was handed to the system.
    virtual bool revealInFileBrowser (const juce::File& folder) = 0;

    // Opens a file with the system's default application; the system's
    // answer. On Linux false also when none of the programs the request would
    // try (xdg-open first) exists.
    virtual bool openWithDefaultApplication (const juce::File& file) = 0;
};

// The real thing, through the framework's own calls.
class FrameworkSystemActions final : public SystemActions
{
public:
    FrameworkSystemActions() = default;
    ~FrameworkSystemActions() override;

    void showWarning (const juce::String& title, const juce::String& message) override;
    void confirm (juce::Component* attachedTo,
                  const juce::String& title,
                  const juce::String& message,
                  const juce::String& confirmButtonText,
                  const juce::String& cancelButtonText,
                  std::function<void (bool)> onResult) override;
    void chooseFile (const juce::String& title,
                     const juce::File& startFolder,
                     const juce::String& pattern,
                     std::function<void (const juce::File&)> onResult) override;
    bool revealInFileBrowser (const juce::File& folder) override;
    bool openWithDefaultApplication (const juce::File& file) override;

private:
    // An asynchronous chooser must stay alive while it shows; the next request
    // or the destructor releases it.
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (FrameworkSystemActions)
};

// Whether a path can be handed to the system's open request as it is. On Linux
// and BSD the framework builds a /bin/sh command line with the path inside
// double quotes, where ", $, ` and \ still act, and it runs an executable file
// instead of opening it; such paths are refused there. Elsewhere the request
// goes through native calls without a shell and every path is accepted.
bool canOpenWithSystemSafely (const juce::File& fileOrFolder);
} // namespace ui
