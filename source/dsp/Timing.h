#pragma once

namespace pulse
{

// Host timing for one block, filled from the play head by the processor.
struct Timing
{
    double ppqPosition = 0.0; // quarter notes at the block's first sample; 0 unless positionValid
    double bpm = 120.0;       // last finite positive tempo the host reported
    bool isPlaying = false;
    bool positionValid = false; // tempo and position both reported and finite, tempo above 0
    int timeSigNumerator = 4;   // 1 ... 64
    int timeSigDenominator = 4; // 1 ... 64
};

} // namespace pulse
