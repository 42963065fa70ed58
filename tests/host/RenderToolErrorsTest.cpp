// thrennox-render's failures: each gives one line naming the problem, its own
// exit code, and leaves the output folder exactly as it was.
#include "helpers/RenderTool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the render tool as its own process with bad arguments, bad files, too little room or an
// interrupt, and checks what it says, how it exits and what it leaves on disk. Most failures go
// through expectFailedRun, which lists the output folder before and after the run. Inputs live in
// a separate folder, so that listing shows only what the tool did. The interrupt test starts the
// process itself, because it needs the process ID while the render is still running.
extern char** environ;

namespace
{

using namespace rendertest;

// The codes the tests expect from the tool. The enumerators are unscoped, so the case tables can
// use them directly as int. 130 follows the shell convention of 128 plus the signal number, with
// SIGINT being 2.
enum Exit
{
    usage = 2,
    bundle = 3,
    input = 4,
    settings = 5,
    output = 6,
    interrupted = 130
};

class RenderToolErrors : public ::testing::Test
{
protected:
    // Prepares one file or folder for each kind of bad input. Those the tool must tell apart by
    // content or type carry a fitting name, so that the name alone does not get them refused.
    void SetUp() override
    {
        // 4410 samples at 44100 Hz last a tenth of a second, which keeps the renders that do
        // succeed short.
        ASSERT_TRUE (writeWav (inputs.file ("input.wav"), testSignal (2, 4410, 44100.0), 44100.0));
        ASSERT_TRUE (writeWav (inputs.file ("quad.wav"), testSignal (4, 4410, 44100.0), 44100.0));
        ASSERT_TRUE (inputs.file ("garbage.wav").replaceWithText ("RIFF? no, just text"));
        ASSERT_TRUE (inputs.file ("notes.txt").replaceWithText ("not a plug-in"));
        ASSERT_TRUE (inputs.file ("Empty.vst3").createDirectory());
        ASSERT_TRUE (inputs.file ("broken.thrennox").replaceWithText ("VC2!garbage"));
        ASSERT_TRUE (inputs.file ("folder.wav").createDirectory());
        // This folder is in the output listing from the start, so the tests that spell out the
        // final listing have to include it.
        ASSERT_TRUE (outputs.file ("taken.wav").createDirectory());
    }

    // Runs the tool and checks the failure: one line with the message, the
    // exit code, and the output folder unchanged.
    void expectFailure (const char* name, const juce::StringArray& arguments, const juce::String& message, int exitCode)
    {
        expectFailedRun (
            name, [&] { return runTool (arguments); }, message, exitCode);
    }

    // Takes the run as a function so that the folder is listed before the tool starts. That also
    // lets shell pipelines and size-limited commands share these checks. The assertion on
    // run.finished leaves only this function; the calling test goes on with its next case.
    void expectFailedRun (const char* name, const std::function<ToolRun()>& runIt, const juce::String& message, int exitCode)
    {
        SCOPED_TRACE (name);
        const auto before = outputs.entries();
        const auto run = runIt();

        ASSERT_TRUE (run.finished);
        EXPECT_EQ (run.exitCode, exitCode) << run.output;

        // Trimming first keeps line breaks around the message from adding to the count.
        const auto lines = juce::StringArray::fromLines (run.output.trim());
        EXPECT_EQ (lines.size(), 1) << run.output;
        // Indexing a StringArray past its end gives an empty string, so a tool that printed
        // nothing fails these checks without a crash.
        EXPECT_TRUE (lines[0].startsWith ("thrennox-render: ")) << run.output;
        // The message may stand anywhere in the line, so a case can name just the part that
        // identifies its failure.
        EXPECT_NE (lines[0].indexOf (message), -1) << "expected \"" << message << "\" in: " << run.output;

        // The listing shows added and missing entries but not changed contents, so tests with an
        // existing output also read that file back.
        EXPECT_EQ (outputs.entries(), before) << "the output folder changed";
    }

    // A complete, valid command line to which extra is appended. The failure then comes from the
    // output name or from the extra arguments, as the rest is known to work.
    juce::StringArray renderTo (const juce::String& outputName, const juce::StringArray& extra) const
    {
        juce::StringArray arguments { inputs.path ("input.wav"), "--output", outputs.path (outputName) };
        arguments.addArray (extra);
        return arguments;
    }

    TempFolder inputs, outputs;
};

TEST_F (RenderToolErrors, EachFailureGivesItsMessageAndCodeAndWritesNothing)
{
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        juce::String message;
        int exitCode;
    };

    // Cases built with this share the target out.wav, which must not appear after any of them.
    const auto out = [this] (const juce::StringArray& extra) { return renderTo ("out.wav", extra); };
    const auto from = [this] (const juce::String& inputName, const juce::String& outputName) {
        return juce::StringArray { inputs.path (inputName), "--output", outputs.path (outputName) };
    };

    // Numeric cases sit just past a limit where there is one: 101 for a range ending at 100, 0.4
    // for one starting at 0.5, index 8 where the eight choices are 0 to 7. The order of checks
    // matters too: with depth_pct=50 before length_pct=4, the first setting is fine and the
    // message has to name the second.
    const Case cases[] = {
        { "missing bundle", out ({ "--bundle", inputs.path ("None.vst3") }),
          "no plug-in bundle at " + inputs.path ("None.vst3"), bundle },
        { "a file that is no bundle", out ({ "--bundle", inputs.path ("notes.txt") }),
          inputs.path ("notes.txt") + " is not a VST3 bundle", bundle },
        { "an empty .vst3 folder", out ({ "--bundle", inputs.path ("Empty.vst3") }),
          inputs.path ("Empty.vst3") + " holds no loadable VST3 plug-in", bundle },

        { "missing input", from ("missing.wav", "out.wav"),
          "cannot read input " + inputs.path ("missing.wav") + ": no such file", input },
        { "input that is no audio file", from ("garbage.wav", "out.wav"),
          "cannot read input " + inputs.path ("garbage.wav") + ": not a WAV, AIFF, FLAC, Ogg Vorbis, Opus or MP3 file", input },
        { "input with four channels", from ("quad.wav", "out.wav"),
          "it has 4 channels; only mono and stereo files can be rendered", input },
        { "input that is a folder", from ("folder.wav", "out.wav"),
          "cannot read input " + inputs.path ("folder.wav") + ": it is a folder", input },

        { "unknown parameter ID", out ({ "--set", "wobble=3" }),
          "unknown parameter ID \"wobble\"", settings },
        { "float above its range", out ({ "--set", "depth_pct=101" }),
          "depth_pct=101 is outside the range of Depth (0 to 100 %)", settings },
        { "float below its range", out ({ "--set", "attack_ms=0.4" }),
          "attack_ms=0.4 is outside the range of Attack (0.5 to 250 ms)", settings },
        { "choice index past the last", out ({ "--set", "rate_dial=8" }),
          "rate_dial=8 is outside the range of Rate", settings },
        { "choice by an unknown name", out ({ "--set", "filter_type=Band-pass" }),
          "filter_type=Band-pass is not a choice of Filter type (0 to 2: Low-pass, High-pass, Peak)", settings },
        { "switch set to 2", out ({ "--set", "bypass=2" }),
          "bypass=2 is outside the range of Bypass (0 or 1: off, on)", settings },
        { "value that is no number", out ({ "--set", "release_ms=slow" }),
          "release_ms=slow is not a number", settings },
        { "hexadecimal value", out ({ "--set", "depth_pct=0x40" }), "depth_pct=0x40 is not a number", settings },
        { "hexadecimal choice index", out ({ "--set", "rate_dial=0x2" }), "rate_dial=0x2 is not a choice of Rate", settings },
        { "a good value, then a bad one", out ({ "--set", "depth_pct=50", "--set", "length_pct=4" }),
          "length_pct=4 is outside the range of Length", settings },
        { "unknown preset", out ({ "--preset", "No Such Preset" }),
          "unknown preset \"No Such Preset\"", settings },
        { "preset name in the wrong case", out ({ "--preset", "pan pulse" }),
          "unknown preset \"pan pulse\"", settings },
        { "refused state file", out ({ "--state", inputs.path ("broken.thrennox") }),
          "state file " + inputs.path ("broken.thrennox") + " was refused", settings },
        { "missing state file", out ({ "--state", inputs.path ("gone.thrennox") }),
          "cannot read state file " + inputs.path ("gone.thrennox") + ": no such file", settings },

        { "output folder missing", renderTo ("nowhere/out.wav", {}),
          "cannot write " + outputs.path ("nowhere/out.wav") + ": the folder " + outputs.path ("nowhere") + " does not exist", output },
        { "output is a folder", renderTo ("taken.wav", {}),
          "cannot write " + outputs.path ("taken.wav") + ": it is a folder", output },

        { "output not named .wav", renderTo ("out.aiff", {}), "its name must end in .wav", usage },
        { "no output", juce::StringArray { inputs.path ("input.wav") }, "no output file given", usage },
        { "unknown option", out ({ "--tempo", "120" }), "unknown option --tempo", usage },
        { "tempo 0", out ({ "--bpm", "0" }), "--bpm 0 is out of range", usage },
        { "time signature without a slash", out ({ "--timesig", "7" }), "--timesig needs a time signature", usage },
        { "time signature 0/4", out ({ "--timesig", "0/4" }), "--timesig 0/4 is out of range", usage },
        { "loop backwards", out ({ "--loop", "16:6" }), "--loop 16:6 ends before it starts", usage },
        { "block size 0", out ({ "--block-size", "0" }), "--block-size needs a whole number", usage },
        { "position ticks 0", out ({ "--position-ticks", "0" }), "--position-ticks needs a whole number", usage },
        { "position ticks 1.5", out ({ "--position-ticks", "1.5" }), "--position-ticks needs a whole number", usage },
        { "hexadecimal tempo", out ({ "--bpm", "0x78" }), "--bpm needs a number, not \"0x78\"", usage },
        { "hexadecimal block size", out ({ "--block-size", "0x200" }), "--block-size needs a whole number", usage },
        { "tempo with white space", out ({ "--bpm", " 120" }), "--bpm needs a number", usage },
        { "width outside the editor's range", juce::StringArray { "--editor-png", outputs.path ("w.png"), "--width", "1521" },
          "--width needs a whole number of pixels from 760 to 1520", usage },
        { "set without a value", out ({ "--set", "depth_pct" }), "--set needs ID=VALUE", usage },
        { "option without its value", out ({ "--bpm" }), "--bpm needs a value", usage },
        { "two input files", out ({ "--input", inputs.path ("input.wav") }), "more than one input file given", usage },
    };

    for (const auto& c : cases)
        expectFailure (c.name, c.arguments, c.message, c.exitCode);
}

// Covers a device, a link to a device, a regular file and pipes. The limit is 1 MiB, or 1048576
// bytes, so the cases one byte over use 1048577. The two endless sources finish only if the tool
// stops reading by itself.
TEST_F (RenderToolErrors, StateFilesAreReadOnlyUpToTheLimit)
{
    // The size a device or a pipe reports is 0, so only a bounded read
    // tells these from a small file.
    const juce::String tooLarge = "was refused: larger than 1 MiB";
    const auto target = outputs.path ("out.wav");
    // The shell commands below append a process substitution, <(...), which hands the tool a path
    // that leads to a pipe. That needs a shell with this feature, such as bash.
    const auto tool = "TOOL " + inputs.path ("input.wav") + " -o " + target;

    ASSERT_TRUE (inputs.file ("big.state").replaceWithText (juce::String::repeatedString ("x", 1024 * 1024 + 1)));
    // The link gives the device a preset's file extension, so a check that trusts the name would
    // take it for an ordinary preset.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (inputs.file ("zero.thrennox"), true));

    expectFailure ("a device that never ends", renderTo ("out.wav", { "--state", "/dev/zero" }),
                   "state file /dev/zero " + tooLarge, settings);
    expectFailure ("a preset that is a device", renderTo ("out.wav", { "--state", inputs.path ("zero.thrennox") }),
                   tooLarge, settings);
    expectFailure ("a file one byte over", renderTo ("out.wav", { "--state", inputs.path ("big.state") }), tooLarge, settings);
    // yes writes until its reader goes away, so the tool has to give up at the limit and close the
    // pipe.
    expectFailedRun (
        "an endless pipe", [&] { return runInShell (tool + " --state <(yes)"); }, tooLarge, settings);
    expectFailedRun (
        "a pipe one byte over", [&] { return runInShell (tool + " --state <(head -c 1048577 /dev/zero)"); },
        tooLarge, settings);
    // The counterpart to the size cases: an empty pipe is read to its end and then refused for its
    // content, which shows that a pipe as such is not reported as too large.
    expectFailedRun (
        "an empty pipe", [&] { return runInShell (tool + " --state <(true)"); },
        "not a Thrennox state block or preset", settings);
}

TEST_F (RenderToolErrors, AFailedRenderLeavesAnExistingOutputAsItWas)
{
    // The old content is plain text, so it can be told from anything the tool would write, and
    // readAudio could not accept it as a finished render.
    const auto target = outputs.file ("keep.wav");
    ASSERT_TRUE (target.replaceWithText ("an earlier render"));

    // Refused before the output is touched, and refused after its temporary
    // file exists (the bundle is looked at later).
    expectFailure ("bad setting", renderTo ("keep.wav", { "--set", "depth_pct=-1" }), "depth_pct=-1 is outside", settings);
    // This failure comes later than the one above, so the temporary file has to be removed as well
    // as the target kept.
    expectFailure ("bad bundle", renderTo ("keep.wav", { "--bundle", inputs.path ("Empty.vst3") }), "holds no loadable", bundle);

    EXPECT_EQ (target.loadFileAsString(), "an earlier render");

    // A render that works replaces it.
    const auto run = runTool (renderTo ("keep.wav", {}));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (readAudio (target).valid);
    // The exact listing also proves that no temporary file is left after a success.
    EXPECT_EQ (outputs.entries(), juce::StringArray ({ "keep.wav", "taken.wav" }));
}

// A full disk, made with a file-size limit on the tool's own process
// (prlimit), which stops root too: wherever the limit cuts the file, the
// render fails with its message and the output folder stays as it was.
TEST_F (RenderToolErrors, AFullDiskFailsTheRenderAndLeavesTheOutputAsItWas)
{
    // prlimit sets the limit and then runs the tool under it, leaving the test process
    // unrestricted. The -- ends prlimit's own options, so those that follow reach the tool.
    const auto limited = [this] (juce::int64 bytes) {
        juce::StringArray command { "prlimit", "--fsize=" + juce::String (bytes), "--", THRENNOX_RENDER_TOOL };
        command.addArray (renderTo ("full.wav", { "--quiet" }));
        return runCommand (command);
    };

    // The size of the finished file, from a render with room.
    const auto sized = runTool (renderTo ("sized.wav", { "--quiet" }));
    ASSERT_EQ (sized.exitCode, 0) << sized.output;
    const auto size = outputs.file ("sized.wav").getSize();
    // A smaller file could stay in the buffer until the end, and then the limit at half its size
    // would not cut a render in the middle of its writing.
    ASSERT_GT (size, 20000) << "more than the framework's stream buffer";
    // Only its size was needed; removing it leaves full.wav as the one file the limited runs deal
    // with.
    ASSERT_TRUE (outputs.file ("sized.wav").deleteFile());

    const auto target = outputs.file ("full.wav");
    ASSERT_TRUE (target.replaceWithText ("an earlier render"));

    // clang-format off
    const struct { const char* name; juce::int64 limit; } cases[] = {
        { "no room at all", 0 },
        { "room for part of the header", 20 },
        { "room for half the file", size / 2 },
        { "room for all but the last byte", size - 1 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // At size - 1 everything but the final byte fits, so this case catches a tool that ignores
        // an error from its last write. At 0 the first byte already fails.
        expectFailedRun (
            c.name, [&] { return limited (c.limit); }, "could not write " + target.getFullPathName(), output);
        EXPECT_EQ (target.loadFileAsString(), "an earlier render") << c.name;
    }

    // With room for exactly the file the same render works.
    const auto before = outputs.entries();
    // A file may grow up to and including the limit. Success here shows that the cases above
    // failed for lack of room and not because a limit was set. It relies on both renders having
    // the same input and options, and so the same size.
    const auto run = limited (size);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (target.getSize(), size);
    EXPECT_TRUE (readAudio (target).valid);
    // The finished render took the place of the old full.wav, so the names are the same as before.
    EXPECT_EQ (outputs.entries(), before);
}

// Starts a long render, waits for proof that it is writing, interrupts it and then checks both the
// exit code and the folder. Without that wait the signal could arrive before there is a temporary
// file to clean up.
TEST_F (RenderToolErrors, AnInterruptedRenderLeavesNothingBehind)
{
    // An hour of demo signal takes long enough to be stopped half way.
    const auto target = outputs.path ("long.wav").toStdString();
    const std::string tool = THRENNOX_RENDER_TOOL;
    // The first word is the program's own name, as argv requires. No input file is given, which
    // makes the tool render its demo signal. argv below points into these strings, so the vector
    // must not change or go away before the spawn.
    std::vector<std::string> words { tool, "--output", target, "--seconds", "3600", "--quiet" };
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back (nullptr);

    // Its one line ("interrupted; nothing written") goes nowhere.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    // Applies to the child only; the test's own error stream stays as it is.
    posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    // The result is an error number, not -1 with errno, so 0 means success. The child gets the
    // test's environment through environ.
    const int spawned = posix_spawn (&pid, tool.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&quiet);
    // Must stay ahead of the kill below: with pid still 0, that call would signal the test's whole
    // process group.
    ASSERT_EQ (spawned, 0);

    // Wait until the render is under way: its temporary file exists and grows.
    const auto started = juce::Time::getMillisecondCounter();
    bool underWay = false;

    // Unsigned subtraction gives the right elapsed time even if the millisecond counter wraps
    // around. After 20 seconds the loop gives up and underWay stays false.
    while (! underWay && juce::Time::getMillisecondCounter() - started < 20000)
    {
        // The temporary file's name starts with a dot, and findFiles lists hidden files too unless
        // told to skip them. The size condition rules out a file that has only just been created.
        for (const auto& entry : outputs.root().findChildFiles (juce::File::findFiles, false))
            underWay = underWay || (entry.getFileName().startsWith (".long") && entry.getSize() > 1000000);

        juce::Thread::sleep (20);
    }

    // Sent even when the wait timed out, and underWay is checked only after waitpid, so a failed
    // test does not leave an hour-long render running or an unreaped child.
    kill (pid, SIGINT);
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);

    EXPECT_TRUE (underWay);
    // True only if the tool ended by exiting. A process killed outright by SIGINT would fail here,
    // so this shows that the tool handles the signal and returns its own code.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), interrupted);
    EXPECT_EQ (outputs.entries(), juce::StringArray ({ "taken.wav" }));
}

} // namespace
