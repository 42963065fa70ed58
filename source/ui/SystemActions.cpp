#include "ui/SystemActions.h"

#if JUCE_LINUX || JUCE_BSD
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ui
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
    bool isExecutableFile (const std::string& path)
    {
        struct stat info
        {};
        return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (path.c_str(), X_OK) == 0;
    }

    // Where the shell finds a program of that name: itself when the name
    // holds a slash, else the first folder of PATH (an empty entry is the
    // current folder; no PATH at all means the system's default one).
    bool shellFinds (const std::string& program)
    {
        if (program.find ('/') != std::string::npos)
            return isExecutableFile (program);

        std::string path;

        if (const char* variable = std::getenv ("PATH"))
        {
            path = variable;
        }
        else
        {
            path.resize (::confstr (_CS_PATH, nullptr, 0));
            if (! path.empty())
                path.resize (::confstr (_CS_PATH, path.data(), path.size()) - 1);
        }

        for (size_t start = 0;;)
        {
            const auto end = path.find (':', start);
            const auto folder = path.substr (start, end == std::string::npos ? std::string::npos : end - start);

            if (isExecutableFile ((folder.empty() ? std::string (".") : folder) + "/" + program))
                return true;

            if (end == std::string::npos)
                return false;

            start = end + 1;
        }
    }

    // The framework's open request starts /bin/sh and reports success as
    // soon as the shell runs, whether or not any program it tries exists.
    // These are the programs it tries, in its order: the desktop's opener,
    // then web browsers.
    bool systemHasAnOpener()
    {
        for (const char* program : { "xdg-open", "/etc/alternatives/x-www-browser", "firefox", "mozilla",
                                     "google-chrome", "chromium-browser", "opera", "konqueror" })
            if (shellFinds (program))
                return true;

        return false;
    }
#else
    bool systemHasAnOpener()
    {
        return true;
    } // the request goes to the system's own calls, which answer for themselves
#endif
}

bool canOpenWithSystemSafely (const juce::File& fileOrFolder)
{
    const auto path = fileOrFolder.getFullPathName();

    if (path.isEmpty())
        return false;

#if JUCE_LINUX || JUCE_BSD
    // Process::openDocument runs: /bin/sh -c 'xdg-open "<path>" || ...'. Inside
    // double quotes the shell still expands $ and backticks, honours backslash
    // escapes, and a " ends the quoting, so any of them would let the path's
    // text become part of the command.
    if (path.containsAnyOf ("\"$`\\"))
        return false;

    // The framework trims the path before quoting it, so a name with blanks at
    // its ends would open a different file.
    if (path.trim() != path)
        return false;

    // An executable regular file is started as a program with only its blanks
    // escaped, not opened with the default application.
    struct stat info
    {};

    if (::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
        && ::access (path.toRawUTF8(), X_OK) == 0)
        return false;
#endif

    return true;
}

FrameworkSystemActions::~FrameworkSystemActions() = default;

void FrameworkSystemActions::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            title, message, {}, nullptr, nullptr);
}

void FrameworkSystemActions::confirm (juce::Component* attachedTo,
                                      const juce::String& title,
                                      const juce::String& message,
                                      const juce::String& confirmButtonText,
                                      const juce::String& cancelButtonText,
                                      std::function<void (bool)> onResult)
{
    // With a callback the box is asynchronous; the callback gets 1 for the
    // first button and 0 for the second or a dismissal.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon,
                                        title, message, confirmButtonText, cancelButtonText, attachedTo,
                                        juce::ModalCallbackFunction::create (
                                            [onResult = std::move (onResult)] (int result) {
                                                if (onResult)
                                                    onResult (result == 1);
                                            }));
}

void FrameworkSystemActions::chooseFile (const juce::String& title,
                                         const juce::File& startFolder,
                                         const juce::String& pattern,
                                         std::function<void (const juce::File&)> onResult)
{
    chooser = std::make_unique<juce::FileChooser> (title, startFolder, pattern);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [onResult = std::move (onResult)] (const juce::FileChooser& finished) {
                              // A cancelled chooser has no results; getResult() is then invalid.
                              if (onResult)
                                  onResult (finished.getResult());
                          });
}

bool FrameworkSystemActions::revealInFileBrowser (const juce::File& folder)
{
    if (! folder.isDirectory() || ! canOpenWithSystemSafely (folder) || ! systemHasAnOpener())
        return false;

    folder.revealToUser();
    return true;
}

bool FrameworkSystemActions::openWithDefaultApplication (const juce::File& file)
{
    if (! file.existsAsFile() || ! canOpenWithSystemSafely (file) || ! systemHasAnOpener())
        return false;

    return file.startAsProcess();
}
} // namespace ui
