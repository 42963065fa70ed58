#pragma once

#include <algorithm>
#include <cmath>

// The pulse gain written out independently of the engine for its default
// shape: a 1/8 cycle, 5 ms attack, 40 ms release, 65 % length, slewed by a
// full unit per millisecond; the depth glides from 100 % with a 5 ms
// time constant after preparation. Given where the host clock stands at each
// sample, it gives the gain the plug-in must apply.
struct PulseReference
{
    explicit PulseReference (double sampleRate) : fs (sampleRate) {}

    double next (bool clockRuns, double positionBeats, double bpm, double depthPct = 100.0)
    {
        depth += (depthPct - depth) * (1.0 - std::exp (-1.0 / (0.005 * fs)));
        double target = 1.0;

        if (clockRuns)
        {
            const double cycleMs = 0.5 * 60000.0 / bpm;
            const double cycles = positionBeats / 0.5;
            const double t = (cycles - std::floor (cycles)) * cycleMs;
            const double window = 0.65 * cycleMs;
            const double scale = std::min (window / 45.0, 1.0);

            double envelope = 0.0;
            if (t < window)
                envelope = std::min (rise (t / (5.0 * scale)), rise ((window - t) / (40.0 * scale)));

            target = 1.0 - depth / 100.0 * (1.0 - envelope);
        }

        const double step = 1.0 / (0.001 * fs);
        gain += std::clamp (target - gain, -step, step);
        return gain;
    }

    static double rise (double x)
    {
        return 0.5 - 0.5 * std::cos (3.14159265358979323846 * std::clamp (x, 0.0, 1.0));
    }

    double fs;
    double gain = 1.0;
    double depth = 100.0;
};
