#pragma once

#include "dsp/Parameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ui
{
class Style;

// The editor's picture of the pulse: seven cycles of the gain the engine
// applies, drawn from a parameter snapshot with the engine's own formulas
// (unsmoothed, without output trim or the Build section). The left (or
// only) channel is the main curve; with a stereo phase or in Pan mode a
// fainter secondary curve shows the right channel or the right side of
// the pan. No playhead: it changes only through `update`.
//
// Laid out for a 1129 x 234 area; the graph itself has fixed coordinates.
class Envelope : public juce::Component
{
public:
    // Fonts from the ui::Style in force on this component (inherited from
    // the parent), or the framework's default face without one.
    Envelope() = default;
    // Fonts from the given style.
    explicit Envelope (const Style& style);

    // Stores the values to draw and schedules one repaint.
    void update (pulse::Parameters parameters, double bpm, bool bypassed,
                 int timeSigNumerator, int timeSigDenominator);

    void paint (juce::Graphics&) override;

    //======================================================================
    static constexpr int pointCount = 561; // 80 points per cycle, seven cycles
    using Curve = std::array<double, pointCount>;

    // 1, or 2 when a stereo phase is set or the mode is Pan.
    int curveCount() const noexcept;

    // The drawn values (0 bottom line ... 1 top line) of pass 0 (main
    // curve) or pass 1 (secondary curve), for the stored values.
    Curve curve (int pass) const noexcept;

    // Where value v of point i lies in the component.
    static juce::Point<float> pointAt (int i, double v) noexcept;

    // The graph's fixed lines.
    static constexpr float left = 49.0f, right = 1075.0f;
    static constexpr float top = 48.0f, middle = 119.0f, bottom = 191.0f;

private:
    juce::Font fontOfSize (float size) const;
    juce::Path path (int pass) const;

    const Style* style = nullptr;

    pulse::Parameters parameters;
    double bpm = 120.0;
    bool bypassed = false;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Envelope)
};
}
