#pragma once

#include "ui/SystemActions.h"

#include <functional>
#include <vector>

// Stands in for the operating system in editor tests: records every request and
// answers as the test says. Confirmations and file choices stay pending until
// the test completes them, as a real asynchronous box would.
class RecordingSystemActions final : public ui::SystemActions
{
public:
    struct Warning
    {
        juce::String title, message;
    };

    struct Confirmation
    {
        juce::Component* attachedTo = nullptr;
        juce::String title, message, confirmButtonText, cancelButtonText;
        std::function<void (bool)> onResult;
    };

    struct FileChoice
    {
        juce::String title;
        juce::File startFolder;
        juce::String pattern;
        std::function<void (const juce::File&)> onResult;
    };

    std::vector<Warning> warnings;
    std::vector<Confirmation> confirmations;
    std::vector<FileChoice> fileChoices;
    std::vector<juce::File> revealedFolders;
    std::vector<juce::File> openedFiles;

    // What the system answers to reveal and open requests.
    bool revealSucceeds = true;
    bool openSucceeds = true;

    void showWarning (const juce::String& title, const juce::String& message) override
    {
        warnings.push_back ({ title, message });
    }

    void confirm (juce::Component* attachedTo, const juce::String& title, const juce::String& message,
                  const juce::String& confirmButtonText, const juce::String& cancelButtonText,
                  std::function<void (bool)> onResult) override
    {
        confirmations.push_back ({ attachedTo, title, message, confirmButtonText, cancelButtonText, std::move (onResult) });
    }

    void chooseFile (const juce::String& title, const juce::File& startFolder, const juce::String& pattern,
                     std::function<void (const juce::File&)> onResult) override
    {
        fileChoices.push_back ({ title, startFolder, pattern, std::move (onResult) });
    }

    bool revealInFileBrowser (const juce::File& folder) override
    {
        revealedFolders.push_back (folder);
        return revealSucceeds;
    }

    bool openWithDefaultApplication (const juce::File& file) override
    {
        openedFiles.push_back (file);
        return openSucceeds;
    }

    // Completes the latest confirmation as if the user chose a button.
    void answerLastConfirmation (bool confirmed)
    {
        if (confirmations.empty())
            return;
        auto callback = std::move (confirmations.back().onResult);
        if (callback)
            callback (confirmed);
    }

    // Completes the latest file choice; an invalid file means the user cancelled.
    void answerLastFileChoice (const juce::File& chosen)
    {
        if (fileChoices.empty())
            return;
        auto callback = std::move (fileChoices.back().onResult);
        if (callback)
            callback (chosen);
    }
};
