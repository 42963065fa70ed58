// Where everything sits on the 1200 x 750 canvas, and what the editor paints
// itself beneath its controls. All coordinates are canvas units.
#include "Editor.h"

#include "ui/Fonts.h"
#include "ui/Materials.h"

#include <cmath>

namespace ui
{
namespace
{
    // Built from its code point, so the source stays plain ASCII and the sign does not depend on
    // the file's encoding.
    const juce::String degree = juce::String::charToString (static_cast<juce::juce_wchar> (0x00b0));

    // One line of painted text in canvas units. `spaced` selects a kerning of 0.18 instead of 0 in
    // paintCaptions.
    struct Caption
    {
        juce::String text;
        juce::Rectangle<float> box;
        float size;
        bool spaced;
        juce::Justification justification;
    };
}

void Editor::resized()
{
    // Only the width decides the scale: a 900 wide window gives 0.75. The height follows through
    // the fixed aspect ratio.
    scale = static_cast<float> (getWidth()) / static_cast<float> (canvasWidth);
    // The constructor reads this back, so the next editor opens at the width this one had.
    processor.editorWidth.store (getWidth());

    // The panel keeps its full canvas bounds and only its transform changes, so children are drawn
    // and receive the mouse at the same scale. At 0.75 the envelope's corner at 36, 88 appears at
    // 27, 66.
    panel.setTransform (juce::AffineTransform::scale (scale));
    panel.setBounds (0, 0, canvasWidth, canvasHeight);
    layoutControls();
}

// Dereferences every knob, so all of them must exist before the first resize; the constructor
// sizes the window only after creating them.
void Editor::layoutControls()
{
    envelope.setBounds (36, 88, 1129, 234);
    versionLabel.setBounds (28, 721, 100, 17);
    knob (attack).setBounds (277, 389, 124, 185);
    knob (release).setBounds (407, 389, 124, 185);
    knob (length).setBounds (537, 389, 124, 185);
    knob (depth).setBounds (668, 389, 124, 185);
    knob (output).setBounds (1020, 620, 111, 129);
    knob (build).setBounds (826, 336, 117, 169);
    knob (drive).setBounds (1035, 336, 117, 169);
    rateKnob->setBounds (45, 339, 204, 234);
    buildButton.setBounds (967, 438, 44, 24);
    // The box and its step buttons touch: 419 + 245 = 664 and 664 + 34 = 698, ending at 732.
    // paintBackground draws a well of the same extent, with dividers at 664 and 698, so both
    // places must move together.
    presetMenu.setBounds (419, 28, 245, 43);
    previousButton.setBounds (664, 28, 34, 43);
    nextButton.setBounds (698, 28, 34, 43);
    bypassButton.setBounds (1060, 36, 101, 30);
    randomizeButton.setBounds (748, 33, 39, 34);
    // Covers the same rectangle in which paintBackground draws the wordmark, which makes the
    // picture itself the clickable link.
    manualButton.setBounds (908, 32, 128, 33);
    snapButton.setBounds (224, 665, 50, 24);
    timingButton.setBounds (48, 660, 144, 37);
    linkButton.setBounds (965, 404, 48, 30);
    statusLabel.setBounds (275, 718, 620, 24);
    filterSelector.setBounds (820, 537, 157, 37);
    characterSelector.setBounds (1015, 537, 145, 37);
    syncButton.setBounds (73, 576, 70, 24);
    hzButton.setBounds (146, 576, 70, 24);
    pulseButton.setBounds (340, 660, 85, 37);
    panButton.setBounds (425, 660, 85, 37);
    phaseSlider.setBounds (544, 666, 287, 22);
}

//==============================================================================
void Editor::paint (juce::Graphics& g)
{
    // Everything that never changes comes 1:1 from its cached picture: the
    // chassis alone is two full-canvas images resampled.
    background.paint (g, { canvasWidth, canvasHeight }, scale);

    // Applied only after the background, which takes the scale as an argument and would otherwise
    // be scaled twice. From here on the coordinates are canvas units.
    g.addTransform (juce::AffineTransform::scale (scale));

    // One snapshot serves the lines and the captions, so both show the same state within a frame.
    const auto s = processor.parameters();

    // The lines joining the Build knob, the link button and the Drive knob.
    const float linkAlpha = (s.driveLink ? 0.65f : 0.2f) * (s.buildEnabled ? 1.0f : 0.45f);
    // Both factors multiply: linked with Build on gives 0.65, unlinked with Build off gives 0.2 x
    // 0.45 = 0.09, faint but still drawn.
    g.setColour (palette::accent.withAlpha (linkAlpha));
    // The gap from 965 to 1013 is the link button's width, and 419 is its vertical middle, 404 +
    // 15. Moving the button or either knob means moving these lines too.
    g.drawHorizontalLine (419, 944.0f, 965.0f);
    g.drawHorizontalLine (419, 1013.0f, 1034.0f);

    paintCaptions (g, s);
}

// Runs to fill the cached picture, not on each paint. Anything that depends on a parameter belongs
// in paintCaptions, because here it would stay frozen until the size or scale changes.
void Editor::paintBackground (juce::Graphics& g)
{
    materials::chassis (g, { 0.0f, 0.0f, static_cast<float> (canvasWidth), static_cast<float> (canvasHeight) });

    // The preset well under the box and its two step buttons, with dividers.
    materials::inset (g, { 419.0f, 28.0f, 313.0f, 43.0f }, palette::field::presetWell, 6.0f);
    g.setColour (palette::labelGrey.withAlpha (0.22f));
    g.drawVerticalLine (664, 34.0f, 65.0f);
    g.drawVerticalLine (698, 34.0f, 65.0f);

    // A drawable that failed to load is left out. Centred placement fits the picture into the box
    // and keeps its proportions.
    if (logo != nullptr)
        logo->drawWithin (g, { 48.0f, 38.0f, 313.0f, 33.0f }, juce::RectanglePlacement::centred, 1.0f);

    if (wordmark != nullptr)
        wordmark->drawWithin (g, { 908.0f, 32.0f, 128.0f, 33.0f }, juce::RectanglePlacement::centred, 0.9f);
}

void Editor::paintCaptions (juce::Graphics& g, const pulse::Parameters& s)
{
    // Text too long for its box is shortened with an ellipsis instead of running into its
    // neighbours.
    const auto draw = [this, &g] (const Caption& caption) {
        g.setFont (fonts::withKerning (style.font (caption.size), caption.spaced ? 0.18f : 0.0f));
        g.setColour (palette::labelGrey);
        g.drawText (caption.text, caption.box, caption.justification, true);
    };

    using J = juce::Justification;

    for (const auto& caption : {
             Caption { s.driveLink ? "LINKED" : "UNLINKED", { 946, 386, 86, 14 }, 8, false, J::centred },
             Caption { s.buildEnabled ? "BUILD ON" : "BUILD OFF", { 947, 469, 84, 15 }, 8, true, J::centred },
             Caption { "FILTER", { 823, 518, 150, 16 }, 10, true, J::centredLeft },
             Caption { "CHARACTER", { 1018, 518, 140, 16 }, 10, true, J::centredLeft } })
        draw (caption);

    // Rules between the timing, stereo and output groups of the bottom row.
    g.setColour (palette::labelGrey.withAlpha (0.55f));
    // The first rule falls between the snap button, ending at 274, and the stereo buttons from
    // 340; the second between the phase slider, ending at 831, and the OUTPUT caption from 932.
    g.drawVerticalLine (311, 639.0f, 710.0f);
    g.drawVerticalLine (885, 639.0f, 716.0f);

    // The slider below drives stereoPhase in both modes, so only its caption changes: phase for
    // mode 0, width for Pan.
    for (const auto& caption : {
             Caption { "TIMING", { 49, 639, 144, 15 }, 9, true, J::centredLeft },
             Caption { "SNAP", { 220, 639, 70, 15 }, 9, true, J::centred },
             Caption { "STEREO MODE", { 340, 639, 166, 15 }, 9, true, J::centredLeft },
             Caption { s.stereoMode == 0 ? "STEREO PHASE" : "PAN WIDTH", { 546, 639, 190, 15 }, 9, true, J::centredLeft } })
        draw (caption);

    // The readout is rounded to whole degrees, so 89.6 shows as 90. Its box ends at 790 + 41 =
    // 831, flush with the slider's right edge.
    g.setFont (style.font (13.0f));
    g.setColour (palette::accent);
    g.drawText (juce::String (juce::roundToInt (s.stereoPhaseDeg)) + degree, juce::Rectangle<float> (790, 638, 41, 16),
                J::centredRight, true);

    for (const auto& caption : {
             Caption { "0" + degree, { 546, 694, 30, 14 }, 8, false, J::centredLeft },
             Caption { "180" + degree, { 800, 694, 31, 14 }, 8, false, J::centredRight },
             Caption { "OUTPUT", { 932, 665, 85, 20 }, 10, true, J::centred } })
        draw (caption);
}
}
