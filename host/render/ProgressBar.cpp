/*
 * Shows progress by rewriting a single terminal line. update decides whether a redraw is due, draw
 * prints it, and finish wipes it. The drawn flag says whether a line is there to wipe, so finish
 * can be called early and again from the destructor.
 */
#include "render/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace render
{

namespace
{
    constexpr int width = 40;
    constexpr double redrawIntervalMs = 100.0;
}

ProgressBar::ProgressBar (bool wanted)
    : enabled (wanted && isatty (STDERR_FILENO) == 1)
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update (double fraction)
{
    if (! enabled)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    const int percent = static_cast<int> (std::clamp (fraction, 0.0, 1.0) * 100.0);

    // The first drawing and 100 % skip the time limit, but an unchanged percentage is not redrawn.
    if (percent == lastPercent || (drawn && now - lastDrawMs < redrawIntervalMs && percent < 100))
        return;

    lastDrawMs = now;
    lastPercent = percent;
    draw (fraction);
}

void ProgressBar::draw (double fraction)
{
    const int filled = static_cast<int> (std::clamp (fraction, 0.0, 1.0) * width);
    const std::string bar = std::string (static_cast<size_t> (filled), '#') + std::string (static_cast<size_t> (width - filled), '.');
    std::fprintf (stderr, "\rRendering [%s] %3d%%", bar.c_str(), lastPercent);
    std::fflush (stderr);
    drawn = true;
}

void ProgressBar::finish()
{
    if (! drawn)
        return;

    // The line takes 57 columns, 11 before the bar, 40 in it and 6 after, so 60 spaces cover it.
    std::fprintf (stderr, "\r%*s\r", width + 20, "");
    std::fflush (stderr);
    drawn = false;
}

} // namespace render
