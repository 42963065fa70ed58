#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <optional>

namespace hosting
{

// A host transport for offline rendering and tests: what a DAW's play head
// would report at the start of each block. Unset fields are not reported;
// ppqPosition is the exact position, reported rounded when the host counts
// in ticks.
class SimulatedPlayHead final : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm { 120.0 };
    std::optional<double> ppqPosition { 0.0 };
    std::optional<juce::AudioPlayHead::TimeSignature> timeSignature { juce::AudioPlayHead::TimeSignature { 4, 4 } };
    std::optional<juce::AudioPlayHead::LoopPoints> loopPoints; // reported, with the looping flag, while set
    bool playing = true;
    bool reportsPosition = true; // false: getPosition() gives nothing at all
    juce::int64 timeInSamples = 0;

    // DAWs that count musical time in ticks report each block's position
    // rounded to the nearest tick: 1920 per quarter note in some, 960 in
    // many. 0 reports the exact position.
    int ticksPerQuarter = 0;

    // The position as the host reports it for `exact`.
    double reported (double exact) const
    {
        return ticksPerQuarter > 0 ? std::round (exact * ticksPerQuarter) / ticksPerQuarter : exact;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reportsPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (timeInSamples);
        info.setIsLooping (loopPoints.has_value());

        if (bpm)
            info.setBpm (*bpm);
        if (ppqPosition)
            info.setPpqPosition (reported (*ppqPosition));
        if (timeSignature)
            info.setTimeSignature (*timeSignature);
        if (loopPoints)
            info.setLoopPoints (*loopPoints);

        return info;
    }

    // Moves the position on by a block played at the current tempo.
    void advance (int numSamples, double sampleRate)
    {
        if (! playing)
            return;

        timeInSamples += numSamples;
        if (ppqPosition && bpm && std::isfinite (*bpm) && *bpm > 0.0)
            *ppqPosition += numSamples * *bpm / (60.0 * sampleRate);
    }
};

} // namespace hosting
