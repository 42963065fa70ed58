// What the editor's buttons and menus do. Each parameter change is one host
// gesture; an action that depends on the present state reads a fresh snapshot
// at the moment of the click.
#include "Editor.h"

#include "EditorTexts.h"

namespace ui
{
void Editor::toggleRateMode()
{
    const bool nowHz = ! processor.parameters().rateModeHz;
    setParameter (ids::rateMode, nowHz ? 1.0f : 0.0f);
    rateKnob->bindRate (processor, nowHz);
    snapButton.setEnabled (! nowHz);
    timingButton.setEnabled (! nowHz);
}

void Editor::choosePan()
{
    // A project saved with the older Pan movement takes the current one from
    // here on; the flag is state the host saves, so it is told about it.
    processor.independentPan.store (true);
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    setParameter (ids::stereoMode, 1.0f);

    // Pan at zero width would not move at all.
    if (processor.parameters().stereoPhaseDeg == 0.0)
        setParameter (ids::stereoPhase, 180.0f);
}

void Editor::randomize()
{
    processor.randomizeSettings (juce::Random::getSystemRandom());

    showRandomized();
    timerCallback();
}

//==============================================================================
void Editor::showMenu (juce::PopupMenu& menu, juce::Button& target, void (Editor::*handler) (int))
{
    menu.setLookAndFeel (&style);

    // The menu may outlive the window: its answer then goes nowhere.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [safe = juce::Component::SafePointer<Editor> (this), handler] (int result) {
                            if (auto* editor = safe.getComponent())
                                (editor->*handler) (result);
                        });
}

void Editor::showTimingMenu()
{
    const auto s = processor.parameters();
    juce::PopupMenu menu;

    for (int i = 0; i < 3; ++i)
        menu.addItem (i + 1, texts::timingNames[i], true, s.timing == i);

    menu.addSeparator();
    menu.addItem (10, "Run while stopped", true, s.runWhileStopped);
    showMenu (menu, timingButton, &Editor::timingMenuChosen);
}

void Editor::showFilterMenu()
{
    const auto s = processor.parameters();
    juce::PopupMenu menu;

    for (int i = 0; i < 3; ++i)
        menu.addItem (i + 1, texts::filterNames[i], true, s.filterType == i && ! s.harmonicMode);

    menu.addItem (4, texts::filterNames[3], true, s.filterType == 2 && s.harmonicMode);
    showMenu (menu, filterSelector, &Editor::filterMenuChosen);
}

void Editor::showCharacterMenu()
{
    const auto s = processor.parameters();
    juce::PopupMenu menu;

    for (int i = 0; i < 3; ++i)
        menu.addItem (i + 1, texts::characterNames[i], true, s.driveCharacter == i);

    showMenu (menu, characterSelector, &Editor::characterMenuChosen);
}

void Editor::timingMenuChosen (int result)
{
    if (result == 10)
        setParameter (ids::runWhileStopped, processor.parameters().runWhileStopped ? 0.0f : 1.0f);
    else if (result >= 1 && result <= 3)
        setParameter (ids::timing, static_cast<float> (result - 1));
}

void Editor::filterMenuChosen (int result)
{
    if (result < 1 || result > 4)
        return;

    // Harmonic is the Peak filter with its harmonic series switched on.
    setParameter (ids::filterType, result == 4 ? 2.0f : static_cast<float> (result - 1));
    setParameter (ids::harmonicMode, result == 4 ? 1.0f : 0.0f);
}

void Editor::characterMenuChosen (int result)
{
    if (result >= 1 && result <= 3)
        setParameter (ids::driveCharacter, static_cast<float> (result - 1));
}
}
