/*
 * Runs the render loop, in which the source, plug-in, level meter, output and transport handle the
 * same block in turn. result.samples counts the samples written and ends the loop, and it is not
 * reset here, so the caller passes a fresh result. Once the plug-in is prepared, a failure or a
 * stop request breaks out of the loop instead of returning, so the release steps still run.
 */
#include "render/Renderer.h"

#include <algorithm>

namespace render
{

MaybeFailure renderAll (RenderJob& job, RenderResult& result)
{
    auto& plugin = job.plugin;
    const int channels = job.source.numChannels();
    const double rate = job.source.sampleRate();
    const auto total = job.source.lengthInSamples();
    const auto started = juce::Time::getMillisecondCounterHiRes();

    if (auto failure = job.output.start (rate, channels, job.bitDepth))
        return failure;

    plugin.setPlayHead (&job.transport.playHead());
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (rate, job.blockSize);

    juce::AudioBuffer<float> buffer (channels, job.blockSize);
    juce::MidiBuffer midi;
    MaybeFailure failure;

    while (result.samples < total)
    {
        if (job.stopRequested != nullptr && job.stopRequested->load())
        {
            failure = fail (Exit::interrupted, "interrupted; nothing written");
            break;
        }

        const auto left = static_cast<int> (std::min<juce::int64> (total - result.samples, job.blockSize));
        // A source of 1000 samples at block size 512 gives 512 and then 488, unless a loop end
        // cuts one shorter.
        const int n = job.transport.nextBlockLength (left);

        // A view of the first n samples, so a short block costs no copy.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, n);
        job.source.read (block, n);
        midi.clear();
        plugin.processBlock (block, midi);

        result.levels.add (block, channels, n);

        if ((failure = job.output.write (block, n)))
            break;

        // Comes after processBlock, which has to see the position of the block's first sample.
        job.transport.advance (n);
        result.samples += n;

        if (job.progress)
            job.progress (static_cast<double> (result.samples) / static_cast<double> (total));
    }

    plugin.releaseResources();
    // The play head belongs to the job's transport, so the plug-in must not keep a pointer to it.
    plugin.setPlayHead (nullptr);
    result.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return failure;
}

} // namespace render
