#pragma once

#include "render/Failure.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace render
{

// Everything the command line asks for, checked for form (numbers are
// numbers, ranges of the transport hold) but not yet against the plug-in.
struct Options
{
    enum class Action
    {
        render,
        editorPicture,
        listParameters,
        listPresets,
        help,
        version
    };
    Action action = Action::render;

    std::optional<juce::File> bundle; // unset: the build's bundle, else ~/.vst3/Thrennox.vst3
    std::optional<juce::File> input;  // unset: the built-in demo signal
    std::optional<juce::File> output;
    int bitDepth = 24; // 24 (integer) or 32 (float)

    // The plug-in's window painted into a PNG instead of a render.
    std::optional<juce::File> editorPng;
    std::optional<int> width; // unset: the width the state remembers (960 by default)

    // Sound settings, applied in this order whatever the order on the line.
    std::optional<juce::String> preset;
    std::optional<juce::File> state;
    std::vector<std::pair<juce::String, juce::String>> sets; // ID, value text

    // Host transport.
    double bpm = 120.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    double startBeat = 0.0;
    bool stopped = false;
    bool noPlayHead = false;
    std::optional<std::pair<double, double>> loop; // beats, start < end
    int positionTicks = 0;                         // > 0: positions reported rounded to 1/N beat

    std::optional<double> sampleRate; // unset: the input's rate, 48000 for the demo
    int blockSize = 512;
    std::optional<double> seconds; // demo length, or where the input is cut

    bool quiet = false; // no progress bar and no summary
};

// Parses the arguments after the program name. On failure returns the
// one-line reason (exit code `Exit::usage`).
MaybeFailure parseArguments (const juce::StringArray& arguments, Options& options);

// The text of --help, made from the same table that parsing uses (and so
// also the text of the man page).
juce::String usageText();

// The text of --version.
juce::String versionText();

} // namespace render
