// Fuzzes the render tool's --state path: the file is read, classified by its
// extension (a .thrennox preset keeps the bypass switch and the window
// width, anything else is a host's saved state) and applied to the tool's
// in-process reference Processor, which is what the hosted bundle then gets.
// No bundle is loaded; the bytes go through the tool's own code.
#include "fuzz/StateChecks.h"

#include "render/Options.h"
#include "render/SoundSettings.h"

#include <cstdint>
#include <unistd.h>

namespace
{
// Where the input files go: the folder tools/fuzz.sh made (memory-backed,
// since every input is written twice), else one of our own in /tmp.
juce::File scratchFolder()
{
    const auto given = juce::SystemStats::getEnvironmentVariable ("THRENNOX_FUZZ_SCRATCH", {});
    auto folder = given.isNotEmpty() ? juce::File (given)
                                     : juce::File ("/tmp").getChildFile ("thrennox-fuzz-" + juce::String (static_cast<int> (getpid())));
    fuzz::require (folder.createDirectory().wasOk(), "cannot make the scratch folder " + folder.getFullPathName().toStdString());
    return folder;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static fuzz::StateChecks checks;
    static Processor reference;
    static const auto folder = scratchFolder();

    for (const bool asPreset : { false, true })
    {
        const auto file = folder.getChildFile (asPreset ? "input.thrennox" : "input.state");
        fuzz::require (file.replaceWithData (data, size), "cannot write the input file");

        // The same bytes straight into restoreState, as the file's kind says.
        const bool accepted = checks.restoreAndCheck (data, size, asPreset);

        render::Options options;
        options.state = file;

        checks.goHome (reference);
        const auto failure = render::applyToReference (options, reference);
        const auto result = helpers::pictureOf (reference);
        const auto kind = std::string (asPreset ? "a preset file" : "a state file");

        if (failure)
        {
            fuzz::require (! accepted, "the render tool refused " + kind + " the processor accepts", failure->message.toStdString());
            fuzz::require (failure->code == render::Exit::settings && failure->message.isNotEmpty(),
                           "the render tool refused " + kind + " without its settings failure", failure->message.toStdString());
            fuzz::require (result == checks.before, "the render tool changed the reference on refusing " + kind,
                           fuzz::beforeAndAfter (checks.before, result));
        }
        else
        {
            fuzz::require (accepted, "the render tool accepted " + kind + " the processor refuses");
            fuzz::require (result == checks.after, "the render tool applied " + kind + " otherwise than the processor",
                           "tool      " + result.describe() + "\nprocessor " + checks.after.describe());
        }
    }

    return 0;
}
