/*
 * Connects the host to the pulse engine: it declares the parameters, gathers their values for each
 * audio block and passes them on with the host's timing. Both block callbacks end in render, which
 * reads the play head first, then takes a parameter snapshot, then runs the engine. The editor's
 * commands change parameters as host gestures, so their effect reaches the engine through the next
 * snapshot. Tempo, time signature, transport state and the last nonzero Depth are kept between
 * calls as fallbacks or for other code to read.
 */
#include "Processor.h"

#include "Editor.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{
// Compares the text, not the pointers, and runs at compile time for the constants below. An
// unknown id gives -1, which is no valid index into raw.
constexpr int indexOf (std::string_view id)
{
    for (int i = 0; i < ids::count; ++i)
        if (id == ids::all[i])
            return i;

    return -1;
}

// clang-format off
constexpr int rateDialIndex        = indexOf (ids::rateDial);
constexpr int timingIndex          = indexOf (ids::timing);
constexpr int snapRateIndex        = indexOf (ids::snapRate);
constexpr int attackIndex          = indexOf (ids::attackMs);
constexpr int releaseIndex         = indexOf (ids::releaseMs);
constexpr int lengthIndex          = indexOf (ids::lengthPct);
constexpr int depthIndex           = indexOf (ids::depthPct);
constexpr int stereoModeIndex      = indexOf (ids::stereoMode);
constexpr int stereoPhaseIndex     = indexOf (ids::stereoPhase);
constexpr int buildEnabledIndex    = indexOf (ids::buildEnabled);
constexpr int buildIndex           = indexOf (ids::buildPct);
constexpr int filterTypeIndex      = indexOf (ids::filterType);
constexpr int harmonicModeIndex    = indexOf (ids::harmonicMode);
constexpr int driveIndex           = indexOf (ids::drivePct);
constexpr int driveCharacterIndex  = indexOf (ids::driveCharacter);
constexpr int driveLinkIndex       = indexOf (ids::driveLink);
constexpr int outputIndex          = indexOf (ids::outputDb);
constexpr int bypassIndex          = indexOf (ids::bypass);
constexpr int rateModeIndex        = indexOf (ids::rateMode);
constexpr int rateHzIndex          = indexOf (ids::rateHz);
constexpr int runWhileStoppedIndex = indexOf (ids::runWhileStopped);
// clang-format on

// The sixteen parameters the randomizer draws, in drawing order.
constexpr const char* randomized[] = {
    ids::attackMs, ids::releaseMs, ids::lengthPct, ids::depthPct, ids::buildEnabled,
    ids::buildPct, ids::drivePct, ids::timing, ids::stereoPhase, ids::stereoMode,
    ids::filterType, ids::driveCharacter, ids::driveLink, ids::harmonicMode,
    ids::snapRate, ids::rateDial
};

// rate_dial index -> the engine's rate pair {rate, extraRate}.
// clang-format off
constexpr int ratePairs[8][2] = { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 },
                                  { 0, 0 }, { 1, 0 }, { 2, 0 }, { 1, 5 } };
// clang-format on

int truncated (float value) noexcept
{
    // Limits the value before the cast, since converting a float outside int's range is undefined.
    // NaN and infinity become 0; 5.9 becomes 5.
    return std::isfinite (value) ? static_cast<int> (std::clamp (std::trunc (value), -1.0e6f, 1.0e6f)) : 0;
}
}

// Building the tree registers the parameters with the processor, so the reporter must be
// initialised after it to find the switches in getParameters().
Processor::Processor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, nullptr, "ThrennoxState", layout()),
      onOffReporter (getParameters())
{
    // The tree owns these atomics. Caching the pointers in list order lets the audio code read by
    // index without searching for a string.
    for (int i = 0; i < ids::count; ++i)
        raw[i] = parameterTree.getRawParameterValue (ids::all[i]);

    parameterTree.addParameterListener (ids::depthPct, this);
}

Processor::~Processor()
{
    parameterTree.removeParameterListener (ids::depthPct, this);
}

// The order of the calls must match ids::all, since each call takes the next version hint.
juce::AudioProcessorValueTreeState::ParameterLayout Processor::layout()
{
    using namespace juce;
    AudioProcessorValueTreeState::ParameterLayout parameters;
    int versionHint = 0;

    // Incremented before use, so the first parameter gets hint 1 rather than 0.
    const auto id = [&versionHint] (const char* name) { return ParameterID { name, ++versionHint }; };
    const auto choice = [&] (const char* name, const char* title, StringArray items, int defaultIndex) {
        parameters.add (std::make_unique<AudioParameterChoice> (id (name), title, items, defaultIndex));
    };
    const auto toggle = [&] (const char* name, const char* title, bool defaultValue) {
        parameters.add (std::make_unique<OnOffParameter> (id (name), title, defaultValue));
    };
    const auto number = [&] (const char* name, const char* title, NormalisableRange<float> range,
                             float defaultValue, const char* label) {
        parameters.add (std::make_unique<AudioParameterFloat> (id (name), title, range, defaultValue,
                                                               AudioParameterFloatAttributes().withLabel (label)));
    };
    // No step size is given, so these ranges are continuous.
    const auto linear = [] (float low, float high) { return NormalisableRange<float> (low, high); };

    choice (ids::rateDial, "Rate", { "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32" }, 5);
    choice (ids::timing, "Timing", { "Straight", "Dotted", "Triplet" }, 0);
    toggle (ids::snapRate, "Rate snap", false);
    number (ids::attackMs, "Attack", linear (0.5f, 250.0f), 5.0f, "ms");
    number (ids::releaseMs, "Release", linear (0.5f, 500.0f), 40.0f, "ms");
    number (ids::lengthPct, "Length", linear (5.0f, 100.0f), 65.0f, "%");
    number (ids::depthPct, "Depth", linear (0.0f, 100.0f), 100.0f, "%");
    choice (ids::stereoMode, "Stereo mode", { "Pulse", "Pan" }, 0);
    number (ids::stereoPhase, "Stereo phase", linear (0.0f, 180.0f), 0.0f, "degrees");
    toggle (ids::buildEnabled, "Build on", false);
    number (ids::buildPct, "Build", linear (0.0f, 100.0f), 75.0f, "%");
    choice (ids::filterType, "Filter type", { "Low-pass", "High-pass", "Peak" }, 0);
    toggle (ids::harmonicMode, "Harmonic mode", false);
    number (ids::drivePct, "Drive", linear (0.0f, 100.0f), 35.0f, "%");
    choice (ids::driveCharacter, "Drive character", { "Warm", "Grit", "Heavy" }, 0);
    toggle (ids::driveLink, "Drive link", true);
    number (ids::outputDb, "Output", linear (-24.0f, 6.0f), 0.0f, "dB");
    toggle (ids::bypass, "Bypass", false);
    choice (ids::rateMode, "Rate mode", { "Sync", "Hz" }, 0);
    // A skew below 1 gives the slow rates more of the travel: the middle position is about 5.5 Hz,
    // not 20.
    number (ids::rateHz, "Rate Hz", NormalisableRange<float> (0.01f, 40.0f, 0.0f, 0.35f), 2.0f, "Hz");
    toggle (ids::runWhileStopped, "Run while stopped", true);

    return parameters;
}

// Each value is loaded on its own, so a snapshot taken while several parameters are changing can
// mix old and new ones.
pulse::Parameters Processor::parameters() const noexcept
{
    const auto value = [this] (int index) { return raw[index]->load (std::memory_order_relaxed); };
    const auto on = [&value] (int index) { return value (index) >= 0.5f; };

    pulse::Parameters p;
    // The clamp keeps the table lookup in bounds. Dial 5, "1/8", gives rate 1 and extraRate 0.
    const int dial = std::clamp (truncated (value (rateDialIndex)), 0, 7);
    p.rate = ratePairs[dial][0];
    p.attackMs = value (attackIndex);
    p.releaseMs = value (releaseIndex);
    p.lengthPct = value (lengthIndex);
    p.depthPct = value (depthIndex);
    p.outputDb = value (outputIndex);
    p.buildEnabled = on (buildEnabledIndex);
    p.buildPct = value (buildIndex);
    p.drivePct = value (driveIndex);
    p.driveModel = driveModel.load();
    p.extraRate = ratePairs[dial][1];
    p.timing = truncated (value (timingIndex));
    p.stereoMode = truncated (value (stereoModeIndex));
    p.filterType = truncated (value (filterTypeIndex));
    p.driveCharacter = truncated (value (driveCharacterIndex));
    p.stereoPhaseDeg = value (stereoPhaseIndex);
    p.driveLink = on (driveLinkIndex);
    p.soundRevision = soundRevision.load();
    p.harmonicMode = on (harmonicModeIndex);
    p.snapRate = on (snapRateIndex);
    p.independentPan = independentPan.load();
    p.rateModeHz = on (rateModeIndex);
    p.runWhileStopped = on (runWhileStoppedIndex);
    p.rateHz = value (rateHzIndex);
    return p;
}

int Processor::rateIndex() const noexcept
{
    return std::clamp (truncated (raw[rateDialIndex]->load()), 0, 7);
}

void Processor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The value arrives in percent, not normalised. Zero is skipped, so going from 80 to 0 leaves
    // 80 to return to.
    if (parameterID == ids::depthPct && newValue > 0.0f)
        lastActiveDepth.exchange (newValue);
}

// Takes a normalised value from 0 to 1. The begin and end calls let the host treat the change as
// one complete edit.
void Processor::setAsGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

void Processor::togglePulse()
{
    auto* depth = parameterTree.getParameter (ids::depthPct);
    // With Depth at 80 the first call sends 0 and the next sends 80 again, because the listener
    // ignored the zero.
    const float target = raw[depthIndex]->load() > 0.0f ? 0.0f : lastActiveDepth.load();
    setAsGesture (*depth, depth->convertTo0to1 (target));
}

// Output, bypass, the rate mode, the Hz rate and Run while stopped are not in the list and keep
// their values.
void Processor::randomizeSettings (juce::Random& random)
{
    for (const auto* id : randomized)
    {
        auto* parameter = parameterTree.getParameter (id);

        if (parameter->isDiscrete())
        {
            const int steps = parameter->getNumSteps();
            const int k = random.nextInt (steps);
            // Spreads the choices evenly from 0 to 1: with the 8 rates, k = 5 becomes 5/7. The
            // division needs at least two steps, which the choices and switches here have.
            setAsGesture (*parameter, static_cast<float> (k) / static_cast<float> (steps - 1));
        }
        else
        {
            setAsGesture (*parameter, random.nextFloat());
        }
    }
}

//==============================================================================
void Processor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, true);
}

// Starts from the last known tempo and time signature with no valid position, so each early return
// still hands the engine usable timing.
pulse::Timing Processor::readPlayHead() noexcept
{
    pulse::Timing timing;
    timing.ppqPosition = 0.0;
    timing.bpm = lastKnownBpm.load();
    timing.isPlaying = false;
    timing.positionValid = false;
    timing.timeSigNumerator = lastTimeSigNumerator.load();
    timing.timeSigDenominator = lastTimeSigDenominator.load();

    auto* host = getPlayHead();
    if (host == nullptr)
        return timing;

    const auto position = host->getPosition();
    if (! position.hasValue())
        return timing;

    if (const auto signature = position->getTimeSignature())
    {
        // Keeps both parts between 1 and 64, so a zero denominator from the host becomes 1.
        timing.timeSigNumerator = std::clamp (signature->numerator, 1, 64);
        timing.timeSigDenominator = std::clamp (signature->denominator, 1, 64);
        lastTimeSigNumerator.store (timing.timeSigNumerator);
        lastTimeSigDenominator.store (timing.timeSigDenominator);
    }

    const auto bpm = position->getBpm();
    // A missing, infinite, NaN or non-positive tempo is rejected, and the remembered one stays in
    // force.
    const bool tempoValid = bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0;

    if (tempoValid)
    {
        lastKnownBpm.store (*bpm);
        timing.bpm = *bpm;
    }

    const auto ppq = position->getPpqPosition();
    // A position counts only together with a valid tempo from the same call; the remembered tempo
    // is not enough.
    timing.positionValid = tempoValid && ppq.hasValue() && std::isfinite (*ppq);

    if (timing.positionValid)
        timing.ppqPosition = *ppq;

    timing.isPlaying = position->getIsPlaying();
    return timing;
}

void Processor::render (juce::AudioBuffer<float>& buffer, bool forceBypass) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto timing = readPlayHead();
    // 2 is playing and 1 stopped with a valid position; 3 is playing and 0 stopped without one.
    transportState.store (timing.positionValid ? (timing.isPlaying ? 2 : 1)
                                               : (timing.isPlaying ? 3 : 0));

    // Taken once per block, so a parameter that changes during the block is heard from the next
    // one.
    const auto snapshot = parameters();
    // Either the host's bypass callback or the parameter is enough. The engine is still called and
    // receives the result as a flag.
    const bool bypassed = forceBypass || raw[bypassIndex]->load() >= 0.5f;

    engine.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(),
                    snapshot, timing, bypassed);
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Input and output must match, so mono to stereo is refused, as is anything wider than stereo.
    const auto output = layouts.getMainOutputChannelSet();
    return layouts.getMainInputChannelSet() == output
        && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    // Gives the host the same parameter that render checks, so both bypass controls stay in step.
    return parameterTree.getParameter (ids::bypass);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    // The caller takes ownership of the new editor.
    return new ui::Editor (*this);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Processor();
}
