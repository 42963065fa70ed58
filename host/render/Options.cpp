/*
 * Turns the program's argument list into an Options object and produces the texts of --help and
 * --version. One static table describes the options, and parseArguments() looks each argument up
 * there and runs the entry's function, which checks the value and writes it into Options through a
 * shared Parse record. usageText() prints the same table, so an added entry is parsed and
 * documented at once. Checks that involve several options wait until the line has been read, which
 * makes them independent of argument order. Problems come back as a usage Failure, and an empty
 * MaybeFailure means success.
 */
#include "render/Options.h"

#include "StateBlock.h"

#include <cmath>
#include <functional>
#include <vector>

#ifndef THRENNOX_RENDER_VERSION
#define THRENNOX_RENDER_VERSION ""
#endif

namespace render
{

namespace
{
    // The rejections in these functions are built here, so they share one exit code and differ
    // only in the message.
    Failure usage (const juce::String& message)
    {
        return fail (Exit::usage, message);
    }

    // Numbers on the command line are read as strictly as in a state block:
    // plain decimals only, no hexadecimal, no white space, no "inf" or "nan".
    bool readNumber (const juce::String& text, double& value)
    {
        const auto number = state::readDecimal (text);

        // `value` is written only on success, so a caller's default survives a rejected text.
        if (! number)
            return false;

        value = *number;
        return true;
    }

    // Accepts a number whose fraction is zero; 4.5 fails because its floor is 4. The limit of 1e9
    // keeps the cast below inside the range of int, as converting a double that does not fit is
    // undefined behaviour.
    bool readWhole (const juce::String& text, int& value)
    {
        double number = 0.0;

        if (! readNumber (text, number) || number != std::floor (number) || std::abs (number) > 1.0e9)
            return false;

        value = static_cast<int> (number);
        return true;
    }

    // A number option: the value must read completely and lie in low..high.
    MaybeFailure readRanged (const juce::String& option, const juce::String& text, double low, double high,
                             const juce::String& rangeText, double& value)
    {
        double parsed = 0.0;

        if (! readNumber (text, parsed))
            return usage (option + " needs a number, not \"" + text + "\"");

        // Both limits are allowed values. The comparisons are false for NaN, so this check relies
        // on readNumber() letting none through.
        if (parsed < low || parsed > high)
            return usage (option + " " + text + " is out of range (" + rangeText + ")");

        // Assigned last, because callers may pass a field of Options directly (--bpm and
        // --start-beat do) and it must keep its old value on failure.
        value = parsed;
        return {};
    }

    juce::File fileArgument (const juce::String& text)
    {
        // A relative path is resolved against the working directory; getChildFile() returns an
        // absolute path as it is.
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }

    // What parsing has gathered so far, beyond the options themselves.
    struct Parse
    {
        // A reference to the caller's object: options are stored as they are read, so a failure
        // later on the line leaves the earlier ones set.
        Options& options;
        bool listParameters = false;
        bool listPresets = false;
        bool finished = false; // --help or --version: the rest of the line is not read
    };

    using Apply = std::function<MaybeFailure (Parse&, const juce::String& option, const juce::String& value)>;

    // usageText() prints a heading whenever the section differs from that of the entry before, so
    // table entries of one section must stay next to each other or the heading appears twice.
    enum class Section
    {
        files,
        sound,
        transport,
        picture,
        other
    };

    // One command-line option: how it is written, what --help says about it
    // and what it does.
    struct Option
    {
        Section section;
        juce::String longName;
        juce::String shortName; // empty: none
        // Also steers parsing: with a name here parseArguments() fetches a value, without one it
        // refuses "=...".
        juce::String valueName; // empty: the option takes no value
        juce::String help;
        // Receives the option as it was typed, short or long, so messages quote the user's own
        // spelling. For an option without a value the last argument is an empty string.
        Apply apply;
    };

    // Must be called before the new value is stored, since the caller passes whether the field is
    // already filled.
    MaybeFailure once (bool alreadySet, const juce::String& option)
    {
        if (alreadySet)
            return usage (option + " given twice");
        return {};
    }

    // Sets a file option that may be given only once.
    Apply fileOnce (std::optional<juce::File> Options::*member)
    {
        // The member pointer is captured by value because the function lives on in the static
        // table long after fileOnce() has returned.
        return [member] (Parse& p, const juce::String& option, const juce::String& value) -> MaybeFailure {
            if (auto twice = once ((p.options.*member).has_value(), option))
                return twice;

            p.options.*member = fileArgument (value);
            return {};
        };
    }

    // Giving such an option twice is harmless, as it sets the same field to true again.
    Apply flag (bool Options::*member)
    {
        return [member] (Parse& p, const juce::String&, const juce::String&) -> MaybeFailure {
            p.options.*member = true;
            return {};
        };
    }

    // Serves both --input and a bare argument, so "a.wav -i b.wav" is refused just like two bare
    // names.
    MaybeFailure input (Parse& p, const juce::String&, const juce::String& value)
    {
        if (p.options.input.has_value())
            return usage ("more than one input file given");

        p.options.input = fileArgument (value);
        return {};
    }

    MaybeFailure timeSignature (Parse& p, const juce::String&, const juce::String& text)
    {
        const auto slash = text.indexOfChar ('/');
        int numerator = 0, denominator = 0;

        // For "7/8" the slash is at index 1, giving "7" and "8". Only the first slash splits, so
        // "4/4/4" leaves "4/4" as the denominator, which is not a number and fails.
        if (slash < 0 || ! readWhole (text.substring (0, slash), numerator)
            || ! readWhole (text.substring (slash + 1), denominator))
            return usage ("--timesig needs a time signature such as 4/4 or 7/8, not \"" + text + "\"");

        // The denominator need not be a power of two: 4/5 passes. Both fields are stored only
        // after both numbers have passed.
        if (numerator < 1 || numerator > 64 || denominator < 1 || denominator > 64)
            return usage ("--timesig " + text + " is out of range (1 to 64 on both sides of the slash)");

        p.options.timeSigNumerator = numerator;
        p.options.timeSigDenominator = denominator;
        return {};
    }

    MaybeFailure loopRange (Parse& p, const juce::String&, const juce::String& text)
    {
        const auto colon = text.indexOfChar (':');
        double start = 0.0, end = 0.0;

        // "6:16" splits at index 1 into start 6 and end 16. Fractions of a beat are allowed, as
        // these are read as doubles.
        if (colon < 0 || ! readNumber (text.substring (0, colon), start)
            || ! readNumber (text.substring (colon + 1), end))
            return usage ("--loop needs a start and an end beat such as 6:16, not \"" + text + "\"");

        // An empty loop such as 4:4 is refused too, which keeps the rule start < end that Options
        // states.
        if (end <= start)
            return usage ("--loop " + text + " ends before it starts");

        p.options.loop = std::make_pair (start, end);
        return {};
    }

    MaybeFailure setting (Parse& p, const juce::String&, const juce::String& text)
    {
        const auto equals = text.indexOfChar ('=');

        // An index of -1 means no equals sign and 0 means no ID; an equals sign in last place
        // means no value.
        if (equals <= 0 || equals == text.length() - 1)
            return usage ("--set needs ID=VALUE, for example --set depth_pct=70, not \"" + text + "\"");

        // "depth_pct=70" splits at index 9 into "depth_pct" and "70". Only the first equals sign
        // counts, so the value may contain more. Whether the ID exists is not checked here, and
        // repeated settings are kept in the order given.
        p.options.sets.emplace_back (text.substring (0, equals).trim(), text.substring (equals + 1).trim());
        return {};
    }

    MaybeFailure bitDepth (Parse& p, const juce::String&, const juce::String& value)
    {
        int bits = 0;

        // readWhole() has to come first: if it fails, `bits` is still 0 and says nothing about the
        // input.
        if (! readWhole (value, bits) || (bits != 24 && bits != 32))
            return usage ("--bit-depth is 24 (integer) or 32 (float), not \"" + value + "\"");

        p.options.bitDepth = bits;
        return {};
    }

    MaybeFailure width (Parse& p, const juce::String&, const juce::String& value)
    {
        int pixels = 0;

        // The limits are inclusive and come from the same constants as the help text, so check,
        // message and help change together.
        if (! readWhole (value, pixels) || pixels < state::minimumEditorWidth || pixels > state::maximumEditorWidth)
            return usage ("--width needs a whole number of pixels from " + juce::String (state::minimumEditorWidth) + " to "
                          + juce::String (state::maximumEditorWidth) + ", not \"" + value + "\"");

        p.options.width = pixels;
        return {};
    }

    MaybeFailure blockSize (Parse& p, const juce::String&, const juce::String& value)
    {
        int size = 0;

        // Sizes need not be powers of two; 500 is accepted.
        if (! readWhole (value, size) || size < 1 || size > 8192)
            return usage ("--block-size needs a whole number of samples from 1 to 8192, not \"" + value + "\"");

        p.options.blockSize = size;
        return {};
    }

    MaybeFailure positionTicks (Parse& p, const juce::String&, const juce::String& value)
    {
        int ticks = 0;

        // 0 is refused because in Options it means that positions are not rounded; leaving the
        // option out is the way to get that.
        if (! readWhole (value, ticks) || ticks < 1 || ticks > 1000000)
            return usage ("--position-ticks needs a whole number of ticks per beat from 1 to 1000000, not \"" + value + "\"");

        p.options.positionTicks = ticks;
        return {};
    }

    MaybeFailure seconds (Parse& p, const juce::String& option, const juce::String& value)
    {
        // Read into a local because the field is an optional and readRanged() needs a plain double
        // to write to.
        double number = 0.0;

        if (auto failure = readRanged (option, value, 0.0, 86400.0, "above 0, at most 86400", number))
            return failure;

        // readRanged() includes its lower limit, so 0 gets past it and has to be turned away
        // separately.
        if (number <= 0.0)
            return usage ("--seconds " + value + " is out of range (above 0, at most 86400)");

        p.options.seconds = number;
        return {};
    }

    MaybeFailure sampleRate (Parse& p, const juce::String& option, const juce::String& value)
    {
        double number = 0.0;

        if (auto failure = readRanged (option, value, 8000.0, 384000.0, "8000 to 384000 Hz", number))
            return failure;

        p.options.sampleRate = number;
        return {};
    }

    Apply action (Options::Action chosen)
    {
        return [chosen] (Parse& p, const juce::String&, const juce::String&) -> MaybeFailure {
            p.options.action = chosen;
            // Ends the loop in parseArguments() and skips its closing checks. Errors before this
            // point still count: "--bogus --help" fails, while "--help --bogus" shows the help.
            p.finished = true;
            return {};
        };
    }

    // Every option, in the order --help lists them.
    const std::vector<Option>& optionTable()
    {
        // clang-format off
        static const std::vector<Option> table {
            { Section::files, "--input", "-i", "FILE",
              "WAV, AIFF, FLAC, Ogg Vorbis, Opus or MP3, mono or stereo; also given as a bare INPUT argument. "
              "Without it a built-in demo (a sustained chord with some noise)", input },
            { Section::files, "--output", "-o", "FILE.wav",
              "where the result goes (replaced only after a complete render)", fileOnce (&Options::output) },
            { Section::files, "--bit-depth", {}, "24|32", "24-bit integer (default) or 32-bit float WAV", bitDepth },
            { Section::files, "--bundle", {}, "PATH",
              "the plug-in bundle (default: the build's own Thrennox.vst3, or the one installed with this program "
              "in ../lib/vst3, else ~/.vst3/Thrennox.vst3)", fileOnce (&Options::bundle) },

            { Section::sound, "--preset", {}, "NAME", "a factory preset by its display name",
              [] (Parse& p, const juce::String& option, const juce::String& value) -> MaybeFailure
              {
                  // Refuses a repeat even when it names the same preset. The name is stored as
                  // typed, without looking it up.
                  if (auto twice = once (p.options.preset.has_value(), option))
                      return twice;
                  p.options.preset = value;
                  return {};
              } },
            { Section::sound, "--state", {}, "FILE", "a .thrennox preset file or a saved state block (at most 1 MiB)",
              fileOnce (&Options::state) },
            { Section::sound, "--set", {}, "ID=VALUE",
              "one parameter in its own units (choices by index or name, switches 0/1); repeatable", setting },

            { Section::transport, "--bpm", {}, "N", "tempo, 1 to 999 (default 120)",
              [] (Parse& p, const juce::String& option, const juce::String& value)
              { return readRanged (option, value, 1.0, 999.0, "1 to 999", p.options.bpm); } },
            { Section::transport, "--timesig", {}, "N/D", "time signature (default 4/4)", timeSignature },
            { Section::transport, "--start-beat", {}, "B", "position of the first sample, in beats (default 0)",
              [] (Parse& p, const juce::String& option, const juce::String& value)
              { return readRanged (option, value, -1.0e6, 1.0e6, "-1000000 to 1000000", p.options.startBeat); } },
            { Section::transport, "--stopped", {}, {}, "transport not playing (position stays put)", flag (&Options::stopped) },
            { Section::transport, "--no-playhead", {}, {}, "the host gives no transport information at all",
              flag (&Options::noPlayHead) },
            { Section::transport, "--loop", {}, "A:B", "loop from beat B back to beat A, as a DAW loop does", loopRange },
            { Section::transport, "--position-ticks", {}, "N",
              "report each block's position rounded to 1/N beat, as DAWs that count in ticks do (Ardour: 1920)",
              positionTicks },
            { Section::transport, "--sample-rate", {}, "HZ", "render rate (default: the input's, 48000 for the demo); an input at another rate is converted to it",
              sampleRate },
            { Section::transport, "--block-size", {}, "N", "samples per block, 1 to 8192 (default 512)", blockSize },
            { Section::transport, "--seconds", {}, "S", "length of the demo (default 8), or cut the input", seconds },

            { Section::picture, "--editor-png", {}, "FILE.png",
              "the plug-in's window with the sound settings and the transport given, after one refresh",
              fileOnce (&Options::editorPng) },
            { Section::picture, "--width", {}, "W",
              "window width, " + juce::String (state::minimumEditorWidth) + " to " + juce::String (state::maximumEditorWidth)
                  + " pixels (default: the width the state remembers, 960 for a new one)", width },

            { Section::other, "--list-parameters", {}, {}, "every parameter: ID, name, range, default, current",
              [] (Parse& p, const juce::String&, const juce::String&) -> MaybeFailure { p.listParameters = true; return {}; } },
            { Section::other, "--list-presets", {}, {}, "the factory preset names",
              [] (Parse& p, const juce::String&, const juce::String&) -> MaybeFailure { p.listPresets = true; return {}; } },
            { Section::other, "--quiet", "-q", {}, "no progress bar and no summary line", flag (&Options::quiet) },
            { Section::other, "--help", "-h", {}, "this text", action (Options::Action::help) },
            { Section::other, "--version", {}, {}, "the program's version", action (Options::Action::version) },
        };
        // clang-format on

        return table;
    }

    // The result points into the static table, so it stays valid for the rest of the program. Null
    // means that no option has this exact, case-sensitive name.
    const Option* findOption (const juce::String& name)
    {
        for (const auto& option : optionTable())
            if (name == option.longName || (option.shortName.isNotEmpty() && name == option.shortName))
                return &option;

        return nullptr;
    }

    juce::String sectionHeading (Section section)
    {
        // There is no default case, so compilers that check enum switches can warn when a new
        // section lacks a heading.
        switch (section)
        {
            case Section::files: return "Input and output:";
            case Section::sound: return "Sound, applied in this order:";
            case Section::transport: return "Host transport:";
            case Section::picture: return "Window picture (no display needed; no bundle is loaded):";
            case Section::other: return "Other:";
        }

        return {};
    }

    // `text` broken into lines of at most `width` characters at spaces.
    juce::StringArray wrap (const juce::String& text, int width)
    {
        juce::StringArray lines;
        juce::String line;

        for (const auto& word : juce::StringArray::fromTokens (text, " ", {}))
        {
            // The 1 is the joining space: at width 10 a line of 5 characters still takes a word of
            // 4 (5 + 1 + 4 = 10), but not one of 5. The first test keeps an overlong word from
            // pushing out an empty line; such a word gets a line of its own, uncut.
            if (line.isNotEmpty() && line.length() + 1 + word.length() > width)
            {
                lines.add (line);
                line.clear();
            }

            line << (line.isEmpty() ? "" : " ") << word;
        }

        if (line.isNotEmpty())
            lines.add (line);

        return lines;
    }
}

// Expects freshly constructed options: a file already set would count as given twice, and a normal
// render relies on the default action, which no branch here assigns. After a failure the object
// may be partly filled.
MaybeFailure parseArguments (const juce::StringArray& arguments, Options& options)
{
    Parse parse { options };

    for (int i = 0; i < arguments.size() && ! parse.finished; ++i)
    {
        auto name = arguments[i];
        juce::String value;
        bool hasValue = false;

        // Options that take a value accept it as the next argument or after "=".
        if (name.startsWith ("--") && name.containsChar ('='))
        {
            // "--set=depth_pct=70" yields the value "depth_pct=70" and the name "--set", since
            // both calls cut at the first equals sign. The value must be taken first because the
            // next line shortens `name`. Short options are not split, so "-o=x.wav" is looked up
            // whole and found unknown.
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        const auto* option = findOption (name);

        if (option == nullptr)
        {
            // A lone "-" ends up here too. An input whose name starts with a dash can be given
            // through --input or as ./-name.
            if (name.startsWith ("-"))
                return usage ("unknown option " + name + " (--help lists them)");

            // A bare argument is the input file.
            if (auto failure = input (parse, name, name))
                return failure;

            continue;
        }

        if (option->valueName.isNotEmpty())
        {
            // "--output=" counts as having a value, though an empty one, so the next argument is
            // not swallowed in its place.
            if (! hasValue)
            {
                if (i + 1 >= arguments.size())
                    return usage (name + " needs a value");

                // Stepping `i` keeps the loop from reading the value again as an argument. It is
                // taken whatever it looks like, so a leading dash, as in "--start-beat -4", does
                // not make it an option.
                value = arguments[++i];
            }
        }
        else if (hasValue)
        {
            // Catches forms such as "--quiet=1".
            return usage (name + " takes no value");
        }

        if (auto failure = option->apply (parse, name, value))
            return failure;
    }

    // Returning here lets --help and --version work without an output file.
    if (parse.finished)
        return {};

    const bool listParameters = parse.listParameters, listPresets = parse.listPresets;

    if (listParameters && listPresets)
        return usage ("--list-parameters and --list-presets cannot be combined");

    if (options.width.has_value() && ! options.editorPng.has_value())
        return usage ("--width sets the size of the --editor-png picture; give --editor-png FILE.png with it");

    // Handled before the output checks below, because a picture needs no --output and even forbids
    // it.
    if (options.editorPng.has_value())
    {
        if (listParameters || listPresets)
            return usage ("--editor-png cannot be combined with --list-parameters or --list-presets");

        if (options.output.has_value() || options.input.has_value())
            return usage ("--editor-png paints the window and renders no audio; leave out the input and --output");

        // hasFileExtension() ignores case, so OUT.PNG passes as well.
        if (! options.editorPng->hasFileExtension (".png"))
            return usage ("the picture is written as PNG, so its name must end in .png: " + options.editorPng->getFullPathName());

        options.action = Options::Action::editorPicture;
        return {};
    }

    // The two listings need no output file, so its presence and extension are checked only when
    // neither was asked for.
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
    // Help text starts in column 28 and lines end by column 79, which leaves 51 characters for
    // wrapping.
    constexpr int labelWidth = 28, lineWidth = 79;

    juce::String text;
    text << "Usage: thrennox-render [INPUT] --output OUT.wav [options]\n"
            "  or:  thrennox-render --editor-png OUT.png [--width W] [sound and transport options]\n"
            "\n"
            "Renders audio through the Thrennox VST3 plug-in, the way a DAW plays it, or\n"
            "paints the plug-in's window into a picture.\n";

    // Starts empty, which differs from any section, so the first entry gets its heading too.
    std::optional<Section> section;

    for (const auto& option : optionTable())
    {
        if (section != option.section)
        {
            section = option.section;
            text << "\n"
                 << sectionHeading (option.section) << "\n";
        }

        // For --input the label is "  -i, --input FILE", 18 characters, padded to 28 below.
        auto label = "  " + (option.shortName.isNotEmpty() ? option.shortName + ", " : juce::String()) + option.longName;

        if (option.valueName.isNotEmpty())
            label << " " << option.valueName;

        // An empty help text would give no lines; reading lines[0] is still valid then, because
        // StringArray returns an empty string for an index out of range.
        const auto lines = wrap (option.help, lineWidth - labelWidth);

        // Keeps at least two spaces between label and help: 26 characters still fit, while a label
        // of 27 gets a line of its own with the help starting below it.
        if (label.length() > labelWidth - 2)
            text << label << "\n"
                 << juce::String::repeatedString (" ", labelWidth) << lines[0] << "\n";
        else
            text << label.paddedRight (' ', labelWidth) << lines[0] << "\n";

        // Starts at 1 because both branches above have already printed the first line.
        for (int i = 1; i < lines.size(); ++i)
            text << juce::String::repeatedString (" ", labelWidth) << lines[i] << "\n";
    }

    // Written out by hand rather than derived from Exit, so a change to the exit codes has to be
    // repeated here.
    text << "\n"
            "Exit status:\n"
            "  0 done, 1 render failed, 2 bad command line, 3 plug-in bundle, 4 input file,\n"
            "  5 sound settings, 6 output file, 130 interrupted.\n";
    return text;
}

juce::String versionText()
{
    // The first literal is wrapped in a juce::String so that + joins text; two plain literals
    // cannot be added.
    return juce::String ("thrennox-render ") + THRENNOX_RENDER_VERSION + "\n";
}

} // namespace render
