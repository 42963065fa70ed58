/*
 * Builds the plug-in window, takes it down again, and supplies the helper through which its
 * controls write parameters. The constructor creates the controls, ties them to parameters through
 * attachments or click handlers, prepares the refresh caches and only then sizes the window,
 * because sizing lays out controls that must already exist. A first refresh runs by hand before
 * the 30 Hz timer takes over. Clicks without an attachment go through setParameter to the host,
 * and the timer's polling of the watched values brings the result back to the display. The
 * destructor stops the timer before detaching the style the controls share.
 */
#include "Editor.h"

#include "EditorTexts.h"
#include "PresetSavePanel.h"
#include "StateBlock.h"
#include "ui/Fonts.h"
#include "ui/Resources.h"

#include <cmath>
#include <limits>

namespace ui
{
namespace
{
    // Returns null both when the resource is not found and when JUCE cannot turn its bytes into a
    // drawable, so callers must test the result before drawing, as paintBackground does.
    std::unique_ptr<juce::Drawable> drawableFrom (const char* resourceName)
    {
        const auto resource = resources::named (resourceName);

        if (resource.isEmpty())
            return {};

        return juce::Drawable::createFromImageData (resource.data, resource.size);
    }

    // The parameters the refresh watches, in the order of its caches.
    constexpr const char* watchedIds[] = {
        ids::rateDial, ids::attackMs, ids::releaseMs, ids::lengthPct, ids::depthPct, ids::outputDb,
        ids::buildEnabled, ids::buildPct, ids::drivePct, ids::bypass, ids::timing, ids::stereoPhase,
        ids::stereoMode, ids::filterType, ids::driveCharacter, ids::driveLink, ids::harmonicMode,
        ids::snapRate, ids::rateMode, ids::rateHz, ids::runWhileStopped
    };

    // One row of constructor arguments for a Knob. The strings are plain pointers to literals, so
    // the table owns nothing.
    struct KnobSetup
    {
        const char* parameterId;
        const char* name;
        const char* unit;
        // In the parameter's own units, not normalised: 5.0 for Attack means 5 ms and 65.0 for
        // Length means 65 %.
        double defaultValue;
        const char* tooltip;
    };

    // Attack, Release, Length, Depth, Output, Build, Drive: the order of the
    // editor's `knobs` and of their stacking on the canvas.
    const KnobSetup knobSetups[] = {
        { ids::attackMs, "Attack", "ms", 5.0,
          "Attack and Release fit proportionally inside Length. Shift-drag for fine adjustment; double-click resets." },
        { ids::releaseMs, "Release", "ms", 40.0,
          "Release fades inside Length; it does not add a tail. Shift-drag for fine adjustment; double-click resets." },
        { ids::lengthPct, "Length", "%", 65.0,
          "Pulse length. At long rates, the audible window is capped at one bar. Attack and Release fit inside it." },
        { ids::depthPct, "Depth", "%", 100.0, texts::depthTip },
        { ids::outputDb, "Output", "dB", 0.0,
          "Output trim applies while transport runs. Stopped transport returns unity dry." },
        { ids::buildPct, "Build", "%", 75.0,
          "Manual tone opening and brightness. Strong Build can exceed 0 dBFS; there is no limiter." },
        { ids::drivePct, "Drive", "%", 35.0,
          "Drive strength with level compensation. Linked: Build ramps this amount. Unlinked: this knob sets "
          "the amount directly. Section power governs both." },
    };

    constexpr const char* rateDescription =
        "Pulse rate from 4 bars to 1/32. Double-click resets to 1/8. Automate Rate in your DAW.";

    // The title is the name assistive technology reads, so buttons with empty text, such as the
    // dice and the preset steps, still need one. Leaving out the tooltip leaves the button's
    // tooltip untouched.
    void setUpButton (juce::TextButton& button, const juce::String& text, const juce::String& title,
                      const juce::String& tooltip = {})
    {
        button.setButtonText (text);
        button.setTitle (title);

        if (tooltip.isNotEmpty())
            button.setTooltip (tooltip);
    }
}

int Editor::heightForWidth (int width)
{
    // width x 750 / 1200 = width x 5 / 8, with halves going to the even neighbour.
    const int scaled = width * 5;
    // Integer arithmetic keeps the halfway case exact. Width 1200 gives 6000 / 8 = 750 with
    // nothing left over. Width 900 gives 562 remainder 4, a tie that stays at the even 562, while
    // width 1004 gives 627 remainder 4 and goes up to 628.
    const int quotient = scaled / 8;
    const int remainder = scaled % 8;

    if (remainder > 4 || (remainder == 4 && (quotient & 1) != 0))
        return quotient + 1;

    return quotient;
}

// The delegated constructor receives an owned implementation and no lent one, so this editor
// destroys it itself.
Editor::Editor (Processor& owner)
    : Editor (owner, std::make_unique<FrameworkSystemActions>(), nullptr)
{
}

Editor::Editor (Processor& owner, SystemActions& systemActions)
    : Editor (owner, nullptr, &systemActions)
{
}

// Exactly one of the two pointers must be set: with both null, `system` would bind to nothing.
// Binding it to the owned object works because ownedSystemActions is declared before `system` and
// members are initialised in declaration order. The background callback captures this and draws
// the drawables loaded above it.
Editor::Editor (Processor& owner, std::unique_ptr<SystemActions> owned, SystemActions* lent)
    : AudioProcessorEditor (owner),
      processor (owner),
      wordmark (drawableFrom ("ostrawenwordmarkwhite_svg")),
      logo (drawableFrom ("thrennoxcoollight_svg")),
      ownedSystemActions (std::move (owned)),
      system (lent != nullptr ? *lent : *ownedSystemActions),
      background ([this] (juce::Graphics& g) { paintBackground (g); })
{
    // Read before the first setSize, because resized() overwrites editorWidth with the current
    // width. The clamp brings a stored width outside the limits back into range.
    const int startWidth = juce::jlimit (state::minimumEditorWidth, state::maximumEditorWidth, processor.editorWidth.load());

    setLookAndFeel (&style);
    addAndMakeVisible (panel);
    panel.addAndMakeVisible (envelope);

    versionLabel.setName ("Plugin version");
    versionLabel.setText ("v" THRENNOX_VERSION, juce::dontSendNotification);
    versionLabel.setFont (style.font (10.5f));
    versionLabel.setColour (juce::Label::textColourId, palette::versionGrey);
    versionLabel.setJustificationType (juce::Justification::centred);
    // Lets mouse events pass through the label to whatever lies beneath it.
    versionLabel.setInterceptsMouseClicks (false, false);
    panel.addAndMakeVisible (versionLabel);

    // Row and knob are paired by index alone, and knob (depth) and its siblings rely on the same
    // order through KnobIndex. Moving a row without the enum would put a parameter in another
    // knob's place on the canvas.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& setup = knobSetups[i];
        knobs[i] = std::make_unique<Knob> (processor, style, setup.parameterId, setup.name, setup.unit,
                                           setup.defaultValue, setup.tooltip);
        knobs[i]->slider.setLookAndFeel (&style);
        panel.addAndMakeVisible (*knobs[i]);
    }

    auto& depthSlider = knob (depth).slider;
    // A tap on the Depth knob switches the pulse, apart from the value that dragging sets.
    depthSlider.onTap = [this] { processor.togglePulse(); };
    depthSlider.setTooltip (texts::depthTip);
    depthSlider.setDescription (texts::depthTip);

    rateKnob = std::make_unique<Knob> (processor, style, ids::rateDial, "Rate", "", 5.0, rateDescription);
    rateKnob->slider.setLookAndFeel (&style);
    panel.addAndMakeVisible (*rateKnob);
    // The knob is bound to match the rate mode in force now. toggleRateMode binds it again when a
    // tap changes the mode.
    rateKnob->bindRate (processor, processor.parameters().rateModeHz);
    rateKnob->slider.onTap = [this] { toggleRateMode(); };

    setUpButton (buildButton, "OFF", "Build enabled", "Enable the tone stage. Build Off leaves pulsing active.");
    buildButton.getProperties().set ("rocker", true);
    // The attachment passes on the button's toggle state, so the click itself must flip it. Snap
    // and Link have no attachment and stay without this: their handlers read the parameter and
    // write its opposite.
    buildButton.setClickingTogglesState (true);
    panel.addAndMakeVisible (buildButton);
    buildAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameterTree, ids::buildEnabled, buildButton);

    presetMenu.setTitle ("Preset");
    presetMenu.getProperties().set ("presetWell", true);
    presetMenu.setTextWhenNothingSelected ("Default");
    presetMenu.onBeforePopup = [this] { refreshPresets(); };
    presetMenu.onChange = [this] { presetSelected(); };
    refreshPresets();
    panel.addAndMakeVisible (presetMenu);

    setUpButton (previousButton, {}, "Previous preset", "Previous preset");
    setUpButton (nextButton, {}, "Next preset", "Next preset");
    // The property carries the same sign as the step its click handler passes to stepPreset.
    previousButton.getProperties().set ("presetStep", -1);
    nextButton.getProperties().set ("presetStep", 1);
    panel.addAndMakeVisible (previousButton);
    panel.addAndMakeVisible (nextButton);
    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };

    setUpButton (bypassButton, "BYPASS", "Bypass", "Bypass the whole plugin, including Pulse, Build and Output trim.");
    bypassButton.setClickingTogglesState (true);
    panel.addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameterTree, ids::bypass, bypassButton);

    setUpButton (randomizeButton, {}, "Randomize",
                 "Randomize sound and timing settings. Output and whole-plugin bypass stay unchanged.");
    randomizeButton.getProperties().set ("dice", true);
    panel.addAndMakeVisible (randomizeButton);
    randomizeButton.onClick = [this] { randomize(); };

    setUpButton (manualButton, {}, "Open manual", "Open the Thrennox manual");
    manualButton.getProperties().set ("manualLink", true);
    manualButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    panel.addAndMakeVisible (manualButton);
    manualButton.onClick = [this] { showManualMenu(); };

    setUpButton (snapButton, "Snap", "Snap rate changes",
                 "Snap rate changes to the destination grid. Off applies rate changes immediately.");
    snapButton.getProperties().set ("rocker", true);
    setUpButton (timingButton, "Straight", "Timing modifier",
                 "Timing and Run while stopped settings. Stopped Sync uses the last known project tempo, "
                 "or 120 BPM until available.");
    timingButton.getProperties().set ("chevron", true);
    panel.addAndMakeVisible (snapButton);
    panel.addAndMakeVisible (timingButton);
    // The present value is read at the click, not when the handler is made, so a change by host
    // automation in between is respected: a snap that is on becomes 0, one that is off becomes 1.
    snapButton.onClick = [this] { setParameter (ids::snapRate, processor.parameters().snapRate ? 0.0f : 1.0f); };
    timingButton.onClick = [this] { showTimingMenu(); };

    setUpButton (linkButton, {}, "Build and Drive linked", texts::linkedTip);
    linkButton.getProperties().set ("icon", texts::linkedChain);
    panel.addAndMakeVisible (linkButton);
    linkButton.onClick = [this] { setParameter (ids::driveLink, processor.parameters().driveLink ? 0.0f : 1.0f); };

    statusLabel.setTitle ("Processing status");
    statusLabel.setFont (style.font (11.0f));
    panel.addAndMakeVisible (statusLabel);

    setUpButton (filterSelector, "Low Pass", "Filter selector");
    setUpButton (characterSelector, "Warm", "Character selector");
    setUpButton (syncButton, "Sync", "Sync rate mode");
    setUpButton (hzButton, "Hz", "Hz rate mode");
    setUpButton (pulseButton, "Pulse", "Pulse stereo mode");
    setUpButton (panButton, "Pan", "Pan stereo mode", "Choose Pan for left-right movement, including when Depth is zero.");

    for (auto* selector : { &filterSelector, &characterSelector })
    {
        selector->getProperties().set ("chevron", true);
        selector->getProperties().set ("selector", true);
    }

    for (auto* button : { &filterSelector, &characterSelector, &syncButton, &hzButton, &pulseButton, &panButton })
        panel.addAndMakeVisible (*button);

    filterSelector.onClick = [this] { showFilterMenu(); };
    characterSelector.onClick = [this] { showCharacterMenu(); };
    syncButton.onClick = [this] { setParameter (ids::rateMode, 0.0f); };
    hzButton.onClick = [this] { setParameter (ids::rateMode, 1.0f); };
    pulseButton.onClick = [this] { setParameter (ids::stereoMode, 0.0f); };
    // Pan needs more than its mode value: choosePan also sets the independentPan flag and opens a
    // width of zero to 180 degrees, so a bare setParameter would not replace it.
    panButton.onClick = [this] { choosePan(); };

    phaseSlider.setName ("Stereo phase");
    phaseSlider.setTitle ("Stereo phase");
    phaseSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The slider has no text box because paintCaptions draws the value in degrees above its right
    // end.
    phaseSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    phaseSlider.setDoubleClickReturnValue (true, 0.0);
    phaseSlider.setWantsKeyboardFocus (true);
    panel.addAndMakeVisible (phaseSlider);
    // The attachment gives the slider its range and current value, which is why no range is set
    // here. It is declared after the slider in the class, so it is destroyed first and can still
    // unregister from it.
    phaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameterTree, ids::stereoPhase, phaseSlider);

    // Never seen: the first tick refreshes everything.
    for (size_t i = 0; i < watched.size(); ++i)
        watched[i] = processor.parameterTree.getRawParameterValue (watchedIds[i]);

    // NaN is unequal to every number, itself included, so no parameter value can pass for one
    // already seen. A start value of 0 would match any parameter that happens to be 0.
    seenValues.fill (std::numeric_limits<float>::quiet_NaN());
    // A negative tempo cannot occur, so this too counts as not yet seen.
    seenBpm = -1.0;
    seenIndependentPan = false;
    seenTimeSigNumerator = 4;
    seenTimeSigDenominator = 4;

    // Setting the limits re-fits the present bounds, and every resize stores
    // the width for the saved state: start at the final width, so that a
    // state saved meanwhile never sees the minimum of an empty window.
    setSize (startWidth, heightForWidth (startWidth));
    setResizable (true, true);
    // The height limits of 1 and 2000 are deliberately loose, since the aspect ratio set next
    // derives the height from the width.
    setResizeLimits (state::minimumEditorWidth, 1, state::maximumEditorWidth, 2000);
    // The cast matters: 1200 / 750 in integers would be 1, not 1.6.
    getConstrainer()->setFixedAspectRatio (static_cast<double> (canvasWidth) / canvasHeight);
    setSize (startWidth, heightForWidth (startWidth));

    // Fills the displays at once, so the window does not first appear with the placeholder texts
    // set above and wait for a tick.
    timerCallback();
    startTimerHz (30);
}

Editor::~Editor()
{
    // Ticks end first, since the refresh uses controls that are taken apart below.
    stopTimer();
    presetMenu.hidePopup();
    ownedSystemActions.reset(); // and with it an import chooser still showing; `system` is not asked again
    rateKnob->slider.setLookAndFeel (nullptr);
    // The call-out shows the button as its content without owning it, so the box has to go before
    // the button.
    manualCallOut.reset();
    manualMenuButton.reset();

    for (auto& k : knobs)
        k->slider.setLookAndFeel (nullptr);

    // `style` is a member and dies before the Component base of this editor, so the base must not
    // still refer to it. The same reference is cleared on the knob sliders above.
    setLookAndFeel (nullptr);
}

// An unknown id is ignored without a gesture. Otherwise the value is snapped to the parameter's
// legal range and normalised to 0..1 for the host. The begin and end calls must stay paired around
// the change so that the host sees one complete edit.
void Editor::setParameter (const char* parameterId, float value)
{
    auto* parameter = processor.parameterTree.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}
}
