#pragma once

#include "helpers/ProcessorPicture.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// What every fuzz target checks about a state restore, beyond "no crash":
// a refused block changes nothing, an accepted one leaves a legal state, and
// that state saves and reads back to itself. A broken property aborts, so
// libFuzzer keeps the input that broke it.
// The entry points libFuzzer calls; each fuzz target defines both.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace fuzz
{

[[noreturn]] inline void fail (const std::string& what, const std::string& detail)
{
    std::fprintf (stderr, "\n*** %s\n%s\n", what.c_str(), detail.c_str());
    std::abort();
}

inline void require (bool condition, const std::string& what, const std::string& detail = {})
{
    if (! condition)
        fail (what, detail);
}

inline std::string beforeAndAfter (const helpers::ProcessorPicture& before, const helpers::ProcessorPicture& after)
{
    return "before " + before.describe() + "\nafter  " + after.describe();
}

// The framework's message manager and GUI singletons, made once for the run.
inline void startFramework()
{
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
}

class StateChecks
{
public:
    StateChecks()
    {
        // Every parameter, flag and member away from its default and from
        // what most documents set, so that any partial change shows.
        const struct
        {
            const char* id;
            float value;
        } home[] = {
            { ids::rateDial, 1.0f },
            { ids::timing, 2.0f },
            { ids::snapRate, 1.0f },
            { ids::attackMs, 123.25f },
            { ids::releaseMs, 321.5f },
            { ids::lengthPct, 33.25f },
            { ids::depthPct, 44.5f },
            { ids::stereoMode, 1.0f },
            { ids::stereoPhase, 91.5f },
            { ids::buildEnabled, 1.0f },
            { ids::buildPct, 12.5f },
            { ids::filterType, 1.0f },
            { ids::harmonicMode, 1.0f },
            { ids::drivePct, 77.75f },
            { ids::driveCharacter, 1.0f },
            { ids::driveLink, 0.0f },
            { ids::outputDb, -7.25f },
            { ids::bypass, 1.0f },
            { ids::rateMode, 1.0f },
            { ids::rateHz, 13.5f },
            { ids::runWhileStopped, 0.0f },
        };

        for (const auto& h : home)
            helpers::setPlain (subject, h.id, h.value);

        subject.independentPan.store (false);
        subject.soundRevision.store (false);
        subject.driveModel.store (true);
        subject.lastActiveDepth.store (44.5f);
        subject.editorWidth.store (1300);
        subject.getStateInformation (homeBlock);
    }

    // Puts a processor back into the home state.
    void goHome (Processor& processor)
    {
        require (helpers::restore (processor, homeBlock, false), "the home state was refused");
        require (processor.editorWidth.load() == 1300, "the home state lost its editor width");
    }

    // Restores `data` into the subject as a host (asPreset false) or a
    // preset load does, checks every property and returns whether the block
    // was accepted; `before` and `after` are left for the caller.
    bool restoreAndCheck (const void* data, std::size_t size, bool asPreset)
    {
        goHome (subject);
        before = helpers::pictureOf (subject);
        const bool accepted = subject.restoreState (data, static_cast<int> (std::min<std::size_t> (size, INT_MAX)), asPreset);
        after = helpers::pictureOf (subject);

        if (! accepted)
        {
            require (after == before, asPreset ? "a refused preset changed the state" : "a refused block changed the state",
                     beforeAndAfter (before, after));
            return false;
        }

        requireLegal (asPreset);
        requireSavedStateReadsBack();
        return true;
    }

    Processor subject;
    helpers::ProcessorPicture before, after;

private:
    void requireLegal (bool asPreset) const
    {
        for (int i = 0; i < ids::count; ++i)
        {
            const auto& range = subject.parameterTree.getParameter (ids::all[i])->getNormalisableRange();
            const float value = after.raw[(size_t) i];
            const auto where = std::string ("parameter ") + ids::all[i] + "\n" + after.describe();

            require (std::isfinite (value) && value >= range.start && value <= range.end, "a value outside its range", where);
            require (range.interval <= 0.0f || value == std::round (value), "a stepped value between steps", where);
        }

        require (after.lastActiveDepth > 0.0f && after.lastActiveDepth <= 100.0f, "last active depth outside (0, 100]", after.describe());
        require (after.editorWidth >= 760 && after.editorWidth <= 1520, "editor width outside 760 to 1520", after.describe());

        if (asPreset)
        {
            require (after.editorWidth == before.editorWidth, "a preset changed the editor width", beforeAndAfter (before, after));
            require (after.raw[bypassIndex()] == before.raw[bypassIndex()], "a preset changed the bypass switch", beforeAndAfter (before, after));
        }
    }

    // What was accepted is written as a block; that block, read by another
    // processor as a host would, gives the same state, and writing it again
    // gives the same bytes.
    void requireSavedStateReadsBack()
    {
        juce::MemoryBlock saved;
        subject.getStateInformation (saved);

        goHome (reader);
        require (helpers::restore (reader, saved, false), "a saved state was refused", saved.toString().toStdString());

        const auto reread = helpers::pictureOf (reader);
        require (reread == after, "a saved state read back differently", "saved  " + after.describe() + "\nreread " + reread.describe());

        juce::MemoryBlock savedAgain;
        reader.getStateInformation (savedAgain);
        require (savedAgain == saved, "a state read back saves other bytes",
                 saved.toString().toStdString() + "\n" + savedAgain.toString().toStdString());
    }

    static std::size_t bypassIndex()
    {
        for (int i = 0; i < ids::count; ++i)
            if (std::string (ids::all[i]) == ids::bypass)
                return (std::size_t) i;

        return 0;
    }

    Processor reader;
    juce::MemoryBlock homeBlock;
};

} // namespace fuzz
