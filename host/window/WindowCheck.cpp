// thrennox-window: opens a Thrennox.vst3 bundle's editor in a real desktop
// window through the framework's VST3 hosting, as a DAW shows it, and closes
// it again after a few seconds. For checking the plug-in view on a display
// (for example under Xvfb, with a screenshot taken meanwhile).
//
//   thrennox-window [--bundle PATH] [--seconds S] [--width W]
#include "hosting/BundleHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{

class HostWindow final : public juce::DocumentWindow
{
public:
    HostWindow (juce::AudioProcessorEditor* editor)
        : DocumentWindow ("Thrennox", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (editor, true);
        setResizable (false, false);
        setVisible (true);
    }
};

class WindowCheck final : public juce::JUCEApplication,
                          private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "thrennox-window"; }
    const juce::String getApplicationVersion() override { return THRENNOX_VERSION; }

    void initialise (const juce::String& commandLine) override
    {
        auto args = juce::StringArray::fromTokens (commandLine, true);
        juce::File bundle (THRENNOX_WINDOW_DEFAULT_BUNDLE);
        double seconds = 3.0;
        int width = 0;

        for (int i = 0; i + 1 < args.size(); i += 2)
        {
            const auto value = args[i + 1].unquoted();
            if (args[i] == "--bundle")
                bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else if (args[i] == "--seconds")
                seconds = value.getDoubleValue();
            else if (args[i] == "--width")
                width = value.getIntValue();
        }

        juce::String error;
        plugin = hosting::loadBundle (bundle, 48000.0, 512, error);

        if (plugin == nullptr)
            return fail (error);

        editor.reset (plugin->createEditorIfNeeded());

        if (editor == nullptr)
            return fail ("the plug-in gave no editor");

        window = std::make_unique<HostWindow> (editor.get());
        std::cout << "editor open: " << editor->getWidth() << " x " << editor->getHeight() << std::endl;

        // The hosted view follows size changes only once it is on the desktop,
        // as when a user drags a DAW's plug-in window.
        if (width > 0)
        {
            editor->setSize (width, juce::roundToInt (width / 1.6));
            std::cout << "asked for " << width << " wide: " << editor->getWidth() << " x " << editor->getHeight() << std::endl;
        }
        startTimer (juce::roundToInt (seconds * 1000.0));
    }

    void shutdown() override
    {
        window.reset();
        editor.reset();
        plugin.reset();
    }

    void systemRequestedQuit() override { quit(); }

private:
    void timerCallback() override
    {
        stopTimer();
        std::cout << "closing" << std::endl;
        quit();
    }

    void fail (const juce::String& message)
    {
        std::cerr << "thrennox-window: " << message << std::endl;
        setApplicationReturnValue (1);
        quit();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};

} // namespace

START_JUCE_APPLICATION (WindowCheck)
