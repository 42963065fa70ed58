/*
 * Turns the figures of a finished render into one printed line, with both levels formatted by
 * dbfs.
 */
#include "render/Summary.h"

#include <cmath>

namespace render
{

juce::String dbfs (double db)
{
    // Silence has a level of minus infinity, so it gets a fixed text.
    return std::isfinite (db) ? juce::String (db, 1) + " dBFS" : juce::String ("-inf dBFS");
}

juce::String summaryLine (const RenderReport& r)
{
    const auto format = juce::String (r.bitDepth) + (r.bitDepth == 32 ? "-bit float" : "-bit");
    const auto layout = r.channels == 1 ? "mono" : "stereo";
    // Seconds of audio per second of work: 60 s rendered in 4 s gives "15.0x real time". A
    // measured time of 0 would divide by zero.
    const auto speed = r.wallSeconds > 0.0 ? juce::String (r.seconds / r.wallSeconds, 1) + "x real time"
                                           : juce::String ("too fast to time");

    return "Wrote " + r.output.getFullPathName() + ": " + juce::String (r.seconds, 3) + " s, " + layout + ", "
         + juce::String (juce::roundToInt (r.sampleRate)) + " Hz, " + format
         + "; peak " + dbfs (r.peakDb) + ", RMS " + dbfs (r.rmsDb)
         + "; took " + juce::String (r.wallSeconds, 2) + " s (" + speed + ")";
}

} // namespace render
