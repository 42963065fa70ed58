// The manual link: a small call-out under the maker's wordmark with one
// button that exports the bundled PDF and asks the system to open it.
#include "Editor.h"

#include "ui/Manual.h"

namespace ui
{
void Editor::showManualMenu()
{
    // A second click on the link closes the call-out it opened.
    if (manualCallOut != nullptr)
    {
        if (manualCallOut->isVisible())
        {
            manualCallOut->dismiss();
            return;
        }

        manualCallOut.reset();
    }

    manualMenuButton = std::make_unique<juce::TextButton> ("Open manual");
    manualMenuButton->setTitle ("Open bundled manual");
    manualMenuButton->setSize (132, 30);
    manualMenuButton->onClick = [safeEditor = SafePointer<Editor> (this)] {
        if (auto* editor = safeEditor.getComponent())
        {
            if (editor->manualCallOut != nullptr)
                editor->manualCallOut->dismiss();

            editor->openManual();
        }
    };

    // Inside the canvas, so it shows in the window at the window's scale.
    manualCallOut = std::make_unique<juce::CallOutBox> (*manualMenuButton, manualButton.getBounds(), &panel);
    manualCallOut->enterModalState (true);
}

void Editor::openManual()
{
    // Reports its own failure, as a warning box.
    exportAndOpenManual (system, manualLocation());
}
}
