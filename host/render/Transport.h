#pragma once

#include "hosting/SimulatedPlayHead.h"

#include <optional>
#include <utility>

namespace render
{

// The host transport of a render: what the play head reports at the start of
// each block, and where a loop sends the position back to. Like a DAW, it
// never lets a block run across the loop end: the block is cut there and the
// next one starts at the loop start.
class Transport
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        double bpm = 120.0;
        int timeSigNumerator = 4;
        int timeSigDenominator = 4;
        double startBeat = 0.0;
        bool playing = true;
        bool reportsPosition = true;
        std::optional<std::pair<double, double>> loop; // beats, start < end
        int positionTicks = 0;                         // > 0: positions reported rounded to 1/N beat
    };

    explicit Transport (const Settings& settings);

    juce::AudioPlayHead& playHead() noexcept { return head; }

    // The length of the next block: maxSamples, or less when the loop end
    // comes first.
    int nextBlockLength (int maxSamples) const noexcept;

    // Moves on by a block that has just been played; jumps back to the loop
    // start when the block ended at the loop end.
    void advance (int numSamples) noexcept;

    double position() const noexcept; // beats, at the next block's first sample
    int loopJumps() const noexcept { return jumps; }

private:
    void publish() noexcept;
    juce::int64 samplesToLoopEnd() const noexcept; // from the segment start; -1 when the loop is not ahead

    Settings settings;
    hosting::SimulatedPlayHead head;
    double beatsPerSample;
    double segmentStart;            // beat at which the current stretch of playback began
    juce::int64 segmentSamples = 0; // samples played since then
    juce::int64 projectSamples = 0; // project time in samples of the next block
    int jumps = 0;
};

} // namespace render
