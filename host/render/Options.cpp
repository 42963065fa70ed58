#include "render/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace render
{

bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed != text)
        return false;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod (utf8.c_str(), &end);

    if (end != utf8.c_str() + utf8.size() || errno == ERANGE || ! std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}

namespace
{
    Failure usage (const juce::String& message)
    {
        return fail (Exit::usage, message);
    }

    bool parseWhole (const juce::String& text, int& value)
    {
        double number = 0.0;

        if (! parseNumber (text, number) || number != std::floor (number) || std::abs (number) > 1.0e9)
            return false;

        value = static_cast<int> (number);
        return true;
    }

    // A number option: the value must read completely and lie in low..high.
    MaybeFailure readNumber (const juce::String& option, const juce::String& text, double low, double high,
                         const juce::String& rangeText, double& value)
    {
        double parsed = 0.0;

        if (! parseNumber (text, parsed))
            return usage (option + " needs a number, not \"" + text + "\"");

        if (parsed < low || parsed > high)
            return usage (option + " " + text + " is out of range (" + rangeText + ")");

        value = parsed;
        return {};
    }

    MaybeFailure timeSignature (const juce::String& text, Options& options)
    {
        const auto slash = text.indexOfChar ('/');
        int numerator = 0, denominator = 0;

        if (slash < 0 || ! parseWhole (text.substring (0, slash), numerator)
                      || ! parseWhole (text.substring (slash + 1), denominator))
            return usage ("--timesig needs a time signature such as 4/4 or 7/8, not \"" + text + "\"");

        if (numerator < 1 || numerator > 64 || denominator < 1 || denominator > 64)
            return usage ("--timesig " + text + " is out of range (1 to 64 on both sides of the slash)");

        options.timeSigNumerator = numerator;
        options.timeSigDenominator = denominator;
        return {};
    }

    MaybeFailure loopRange (const juce::String& text, Options& options)
    {
        const auto colon = text.indexOfChar (':');
        double start = 0.0, end = 0.0;

        if (colon < 0 || ! parseNumber (text.substring (0, colon), start)
                      || ! parseNumber (text.substring (colon + 1), end))
            return usage ("--loop needs a start and an end beat such as 6:16, not \"" + text + "\"");

        if (end <= start)
            return usage ("--loop " + text + " ends before it starts");

        options.loop = std::make_pair (start, end);
        return {};
    }

    MaybeFailure setting (const juce::String& text, Options& options)
    {
        const auto equals = text.indexOfChar ('=');

        if (equals <= 0 || equals == text.length() - 1)
            return usage ("--set needs ID=VALUE, for example --set depth_pct=70, not \"" + text + "\"");

        options.sets.emplace_back (text.substring (0, equals).trim(), text.substring (equals + 1).trim());
        return {};
    }

    juce::File fileArgument (const juce::String& text)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }
}

MaybeFailure parseArguments (const juce::StringArray& arguments, Options& options)
{
    // Options that take a value accept it as the next argument or after "=".
    const juce::StringArray withValue { "--bundle", "--output", "-o", "--input", "-i", "--bit-depth", "--editor-png", "--width", "--preset",
                                        "--state", "--set", "--bpm", "--timesig", "--start-beat", "--loop",
                                        "--position-ticks", "--sample-rate", "--block-size", "--seconds" };
    bool listParameters = false, listPresets = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto option = arguments[i];
        juce::String value;
        bool hasValue = false;

        if (option.startsWith ("--") && option.containsChar ('='))
        {
            value = option.fromFirstOccurrenceOf ("=", false, false);
            option = option.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        if (withValue.contains (option))
        {
            if (! hasValue)
            {
                if (i + 1 >= arguments.size())
                    return usage (option + " needs a value");

                value = arguments[++i];
            }
        }
        else if (hasValue)
        {
            return usage (option + " takes no value");
        }

        const auto once = [&] (bool alreadySet) -> MaybeFailure
        {
            if (alreadySet)
                return usage (option + " given twice");
            return {};
        };

        MaybeFailure failure;
        double number = 0.0;

        if (option == "--help" || option == "-h")
        {
            options.action = Options::Action::help;
            return {};
        }
        else if (option == "--list-parameters")   listParameters = true;
        else if (option == "--list-presets")      listPresets = true;
        else if (option == "--stopped")           options.stopped = true;
        else if (option == "--no-playhead")       options.noPlayHead = true;
        else if (option == "--quiet" || option == "-q") options.quiet = true;
        else if (option == "--bundle")
        {
            if (! (failure = once (options.bundle.has_value())))
                options.bundle = fileArgument (value);
        }
        else if (option == "--output" || option == "-o")
        {
            if (! (failure = once (options.output.has_value())))
                options.output = fileArgument (value);
        }
        else if (option == "--input" || option == "-i")
        {
            if (options.input.has_value())
                failure = usage ("more than one input file given");
            else
                options.input = fileArgument (value);
        }
        else if (option == "--bit-depth")
        {
            if (value == "24" || value == "32")
                options.bitDepth = value.getIntValue();
            else
                failure = usage ("--bit-depth is 24 (integer) or 32 (float), not \"" + value + "\"");
        }
        else if (option == "--editor-png")
        {
            if (! (failure = once (options.editorPng.has_value())))
                options.editorPng = fileArgument (value);
        }
        else if (option == "--width")
        {
            int pixels = 0;

            if (! parseWhole (value, pixels) || pixels < 760 || pixels > 1520)
                failure = usage ("--width needs a whole number of pixels from 760 to 1520, not \"" + value + "\"");
            else
                options.width = pixels;
        }
        else if (option == "--preset")
        {
            if (! (failure = once (options.preset.has_value())))
                options.preset = value;
        }
        else if (option == "--state")
        {
            if (! (failure = once (options.state.has_value())))
                options.state = fileArgument (value);
        }
        else if (option == "--set")
        {
            failure = setting (value, options);
        }
        else if (option == "--bpm")
        {
            failure = readNumber (option, value, 1.0, 999.0, "1 to 999", options.bpm);
        }
        else if (option == "--timesig")
        {
            failure = timeSignature (value, options);
        }
        else if (option == "--start-beat")
        {
            failure = readNumber (option, value, -1.0e6, 1.0e6, "-1000000 to 1000000", options.startBeat);
        }
        else if (option == "--loop")
        {
            failure = loopRange (value, options);
        }
        else if (option == "--position-ticks")
        {
            int ticks = 0;

            if (! parseWhole (value, ticks) || ticks < 1 || ticks > 1000000)
                failure = usage ("--position-ticks needs a whole number of ticks per beat from 1 to 1000000, not \"" + value + "\"");
            else
                options.positionTicks = ticks;
        }
        else if (option == "--sample-rate")
        {
            if (! (failure = readNumber (option, value, 8000.0, 384000.0, "8000 to 384000 Hz", number)))
                options.sampleRate = number;
        }
        else if (option == "--block-size")
        {
            int size = 0;

            if (! parseWhole (value, size) || size < 1 || size > 8192)
                failure = usage ("--block-size needs a whole number of samples from 1 to 8192, not \"" + value + "\"");
            else
                options.blockSize = size;
        }
        else if (option == "--seconds")
        {
            if (! (failure = readNumber (option, value, 0.0, 86400.0, "above 0, at most 86400", number)))
            {
                if (number <= 0.0)
                    failure = usage ("--seconds " + value + " is out of range (above 0, at most 86400)");
                else
                    options.seconds = number;
            }
        }
        else if (option.startsWith ("-"))
        {
            failure = usage ("unknown option " + option + " (--help lists them)");
        }
        else if (options.input.has_value())
        {
            failure = usage ("more than one input file given");
        }
        else
        {
            // A bare argument is the input file.
            options.input = fileArgument (option);
        }

        if (failure)
            return failure;
    }

    if (listParameters && listPresets)
        return usage ("--list-parameters and --list-presets cannot be combined");

    if (options.width.has_value() && ! options.editorPng.has_value())
        return usage ("--width sets the size of the --editor-png picture; give --editor-png FILE.png with it");

    if (options.editorPng.has_value())
    {
        if (listParameters || listPresets)
            return usage ("--editor-png cannot be combined with --list-parameters or --list-presets");

        if (options.output.has_value() || options.input.has_value())
            return usage ("--editor-png paints the window and renders no audio; leave out the input and --output");

        if (! options.editorPng->hasFileExtension (".png"))
            return usage ("the picture is written as PNG, so its name must end in .png: " + options.editorPng->getFullPathName());

        options.action = Options::Action::editorPicture;
        return {};
    }

    if (listParameters)
        options.action = Options::Action::listParameters;
    else if (listPresets)
        options.action = Options::Action::listPresets;
    else if (! options.output.has_value())
        return usage ("no output file given (use --output FILE.wav)");
    else if (! options.output->hasFileExtension (".wav"))
        return usage ("the output is written as WAV, so its name must end in .wav: " + options.output->getFullPathName());

    return {};
}

juce::String usageText()
{
    return R"(Usage: thrennox-render [INPUT] --output OUT.wav [options]
       thrennox-render --editor-png OUT.png [--width W] [sound and transport options]

Renders audio through the Thrennox VST3 plug-in, the way a DAW plays it, or
paints the plug-in's window into a picture.

Files
  INPUT, -i, --input FILE   WAV, AIFF or FLAC, mono or stereo; without it a
                            built-in demo (a sustained chord with some noise)
  -o, --output FILE.wav     where the result goes (replaced only after a
                            complete render)
  --bit-depth 24|32         24-bit integer (default) or 32-bit float WAV
  --bundle PATH             the plug-in bundle (default: the build's own
                            Thrennox.vst3, else ~/.vst3/Thrennox.vst3)

Sound (applied in this order)
  --preset NAME             a factory preset by its display name
  --state FILE              a .thrennox preset file or a saved state block
  --set ID=VALUE            one parameter in its own units (choices by index
                            or name, switches 0/1); repeatable

Host transport
  --bpm N                   tempo (default 120)
  --timesig N/D             time signature (default 4/4)
  --start-beat B            position of the first sample, in beats (default 0)
  --stopped                 transport not playing (position stays put)
  --no-playhead             the host gives no transport information at all
  --loop A:B                loop from beat B back to beat A, as a DAW loop does
  --position-ticks N        report each block's position rounded to 1/N beat,
                            as DAWs that count in ticks do (Ardour: 1920)
  --sample-rate HZ          render rate (default: the input's, 48000 for the demo)
  --block-size N            samples per block (default 512)
  --seconds S               length of the demo (default 8), or cut the input

Window picture (no display needed; no bundle is loaded)
  --editor-png FILE.png     the plug-in's window with the sound settings and
                            the transport given, after one refresh
  --width W                 window width, 760 to 1520 pixels (default: the
                            width the state remembers, 960 for a new one)

Other
  --list-parameters         every parameter: ID, name, range, default, current
  --list-presets            the factory preset names
  -q, --quiet               no progress bar and no summary line
  -h, --help                this text

Exit codes: 0 done, 1 render failed, 2 bad command line, 3 plug-in bundle,
4 input file, 5 sound settings, 6 output file, 130 interrupted.
)";
}

} // namespace render
