/*
 * Computes the pulse curves from stored settings and draws them over a fixed grid. update() only
 * stores values and asks for a repaint; paint() then has path() build each outline from curve(),
 * with pointAt() mapping values to pixels. Nothing is cached, so each paint computes the points
 * afresh from the same stored fields that curve() and curveCount() read.
 */
#include "ui/Envelope.h"

#include "dsp/PulseShape.h"
#include "ui/Style.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
    constexpr int cycles = 7;
    // One fewer than the points: 560 steps over 7 cycles make 80 per cycle, so cycle boundaries
    // fall exactly on points.
    constexpr int segments = Envelope::pointCount - 1;
    constexpr double sqrt2 = 1.4142135623730951;
    constexpr double pi = 3.14159265358979323846;
}

Envelope::Envelope (const Style& s) : style (&s) {}

void Envelope::update (pulse::Parameters newParameters, double newBpm, bool newBypassed,
                       int numerator, int denominator)
{
    parameters = newParameters;
    bpm = newBpm;
    bypassed = newBypassed;
    timeSigNumerator = numerator;
    timeSigDenominator = denominator;
    repaint();
}

int Envelope::curveCount() const noexcept
{
    return (parameters.stereoPhaseDeg > 0.0 || parameters.stereoMode != 0) ? 2 : 1;
}

Envelope::Curve Envelope::curve (int pass) const noexcept
{
    namespace shape = pulse::shape;
    const auto& p = parameters;

    // In Hz mode the tempo cancels out again in cycleMs: 2 Hz at 120 BPM is 1 beat of 500 ms, and
    // at 60 BPM half a beat of 1000 ms. Both bpm and rateHz must be non-zero.
    const double cycleBeats = p.rateModeHz
                                ? bpm / (p.rateHz * 60.0)
                                : shape::cycleBeats (p.rate, p.extraRate, p.timing, timeSigNumerator, timeSigDenominator);
    const double msPerBeat = 60000.0 / bpm;
    const double cycleMs = msPerBeat * cycleBeats;
    const double barMs = shape::beatsPerBar (timeSigNumerator, timeSigDenominator) * msPerBeat;

    // The view shows the settings themselves, so nothing is smoothed here.
    const double window = shape::windowMs (p.lengthPct, cycleMs, barMs, p.soundRevision && ! p.rateModeHz);
    const auto fitted = shape::fit (window, p.attackMs, p.releaseMs);

    const bool pan = p.stereoMode != 0;
    const bool currentPan = p.soundRevision || p.independentPan;
    const double depth = p.depthPct / 100.0;

    Curve values {};

    for (int i = 0; i < pointCount; ++i)
    {
        // Runs from 0 at the first point to 7 at the last, with i = 40 at half a cycle.
        const double c = (double) cycles * i / segments;
        const double phase = shape::frac (c);
        // The phase setting is a fraction of a cycle: 90 degrees moves the second envelope by
        // 0.25.
        const double phaseRight = shape::frac (p.stereoPhaseDeg / 360.0 + phase);

        const double eA = shape::envelope (phase, cycleMs, fitted);
        const double eB = shape::envelope (phaseRight, cycleMs, fitted);

        // The cosine takes two pulse cycles to repeat: +1 at c = 0, -1 at c = 1, +1 at c = 2, so
        // the pan crosses over in one cycle and returns in the next. A setting of 180 degrees
        // swings the full range, 90 half of it. Without currentPan the difference between the two
        // envelopes steers the pan.
        const double x = currentPan ? std::cos (pi * c) * (p.stereoPhaseDeg / 180.0) * (p.independentPan ? 1.0 : depth)
                                    : (eB - eA) * depth;
        const double panGain = currentPan ? shape::pulseGain (p.depthPct, eA) : 1.0;

        double v = 1.0;

        // When bypassed, v stays at 1, which draws a flat line at the top, or at 0.707 in Pan mode
        // after the division below.
        if (! bypassed)
        {
            // Equal-power pan: the squares of the two sides always add up to twice panGain squared
            // while x stays within -1 to 1. At x = 1 pass 1 gets the square root of 2 and pass 0
            // gets 0. The max keeps the root from a negative argument.
            if (pan)
                v = panGain * std::sqrt (std::max (0.0, pass == 1 ? 1.0 + x : 1.0 - x));
            else
                v = shape::pulseGain (p.depthPct, pass == 1 ? eB : eA);
        }

        // The pan law's +3 dB peak reaches the top line.
        if (pan)
            v /= sqrt2;

        values[(size_t) i] = std::clamp (v, 0.0, 1.0);
    }

    return values;
}

juce::Point<float> Envelope::pointAt (int i, double v) noexcept
{
    // Must agree with the fixed lines in the header: value 1 lands on y 48 and 0 on 191, while x
    // runs from 49 at point 0 to 1075 at point 560.
    return { (float) (49.0 + 1026.0 * i / segments), (float) (191.0 - 143.0 * v) };
}

juce::Path Envelope::path (int pass) const
{
    const auto values = curve (pass);
    juce::Path p;
    // A path keeps three numbers for each line: a marker, x and y.
    p.preallocateSpace (3 * pointCount + 8);
    p.startNewSubPath (pointAt (0, values[0]));

    for (int i = 1; i < pointCount; ++i)
        p.lineTo (pointAt (i, values[(size_t) i]));

    return p;
}

juce::Font Envelope::fontOfSize (float size) const
{
    if (style != nullptr)
        return style->font (size);

    // Looked up on each call and not kept, so a look-and-feel set later on a parent takes effect
    // at the next paint.
    if (auto* inForce = dynamic_cast<const Style*> (&getLookAndFeel()))
        return inForce->font (size);

    return juce::Font (size);
}

void Envelope::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    // Grid.
    g.setColour (palette::envelope::grid.withAlpha (0.32f));

    for (float y : { top, middle, bottom })
        g.drawHorizontalLine ((int) y, left, right);

    // Seven lines, 171 apart, divide the 1026 pixels into six equal parts. They are not cycle
    // boundaries, which lie about 146.6 apart.
    for (int x = 49; x <= 1075; x += 171)
        g.drawVerticalLine (x, 30.0f, 203.0f);

    // Labels.
    g.setColour (palette::labelGrey);
    g.setFont (fontOfSize (10.0f));
    // Each label box is 14 high and starts 7 above its grid line, so the text is centred on 48,
    // 119 and 191.
    g.drawText (juce::String (1.0, 1), 12, 41, 28, 14, juce::Justification::centredRight, true);
    g.drawText (juce::String (0.5, 1), 12, 112, 28, 14, juce::Justification::centredRight, true);
    g.drawText (juce::String (0.0, 1), 12, 184, 28, 14, juce::Justification::centredRight, true);

    g.setFont (fontOfSize (8.0f).withExtraKerningFactor (0.3f));
    g.drawText ("AMPLITUDE", w - 140, 19, 112, 14, juce::Justification::centredRight, true);
    g.drawText ("TIME", w - 125, h - 26, 80, 14, juce::Justification::centredRight, true);
    g.drawArrow ({ (float) w - 37.0f, (float) h - 19.0f, (float) w - 22.0f, (float) h - 19.0f }, 0.6f, 3.0f, 3.0f);

    // The secondary curve first, so the main one lies on top.
    if (curveCount() == 2)
    {
        g.setColour (bypassed ? palette::labelGrey : palette::accent.withAlpha (0.3f));
        g.strokePath (path (1), juce::PathStrokeType (1.0f));
    }

    const auto main = path (0);

    // A copy is closed along the bottom line for the fill; the original stays open, or the strokes
    // below would outline the sides and bottom too.
    auto area = main;
    area.lineTo (right, bottom);
    area.lineTo (left, bottom);
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (palette::accent.withAlpha (0.24f), 0.0f, top,
                                             palette::accent.withAlpha (0.015f), 0.0f, bottom, false));
    g.fillPath (area);

    // The wide, faint stroke goes under the thin one and reads as a glow around it.
    g.setColour (palette::accent.withAlpha (0.08f));
    g.strokePath (main, juce::PathStrokeType (6.0f));

    g.setColour (bypassed ? palette::labelGrey : palette::accent);
    g.strokePath (main, juce::PathStrokeType (1.4f));
}
}
