#pragma once

// Runs thrennox-render as a child process and builds what its output is
// checked against: test signals, audio files, and the pulse engine run
// directly with the same parameters and block timing.

#include "Processor.h"
#include "dsp/Engine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace rendertest
{

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    juce::String output; // what the tool printed, standard output and error together
};

inline ToolRun runCommand (const juce::StringArray& command,
                           int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
{
    ToolRun run;
    juce::ChildProcess process;

    if (! process.start (command, streams))
        return run;

    run.output = process.readAllProcessOutput();
    run.finished = process.waitForProcessToFinish (120000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

inline ToolRun runTool (const juce::StringArray& arguments,
                        int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
{
    juce::StringArray command { THRENNOX_RENDER_TOOL };
    command.addArray (arguments);
    return runCommand (command, streams);
}

// Runs a bash command line in which "TOOL" stands for thrennox-render, for
// what only a shell gives (process substitution, pipes).
inline ToolRun runInShell (const juce::String& commandLine)
{
    return runCommand ({ "/bin/bash", "-c", commandLine.replace ("TOOL", THRENNOX_RENDER_TOOL) });
}

// A fresh folder under the system's temporary folder, removed afterwards.
// mkdtemp makes it atomically, so test processes running side by side never
// share one.
class TempFolder
{
public:
    TempFolder() : folder (makeUnique()) {}

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    // Every entry, hidden ones included, sorted by name.
    juce::StringArray entries() const
    {
        juce::StringArray names;

        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (entry.getFileName());

        names.sort (false);
        return names;
    }

    const juce::File& root() const noexcept { return folder; }

private:
    static juce::File makeUnique()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("thrennox-render-test-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (mkdtemp (pattern.data()) == nullptr)
            return {};
        return juce::File (pattern);
    }

    juce::File folder;
};

//==============================================================================
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    bool valid = false;
};

inline Audio readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    Audio audio;

    if (reader == nullptr)
        return audio;

    audio.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    audio.valid = reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    audio.isFloat = reader->usesFloatingPointData;
    return audio;
}

inline bool writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& samples,
                        double sampleRate, int bitsPerSample)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()),
                                bitsPerSample, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits = 32)
{
    juce::WavAudioFormat wav;
    return writeAudio (wav, file, samples, sampleRate, bits);
}

// Two sines a fifth apart, a different pair per channel, and a little
// deterministic noise: every sample differs, so gain errors show anywhere.
inline juce::AudioBuffer<float> testSignal (int channels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (channels, numSamples);
    juce::Random noise (1234);
    constexpr double twoPi = 6.283185307179586;

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / sampleRate;
            const double f = 220.0 * (c + 1);
            signal.setSample (c, i, static_cast<float> (0.3 * std::sin (twoPi * f * t) + 0.2 * std::sin (twoPi * 1.5 * f * t) + 0.05 * (noise.nextDouble() * 2.0 - 1.0)));
        }

    return signal;
}

inline juce::AudioBuffer<float> constantSignal (int channels, int numSamples, float value)
{
    juce::AudioBuffer<float> signal (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (signal.getWritePointer (c), value, numSamples);

    return signal;
}

inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float worst = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return worst;
}

//==============================================================================
// Parameter values in their own units, as --set arguments and as a Processor
// holding the same values (set through the normalised range, as a host does).
using Settings = std::vector<std::pair<juce::String, float>>;

inline juce::StringArray setArguments (const Settings& settings)
{
    juce::StringArray arguments;

    for (const auto& [id, value] : settings)
        arguments.addArray ({ "--set", id + "=" + juce::String (value) });

    return arguments;
}

inline void applySettings (Processor& processor, const Settings& settings)
{
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

inline pulse::Parameters parametersFor (const Settings& settings)
{
    Processor processor;
    applySettings (processor, settings);
    return processor.parameters();
}

// One block as the engine sees it: its length and the host timing at its start.
struct Block
{
    int length = 0;
    pulse::Timing timing;
};

inline pulse::Timing playingAt (double beat, double bpm, int numerator = 4, int denominator = 4)
{
    pulse::Timing t;
    t.ppqPosition = beat;
    t.bpm = bpm;
    t.isPlaying = true;
    t.positionValid = true;
    t.timeSigNumerator = numerator;
    t.timeSigDenominator = denominator;
    return t;
}

// Blocks of blockSize (the last one shorter) over numSamples, each with the
// timing `timingAt` gives for its first sample.
template <typename TimingAt>
std::vector<Block> steadyBlocks (int numSamples, int blockSize, TimingAt timingAt)
{
    std::vector<Block> blocks;

    for (int start = 0; start < numSamples; start += blockSize)
        blocks.push_back ({ std::min (blockSize, numSamples - start), timingAt (start) });

    return blocks;
}

// The engine run directly over `input`, block by block, as the plug-in runs it.
inline juce::AudioBuffer<float> engineResult (const juce::AudioBuffer<float>& input, double sampleRate,
                                              const pulse::Parameters& parameters, const std::vector<Block>& blocks)
{
    auto engine = std::make_unique<pulse::Engine>();
    engine->prepare (sampleRate);

    juce::AudioBuffer<float> output (input);
    const int channels = output.getNumChannels();
    int start = 0;

    for (const auto& block : blocks)
    {
        float* pointers[2] = { output.getWritePointer (0, start), channels > 1 ? output.getWritePointer (1, start) : nullptr };
        engine->process (pointers, channels, block.length, parameters, block.timing, false);
        start += block.length;
    }

    return output;
}

} // namespace rendertest
