#pragma once

namespace pulse
{

// Every parameter value in engine units, the rate pair derived from the Rate
// dial and the three compatibility flags. Built once per audio block (and by
// the editor when it needs a consistent view); the engine reads nothing else.
struct Parameters
{
    int rate = 1; // 0 = 1/4, 1 = 1/8, 2 = 1/16 (used when extraRate is 0)
    double attackMs = 5.0;
    double releaseMs = 40.0;
    double lengthPct = 65.0;
    double depthPct = 100.0;
    double outputDb = 0.0;
    bool buildEnabled = false;
    double buildPct = 0.0;
    double drivePct = 35.0;
    bool driveModel = false;
    int extraRate = 0;      // 0 = none, 1 = 4 bars, 2 = 2 bars, 3 = 1 bar, 4 = 1/2, 5 = 1/32
    int timing = 0;         // 0 Straight, 1 Dotted, 2 Triplet
    int stereoMode = 0;     // 0 Pulse, 1 Pan
    int filterType = 0;     // 0 Low-pass, 1 High-pass, 2 Peak
    int driveCharacter = 2; // 0 Warm, 1 Grit, 2 Heavy
    double stereoPhaseDeg = 0.0;
    bool driveLink = true;
    bool soundRevision = false;
    bool harmonicMode = false;
    bool snapRate = false;
    bool independentPan = false;
    bool rateModeHz = false;
    bool runWhileStopped = false;
    double rateHz = 2.0;
};

} // namespace pulse
