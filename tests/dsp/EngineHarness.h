#pragma once

#include "dsp/Engine.h"

#include <cmath>
#include <vector>

// Drives a pulse::Engine the way the processor does, block by block, with a
// constant input of 1 so that each output sample is the gain applied to it.
struct EngineHarness
{
    explicit EngineHarness (double sampleRate = 48000.0, int channels = 2)
        : fs (sampleRate), numChannels (channels)
    {
        engine.prepare (fs);
        parameters.soundRevision = true;
        parameters.driveModel = true;
        parameters.independentPan = true;
        parameters.runWhileStopped = false;
        timing.isPlaying = true;
        timing.positionValid = true;
    }

    double beatsPerSample() const { return timing.bpm / (60.0 * fs); }

    // Runs `samples` frames in blocks of `blockSize`, advancing the host
    // position as a playing transport does, and appends the gains.
    void run (int samples, int blockSize = 512)
    {
        std::vector<float> left, right;

        for (int done = 0; done < samples;)
        {
            const int n = std::min (blockSize, samples - done);
            left.assign ((size_t) n, 1.0f);
            right.assign ((size_t) n, 1.0f);
            float* channels[] = { left.data(), right.data() };

            engine.process (channels, numChannels, n, parameters, timing, bypassed);

            gainLeft.insert (gainLeft.end(), left.begin(), left.end());
            if (numChannels > 1)
                gainRight.insert (gainRight.end(), right.begin(), right.end());

            if (timing.isPlaying && timing.positionValid)
                timing.ppqPosition += n * beatsPerSample();

            done += n;
        }
    }

    // Runs until the host position reaches `beat` (playing transport).
    void runUntilBeat (double beat, int blockSize = 512)
    {
        const double remaining = (beat - timing.ppqPosition) / beatsPerSample();
        run ((int) std::llround (remaining), blockSize);
    }

    // Index of the sample at host position `beat`, counted from the start
    // position `from` of the first block run.
    size_t sampleAt (double beat, double from = 0.0) const
    {
        return (size_t) std::llround ((beat - from) / beatsPerSample());
    }

    void clear()
    {
        gainLeft.clear();
        gainRight.clear();
    }

    double fs;
    int numChannels;
    pulse::Engine engine;
    pulse::Parameters parameters;
    pulse::Timing timing;
    bool bypassed = false;
    std::vector<float> gainLeft, gainRight;
};
