#pragma once

#include "render/Failure.h"
#include "render/Levels.h"
#include "render/OutputFile.h"
#include "render/SignalSource.h"
#include "render/Transport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace render
{

struct RenderJob
{
    juce::AudioPluginInstance& plugin; // buses already set to the source's channels
    SignalSource& source;
    Transport& transport;
    OutputFile& output;
    int blockSize = 512;
    int bitDepth = 24;
    std::function<void (double fraction)> progress;
    const std::atomic<bool>* stopRequested = nullptr;
};

struct RenderResult
{
    Levels levels;
    juce::int64 samples = 0;
    double wallSeconds = 0.0;
};

// Plays the whole source through the plug-in, block by block, as a DAW's
// offline bounce does: prepare, then one processBlock per block with the
// transport advanced in between, each block written to the output as it
// comes. Leaves the output uncommitted.
MaybeFailure renderAll (RenderJob& job, RenderResult& result);

} // namespace render
