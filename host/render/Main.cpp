// thrennox-render: plays audio through the built Thrennox.vst3 under a host
// transport of the user's choosing and writes the result to a WAV file.
#include "render/DemoSignal.h"
#include "render/EditorPicture.h"
#include "render/InputFile.h"
#include "render/Options.h"
#include "render/OutputFile.h"
#include "render/ParameterList.h"
#include "render/ProgressBar.h"
#include "render/Renderer.h"
#include "render/SoundSettings.h"
#include "render/Summary.h"
#include "render/Transport.h"
#include "hosting/BundleHost.h"
#include "Processor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>

// The build tree this program was built in and the bundle built there, and
// the installed bundle's path relative to the installed program's folder.
#ifndef THRENNOX_RENDER_BUILD_FOLDER
#define THRENNOX_RENDER_BUILD_FOLDER ""
#endif
#ifndef THRENNOX_RENDER_BUILT_BUNDLE
#define THRENNOX_RENDER_BUILT_BUNDLE ""
#endif
#ifndef THRENNOX_RENDER_INSTALLED_BUNDLE
#define THRENNOX_RENDER_INSTALLED_BUNDLE ""
#endif

namespace
{
// Set by the signal handler and handed by address to the render job. It is atomic because the
// handler can run at any moment during the render.
std::atomic<bool> stopRequested { false };

// A signal handler may do very little, so this one just sets the flag and leaves clean-up to
// normal code.
extern "C" void requestStop (int)
{
    stopRequested.store (true);
}

// Returns the exit code so that callers can print a failure and leave in one statement.
int report (const render::Failure& failure)
{
    std::cerr << "thrennox-render: " << failure.message.toStdString() << std::endl;
    return static_cast<int> (failure.code);
}

// Where a bundle is looked for when --bundle is not given, in this order:
// the one the build made (when this program runs from the build tree),
// the one installed with this program (/usr/bin and /usr/lib/vst3 for
// the Debian package), and the one installed for the user.
juce::Array<juce::File> bundleCandidates()
{
    // Taken from the executable's own location, so the working directory has no influence on the
    // search.
    const auto programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const juce::String buildFolder (THRENNOX_RENDER_BUILD_FOLDER), installed (THRENNOX_RENDER_INSTALLED_BUNDLE);
    juce::Array<juce::File> candidates;

    std::error_code unused;

    // equivalent() compares the folders themselves and not their spelling, so a symbolic link to
    // the build folder still matches. The overload with an error code returns false for a folder
    // that does not exist, where the other one would throw.
    if (buildFolder.isNotEmpty()
        && std::filesystem::equivalent (programFolder.getFullPathName().toStdString(), buildFolder.toStdString(), unused))
        candidates.add (juce::File (juce::String (THRENNOX_RENDER_BUILT_BUNDLE)));

    if (installed.isNotEmpty())
        candidates.add (programFolder.getChildFile (installed));

    // Added without a condition, so the list is never empty and the failure message names at least
    // one path.
    candidates.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Thrennox.vst3"));
    return candidates;
}

render::MaybeFailure chooseBundle (const render::Options& options, juce::File& bundle)
{
    // A path given by the user is passed on unchecked; loadBundle reports it if nothing is there.
    // The search is skipped, so a wrong path never falls back to another bundle.
    if (options.bundle)
    {
        bundle = *options.bundle;
        return {};
    }

    const auto candidates = bundleCandidates();

    for (const auto& candidate : candidates)
    {
        // The first candidate that exists is final, even if it later fails to load.
        if (candidate.exists())
        {
            bundle = candidate;
            return {};
        }
    }

    juce::StringArray paths;
    for (const auto& candidate : candidates)
        paths.add (candidate.getFullPathName());

    return render::fail (render::Exit::bundle, "no Thrennox.vst3 found (looked for "
                                                   + paths.joinIntoString (", ") + "); use --bundle PATH");
}

// The rate is a separate argument because the options may leave it unset; the caller passes the
// one the render really uses. Two options are negative and are turned round here: stopped becomes
// playing, and noPlayHead becomes reportsPosition.
render::Transport::Settings transportSettings (const render::Options& options, double rate)
{
    render::Transport::Settings settings;
    settings.sampleRate = rate;
    settings.bpm = options.bpm;
    settings.timeSigNumerator = options.timeSigNumerator;
    settings.timeSigDenominator = options.timeSigDenominator;
    settings.startBeat = options.startBeat;
    settings.playing = ! options.stopped;
    settings.reportsPosition = ! options.noPlayHead;
    settings.loop = options.loop;
    settings.positionTicks = options.positionTicks;
    return settings;
}

// The window is the plug-in's own code run in this process, given the
// same settings the bundle would get.
int paintEditor (const render::Options& options, Processor& reference)
{
    const double rate = options.sampleRate.value_or (48000.0);
    render::Transport transport (transportSettings (options, rate));

    // editorPng is dereferenced unchecked, so this function may be called only for the editor
    // picture action.
    if (auto failure = render::writeEditorPicture (reference, transport.playHead(), rate, options.width,
                                                   *options.editorPng))
        return report (*failure);

    // The width is read back from the processor because the option may be unset.
    if (! options.quiet)
        std::cout << "Wrote " << options.editorPng->getFullPathName().toStdString() << " ("
                  << reference.editorWidth.load() << " pixels wide)" << std::endl;

    return 0;
}

// Carries out one command from arguments to exit code. The cheaper steps come first: parsing, the
// purely informative actions, the check of the settings, the files, and only then the bundle. Each
// step returns at its first failure, so whatever follows can rely on all that came before.
int run (const juce::StringArray& arguments)
{
    using namespace render;

    Options options;

    if (auto failure = parseArguments (arguments, options))
        return report (*failure);

    if (options.action == Options::Action::help)
    {
        std::cout << usageText().toStdString();
        return 0;
    }

    if (options.action == Options::Action::version)
    {
        std::cout << versionText().toStdString();
        return 0;
    }

    if (options.action == Options::Action::listPresets)
    {
        for (const auto& name : factoryPresetNames())
            std::cout << name.toStdString() << "\n";
        return 0;
    }

    // Settings are checked on an in-process Processor first, so that a
    // mistake is reported before the bundle is even loaded.
    Processor reference;

    // The reference stays in use after this check: it supplies the settings for the hosted
    // instance and the parameter table.
    if (auto failure = applyToReference (options, reference))
        return report (*failure);

    if (options.action == Options::Action::editorPicture)
        return paintEditor (options, reference);

    Failure failure;
    // Both pointers stay null when parameters are only listed. That action returns before the
    // render job dereferences them, and an action added later has to do the same or fill them.
    std::unique_ptr<OutputFile> output;
    std::unique_ptr<SignalSource> source;
    const bool rendering = options.action == Options::Action::render;

    if (rendering)
    {
        // Done before the input is opened and the bundle loaded, so failing to create the output
        // costs no time on either.
        if ((output = OutputFile::create (*options.output, failure)) == nullptr)
            return report (failure);

        if (options.input)
        {
            // The optional rate is passed on as it is: unset means that the file's own rate is
            // kept.
            if ((source = InputFile::open (*options.input, options.sampleRate, options.seconds, failure)) == nullptr)
                return report (failure);
        }
        else
        {
            const double rate = options.sampleRate.value_or (48000.0);
            const double seconds = options.seconds.value_or (DemoSignal::defaultSeconds);
            // Rounds to the nearest sample, so a product just below a whole number does not lose
            // one. The default 8 seconds at 48000 Hz make 384000 samples.
            source = std::make_unique<DemoSignal> (rate, static_cast<juce::int64> (std::llround (seconds * rate)));
        }
    }

    // The source decides both values from here on. A mono file at 44100 Hz with no rate chosen
    // sets the plug-in, the transport and the summary to 44100 Hz and one channel. The defaults
    // serve only the parameter list, which has no source.
    const double rate = source != nullptr ? source->sampleRate() : options.sampleRate.value_or (48000.0);
    const int channels = source != nullptr ? source->numChannels() : 2;

    juce::File bundle;

    if (auto noBundle = chooseBundle (options, bundle))
        return report (*noBundle);

    juce::String error;
    auto plugin = hosting::loadBundle (bundle, rate, options.blockSize, error);

    if (plugin == nullptr)
        return report (fail (Exit::bundle, error));

    // The plug-in's buses must match the source's channel count, so a refusal ends the run before
    // any audio is played.
    if (! hosting::useChannels (*plugin, channels))
        return report (fail (Exit::bundle, bundle.getFullPathName() + " does not accept a "
                                               + (channels == 1 ? "mono" : "stereo") + " bus"));

    // The settings go in once the instance has its final bus layout, and before the list or the
    // render reads them.
    if (auto refused = applyToHosted (options, reference, *plugin))
        return report (*refused);

    if (options.action == Options::Action::listParameters)
    {
        std::cout << parameterTable (reference, *plugin).toStdString();
        return 0;
    }

    Transport transport (transportSettings (options, rate));

    ProgressBar progress (! options.quiet);
    // The job's callback captures the progress bar by reference, so the bar is declared first and
    // outlives the job. The source and output also remain owned by this function.
    RenderJob job { *plugin, *source, transport, *output, options.blockSize, options.bitDepth,
                    [&progress] (double fraction) { progress.update (fraction); }, &stopRequested };
    RenderResult result;

    // The outcome is looked at only after finish(), so the progress display has ended before an
    // error line is printed.
    const auto renderFailure = renderAll (job, result);
    progress.finish();

    if (renderFailure)
        return report (*renderFailure);

    // Committing is a separate last step: a failed or interrupted render returns above and never
    // gets here.
    if (auto notCommitted = output->commit())
        return report (*notCommitted);

    if (! options.quiet)
    {
        RenderReport summary;
        summary.output = output->target();
        // Samples divided by the rate give the length of the audio, so 384000 at 48000 Hz is 8
        // seconds; wallSeconds is carried separately as the time the render took.
        summary.seconds = static_cast<double> (result.samples) / rate;
        summary.sampleRate = rate;
        summary.channels = channels;
        summary.bitDepth = options.bitDepth;
        summary.peakDb = result.levels.peakDb();
        summary.rmsDb = result.levels.rmsDb();
        summary.wallSeconds = result.wallSeconds;
        std::cout << summaryLine (summary).toStdString() << std::endl;
    }

    return 0;
}
}

int main (int argc, char* argv[])
{
    // Installed first, so a signal during start-up sets the flag and does not end the process at
    // once.
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    // Has to live until run() returns, because the plug-in and the editor depend on the
    // framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;
    // Skips the program name and decodes UTF-8, so that file names with accents or other scripts
    // arrive intact.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return run (arguments);
}
