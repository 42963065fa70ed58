// The editor's 30 Hz refresh. Host automation, preset loads, randomizing and
// clicks all reach the screen through here. An idle tick only writes the
// status line (which costs nothing when the text stays the same) and compares
// the watched raw values; everything costly waits for a tick that found a
// change.
#include "Editor.h"

#include "EditorTexts.h"

namespace ui
{
namespace
{
    // Picks one message, and the first matching case wins: bypass outranks everything, and the Hz
    // rate mode hides the transport messages. An empty string clears the line, which is also what
    // a transport value of 2 leads to in Sync mode.
    juce::String statusText (bool bypassed, const pulse::Parameters& s, int transport, double bpm)
    {
        if (bypassed)
            return texts::bypassedStatus;

        if (s.rateModeHz)
            return {};

        // Has to come before the two checks below, which would otherwise claim transport 0 and 1.
        // Transport 3 falls through to the no-timing text even with runWhileStopped set.
        if (s.runWhileStopped && (transport == 0 || transport == 1))
            return "Sync running at " + juce::String (bpm, 1) + " BPM (transport stopped).";

        if (transport == 1)
            return texts::stoppedStatus;

        if (transport == 0 || transport == 3)
            return texts::noTimingStatus;

        return {};
    }

    // The index is clamped, so with a count of 3 an index of -1 gives the first name and 7 gives
    // the third. The count must not exceed the length of the array.
    const char* pick (const char* const* names, int count, int index)
    {
        return names[juce::jlimit (0, count - 1, index)];
    }

    void setAvailable (juce::Component& component, bool available, float dimmedAlpha)
    {
        component.setEnabled (available);
        component.setAlpha (available ? 1.0f : dimmedAlpha);
    }
}

void Editor::refreshStatus (const pulse::Parameters& s)
{
    // Loaded directly instead of taken from seenValues, because this runs before the tick's
    // comparison has brought those up to date.
    const bool bypassed = watched[watchedBypass]->load() >= 0.5f;
    statusLabel.setText (statusText (bypassed, s, processor.transportState.load(), processor.lastKnownBpm.load()),
                         juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, palette::labelGrey);
}

// Compares and stores in one pass, so a change is reported once and a second call in the same tick
// would miss it. The loop does not stop at the first difference; otherwise the remaining changes
// would trigger further refreshes on later ticks.
bool Editor::watchedValuesChanged()
{
    bool changed = false;

    for (size_t i = 0; i < watched.size(); ++i)
    {
        // Loaded once, so the value compared is the value stored even if another thread writes in
        // between.
        const float value = watched[i]->load();

        // A NaN on either side compares unequal, so it counts as a change.
        if (! (value == seenValues[i]))
        {
            seenValues[i] = value;
            changed = true;
        }
    }

    return changed;
}

void Editor::timerCallback()
{
    refreshStatus (processor.parameters());

    const bool parametersChanged = watchedValuesChanged();
    const double bpm = processor.lastKnownBpm.load();
    const int numerator = processor.lastTimeSigNumerator.load();
    const int denominator = processor.lastTimeSigDenominator.load();
    const bool independentPan = processor.independentPan.load();

    if (! parametersChanged && bpm == seenBpm && numerator == seenTimeSigNumerator
        && denominator == seenTimeSigDenominator && independentPan == seenIndependentPan)
        return;

    ++fullRefreshes;
    seenIndependentPan = independentPan;
    // A fresh snapshot, taken after the comparison: a parameter written in between still differs
    // from its stored value on the next tick and brings another refresh.
    const auto s = processor.parameters();

    auto& depthSlider = knob (depth).slider;
    const bool depthOff = s.depthPct == 0.0;
    depthSlider.getProperties().set ("pulseOff", depthOff);
    depthSlider.setColour (juce::Slider::textBoxTextColourId, depthOff ? palette::pulseOffRed : palette::accent);
    knob (depth).setInactive (depthOff);
    depthSlider.repaint();

    auto& driveSlider = knob (drive).slider;
    // The factor 0.0001 turns the squared Build percentage into 0 to 1: at Build 50 it is 0.25, so
    // a Drive of 80 is applied as 20.
    const double applied = s.drivePct * (s.driveLink ? s.buildPct * s.buildPct * 0.0001 : 1.0);
    driveSlider.getProperties().set ("appliedDrive", applied);
    // The box shows the applied amount, which moves with Build and the link while the slider's own
    // value stays put, so the text has to be renewed by hand.
    driveSlider.updateText();
    driveSlider.repaint();
    driveSlider.setTooltip (s.driveLink ? texts::driveLinkedTip : texts::driveIndependentTip);

    // The comparison above has just refreshed this stored value.
    const bool bypassed = seenValues[watchedBypass] >= 0.5f;
    envelope.update (s, bpm, bypassed, numerator, denominator);
    seenBpm = bpm;
    seenTimeSigNumerator = numerator;
    seenTimeSigDenominator = denominator;

    buildButton.setButtonText (s.buildEnabled ? "ON" : "OFF");
    knob (build).setInactive (! s.buildEnabled);
    knob (drive).setInactive (! s.buildEnabled);

    linkButton.setToggleState (s.driveLink, juce::dontSendNotification);
    linkButton.getProperties().set ("icon", s.driveLink ? texts::linkedChain : texts::brokenChain);
    linkButton.setTooltip (s.driveLink ? texts::linkedTip : texts::unlinkedTip);

    // Colour changes rebuild a slider's value box; put it back in place.
    for (auto& k : knobs)
        k->resized();

    refreshReskin (s);

    // bindRate records its mode in this property, so the attachment is rebuilt only when the mode
    // really switches, not on every refresh.
    if (static_cast<bool> (rateKnob->slider.getProperties()["hzMode"]) != s.rateModeHz)
        rateKnob->bindRate (processor, s.rateModeHz);

    rateKnob->resized();

    snapButton.setEnabled (! s.rateModeHz);
    timingButton.setEnabled (! s.rateModeHz);
    snapButton.setButtonText ("Snap");
    snapButton.setToggleState (s.snapRate, juce::dontSendNotification);
    timingButton.setButtonText (pick (texts::timingNames, 3, s.timing));

    repaint();
}

void Editor::refreshReskin (const pulse::Parameters& s)
{
    // Harmonic is no filter type of its own but type 2 with a flag. Its name sits at index 3,
    // which pick with a count of 3 cannot reach.
    const bool harmonic = s.filterType == 2 && s.harmonicMode;
    filterSelector.setButtonText (harmonic ? texts::filterNames[3] : pick (texts::filterNames, 3, s.filterType));
    characterSelector.setButtonText (pick (texts::characterNames, 3, s.driveCharacter));

    for (auto* control : { &filterSelector, &characterSelector, &linkButton })
        setAvailable (*control, s.buildEnabled, 0.4f);

    syncButton.setToggleState (! s.rateModeHz, juce::dontSendNotification);
    hzButton.setToggleState (s.rateModeHz, juce::dontSendNotification);
    pulseButton.setToggleState (s.stereoMode == 0, juce::dontSendNotification);
    panButton.setToggleState (s.stereoMode != 0, juce::dontSendNotification);

    phaseSlider.setTooltip (s.stereoMode != 0 ? texts::panWidthTip : texts::phaseTip);

    // Only the look is set here; timerCallback enables or disables the same two buttons.
    const float rateOnlyAlpha = s.rateModeHz ? 0.35f : 1.0f;
    snapButton.setAlpha (rateOnlyAlpha);
    timingButton.setAlpha (rateOnlyAlpha);
}
}
