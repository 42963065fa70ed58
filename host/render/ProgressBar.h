#pragma once

#include <juce_core/juce_core.h>

namespace render
{

// A one-line progress bar on the terminal's error stream. Draws nothing when
// that stream is not a terminal (a pipe, a file, a test harness).
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    void update (double fraction); // 0 ... 1; redrawn at most a few times a second
    void finish();                 // clears the line

private:
    void draw (double fraction);

    bool enabled;
    bool drawn = false;
    int lastPercent = -1;
    double lastDrawMs = 0.0;
};

} // namespace render
