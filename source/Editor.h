#pragma once

#include "Processor.h"
#include "dsp/Parameters.h"
#include "ui/CachedPicture.h"
#include "ui/Envelope.h"
#include "ui/Knob.h"
#include "ui/PresetMenu.h"
#include "ui/Presets.h"
#include "ui/ScopedDefaultStyle.h"
#include "ui/Style.h"
#include "ui/SystemActions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace ui
{
class PresetSavePanel;

// The plug-in's window. Everything sits on a fixed 1200 x 750 canvas
// (`panel`) that is scaled as a whole to the window width, so resizing
// never reflows the layout. Knobs, Build, Bypass and the phase slider are
// bound through attachments; every other control sets its parameter as
// one host gesture. A 30 Hz timer polls the processor and refreshes the
// derived displays only when something changed.
class Editor final : public juce::AudioProcessorEditor,
                     public juce::Timer
{
public:
    // With the framework's message boxes, file chooser, file browser and
    // default applications.
    explicit Editor (Processor&);
    // With another way to those (tests lend a stand-in that records the
    // requests and answers them); `systemActions` must outlive the editor.
    Editor (Processor&, SystemActions& systemActions);
    ~Editor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // One refresh tick: status line every time, everything else only when
    // a parameter, the tempo, the time signature or independentPan moved.
    void timerCallback() override;

    // Sets one parameter, in its own units, as a single host gesture.
    void setParameter (const char* parameterId, float value);

    // What the popup menus do with a chosen item id (0 = dismissed).
    void timingMenuChosen (int result);
    void filterMenuChosen (int result);
    void characterMenuChosen (int result);

    // The number of ticks that did a full refresh; idle ticks leave it.
    int fullRefreshCount() const noexcept { return fullRefreshes; }

    // How a factory preset reaches the processor: the preset library's
    // loader unless replaced (tests replace it to see a refused load).
    std::function<bool (Processor&, const juce::String& name)> loadFactoryPreset { presets::loadFactory };

    static constexpr int canvasWidth = 1200;
    static constexpr int canvasHeight = 750;

    // The window height for a width: the canvas's aspect, halves to even.
    static int heightForWidth (int width);

private:
    enum KnobIndex
    {
        attack,
        release,
        length,
        depth,
        output,
        build,
        drive
    };

    void refreshReskin (const pulse::Parameters&);
    void refreshStatus (const pulse::Parameters&);
    bool watchedValuesChanged();
    void layoutControls();
    void paintBackground (juce::Graphics&);
    void paintCaptions (juce::Graphics&, const pulse::Parameters&);

    // Actions of the controls.
    void toggleRateMode();
    void choosePan();
    void randomize();
    void showTimingMenu();
    void showFilterMenu();
    void showCharacterMenu();
    void showMenu (juce::PopupMenu&, juce::Button& target, void (Editor::*handler) (int));

    // Either owns its system actions or uses lent ones.
    Editor (Processor&, std::unique_ptr<SystemActions> owned, SystemActions* lent);

    // The preset browser (EditorPresets.cpp).
    void refreshPresets();
    void presetSelected();
    void stepPreset (int delta);
    void applyPreset (int index);
    void loadUserPreset (const juce::File& file);
    void saveUserPreset();
    void importPreset();
    void imported (const juce::File& chosen);
    void openUserFolder();
    void confirmDelete();
    void showRandomized();
    void rememberPreset (const juce::String& name, const juce::File& file);

    // The manual call-out (EditorManual.cpp).
    void showManualMenu();
    void openManual();

    Knob& knob (KnobIndex index) { return *knobs[static_cast<size_t> (index)]; }

    //======================================================================
    Processor& processor;
    Style style;
    ScopedDefaultStyle defaultStyle { style }; // all default-font text in the editor's faces
    juce::Component panel;
    Envelope envelope { style };
    std::unique_ptr<juce::Drawable> wordmark;
    std::unique_ptr<juce::Drawable> logo;
    std::array<std::unique_ptr<Knob>, 7> knobs; // Attack, Release, Length, Depth, Output, Build, Drive
    std::unique_ptr<Knob> rateKnob;
    juce::TextButton buildButton, snapButton, timingButton, linkButton, bypassButton,
        randomizeButton, manualButton, previousButton, nextButton;
    PresetMenu presetMenu;
    juce::String currentPresetName;
    juce::File currentPresetFile;
    bool randomized = false; // no name, and the box says "Custom" until a preset is loaded
    juce::StringArray factoryPresetNames;
    juce::Array<juce::File> userPresetFiles;
    // The entry the last step could not load, a user preset by its file
    // or a factory preset by its name: the next step goes on from there.
    // Any choice from the list and any other change of the shown preset
    // forget it.
    juce::File failedStepFile;
    juce::String failedStepFactoryName;
    // Message boxes, the import chooser, the file browser and the PDF
    // viewer. The editor's own framework implementation also keeps the
    // import chooser alive while it shows; a lent one belongs to its lender.
    std::unique_ptr<SystemActions> ownedSystemActions;
    SystemActions& system;
    juce::Label statusLabel, versionLabel;
    juce::TooltipWindow tooltipWindow { this, 700 };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buildAttachment, bypassAttachment;

    // Refresh caches: the watched parameters' raw values (looked up once)
    // and what the last refresh saw.
    static constexpr int watchedCount = 21;
    static constexpr size_t watchedBypass = 9;
    std::array<const std::atomic<float>*, watchedCount> watched {};
    std::array<float, watchedCount> seenValues {};
    double seenBpm = -1.0;
    bool seenIndependentPan = false;
    int seenTimeSigNumerator = 4, seenTimeSigDenominator = 4;
    int fullRefreshes = 0;

    float scale = 1.0f;
    // What the editor paints beneath the controls that never changes (the
    // chassis, the preset well, the wordmarks), drawn once per window
    // size and scale.
    CachedPicture background;
    juce::TextButton filterSelector, characterSelector, syncButton, hzButton, pulseButton, panButton;
    juce::Slider phaseSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> phaseAttachment;
    std::unique_ptr<PresetSavePanel> savePanel; // the open preset save panel, if any
    std::unique_ptr<juce::TextButton> manualMenuButton;
    std::unique_ptr<juce::CallOutBox> manualCallOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
}
