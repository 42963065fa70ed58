#pragma once

#include <juce_core/juce_core.h>

namespace render
{

struct RenderReport
{
    juce::File output;
    double seconds = 0.0; // length of the audio written
    double sampleRate = 0.0;
    int channels = 0;
    int bitDepth = 24;
    double peakDb = 0.0;
    double rmsDb = 0.0;
    double wallSeconds = 0.0; // time the render took
};

// The line printed after a render: file, length, levels, time and speed.
juce::String summaryLine (const RenderReport& report);

// "-3.2 dBFS", or "-inf dBFS" for silence.
juce::String dbfs (double db);

} // namespace render
