#pragma once

#include "dsp/Engine.h"
#include "dsp/Parameters.h"
#include "OnOffParameter.h"
#include "ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The object the host talks to: owns the parameter tree and the engine, turns
// the play head into a timing record each block, and saves and restores the
// state block.
class Processor final : public juce::AudioProcessor,
                        private juce::AudioProcessorValueTreeState::Listener
{
public:
    Processor();
    ~Processor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    // A consistent snapshot in engine units; safe on any thread.
    pulse::Parameters parameters() const noexcept;
    int rateIndex() const noexcept;

    // Message thread: each parameter change is one host gesture.
    void togglePulse();
    void randomizeSettings (juce::Random& random);

    // Reads a state block and applies it whole, or refuses it and changes
    // nothing. A preset load keeps the bypass switch and the window width.
    bool restoreState (const void* data, int sizeInBytes, bool asPreset);

    //==========================================================================
    const juce::String getName() const override { return "Thrennox"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    using AudioProcessor::processBlock; // the double-precision overloads stay the framework's
    using AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    juce::AudioProcessorParameter* getBypassParameter() const override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==========================================================================
    juce::AudioProcessorValueTreeState parameterTree;

private:
    OnOffReporter onOffReporter;

public:
    std::atomic<int> editorWidth { 960 };
    std::atomic<double> lastKnownBpm { 120.0 };
    std::atomic<int> lastTimeSigNumerator { 4 };
    std::atomic<int> lastTimeSigDenominator { 4 };
    std::atomic<int> transportState { 0 }; // 0 no timing, 1 stopped, 2 running in sync, 3 playing without timing

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void render (juce::AudioBuffer<float>& buffer, bool forceBypass) noexcept;
    pulse::Timing readPlayHead() noexcept;
    void setAsGesture (juce::RangedAudioParameter& parameter, float normalisedValue);

    pulse::Engine engine;

public:
    std::atomic<bool> driveModel { true };
    std::atomic<bool> soundRevision { true };
    std::atomic<bool> independentPan { true };
    std::atomic<float> lastActiveDepth { 100.0f };

private:
    // The tree's raw values in host order, looked up once so that a snapshot
    // costs one atomic load per parameter.
    std::atomic<float>* raw[ids::count] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
