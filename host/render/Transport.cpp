/*
 * Keeps a musical position in step with the samples played. The caller asks nextBlockLength, plays
 * that many samples and then calls advance, which moves on and refreshes the play head. A jump to
 * the loop start begins a new segment.
 */
#include "render/Transport.h"

#include <cmath>

namespace render
{

Transport::Transport (const Settings& s)
    : settings (s),
      beatsPerSample (s.bpm / (60.0 * s.sampleRate)),
      segmentStart (s.startBeat)
{
    head.bpm = s.bpm;
    head.timeSignature = juce::AudioPlayHead::TimeSignature { s.timeSigNumerator, s.timeSigDenominator };
    head.playing = s.playing;
    head.reportsPosition = s.reportsPosition;
    head.ticksPerQuarter = s.positionTicks;

    if (s.loop)
        head.loopPoints = juce::AudioPlayHead::LoopPoints { s.loop->first, s.loop->second };

    // At 120 bpm and 48000 Hz a beat is 24000 samples, so a start at beat 2 is sample 48000.
    projectSamples = static_cast<juce::int64> (std::llround (s.startBeat / beatsPerSample));
    publish();
}

double Transport::position() const noexcept
{
    // Counted from the segment start rather than summed block by block, so
    // that long renders do not drift.
    return segmentStart + static_cast<double> (segmentSamples) * beatsPerSample;
}

// Taking 1e-9 off before rounding up keeps a tiny division error from adding a sample: 4 beats of
// 24000 samples stay 96000.
juce::int64 Transport::samplesToLoopEnd() const noexcept
{
    if (! settings.loop || ! settings.playing || segmentStart >= settings.loop->second)
        return -1;

    // The first sample at or past the loop end is the first one after the jump.
    return static_cast<juce::int64> (std::ceil ((settings.loop->second - segmentStart) / beatsPerSample - 1.0e-9));
}

int Transport::nextBlockLength (int maxSamples) const noexcept
{
    const auto end = samplesToLoopEnd();

    if (end < 0)
        return maxSamples;

    // With the loop end at 96000 and 95744 samples played, a request for 512 is cut to 256.
    const auto left = end - segmentSamples;
    return left > 0 && left < maxSamples ? static_cast<int> (left) : maxSamples;
}

void Transport::advance (int numSamples) noexcept
{
    if (! settings.playing)
        return;

    segmentSamples += numSamples;
    projectSamples += numSamples;

    const auto end = samplesToLoopEnd();

    if (end >= 0 && segmentSamples >= end)
    {
        segmentStart = settings.loop->first;
        segmentSamples = 0;
        projectSamples = static_cast<juce::int64> (std::llround (segmentStart / beatsPerSample));
        ++jumps;
    }

    publish();
}

void Transport::publish() noexcept
{
    head.ppqPosition = position();
    // Only the sample time is held at 0; a start before beat 0 still reports its negative beat.
    head.timeInSamples = std::max<juce::int64> (0, projectSamples);
}

} // namespace render
