// thrennox-render --editor-png: the plug-in's window painted into a PNG with
// the sound settings and transport of the command line, without a display.
#include "helpers/RenderTool.h"

#include <gtest/gtest.h>

namespace
{

using namespace rendertest;

// Runs the render tool with --editor-png into a temporary folder, loads the PNG it wrote and
// judges it by size and by a few pixels. Positions are given on the design canvas and scaled to
// the picture's width, so the same coordinates serve each window size. Refused command lines are
// checked by exit code and by the folder staying empty.
const juce::Colour accent { 0xffa6dcf7 };
const juce::Colour labelGrey { 0xffb4c5ce };

// Compares red, green and blue separately, with the tolerance included, and ignores alpha. At
// tolerance 8 no colour matches both constants above: their greens, 220 and 197, lie 23 apart,
// more than twice 8.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

class RenderToolEditor : public ::testing::Test
{
protected:
    // The expectations here do not stop the caller, and a picture that cannot be loaded comes back
    // as an invalid image. Callers therefore assert isValid before they read pixels.
    juce::Image paint (const juce::StringArray& extra, const juce::String& name = "window.png")
    {
        juce::StringArray arguments { "--editor-png", folder.path (name), "--quiet" };
        arguments.addArray (extra);
        last = runTool (arguments);
        EXPECT_TRUE (last.finished);
        EXPECT_EQ (last.exitCode, 0) << last.output;
        return juce::ImageFileFormat::loadFrom (folder.file (name));
    }

    // The pixel under a point of the 1200 x 750 design canvas.
    static juce::Colour at (const juce::Image& image, float x, float y)
    {
        // At the default width of 960 the scale is 0.8, so canvas point (978, 450) is pixel (782,
        // 360).
        const float scale = (float) image.getWidth() / 1200.0f;
        return image.getPixelAt ((int) (x * scale), (int) (y * scale));
    }

    // Takes the maximum, not the mean, so a few bright pixels of thin text on a dark line are
    // enough to show it.
    static float brightestIn (const juce::Image& image, juce::Rectangle<float> box)
    {
        const float scale = (float) image.getWidth() / 1200.0f;
        float best = 0.0f;

        for (int y = (int) (box.getY() * scale); y < (int) (box.getBottom() * scale); ++y)
            for (int x = (int) (box.getX() * scale); x < (int) (box.getRight() * scale); ++x)
                best = std::max (best, image.getPixelAt (x, y).getPerceivedBrightness());

        return best;
    }

    TempFolder folder;
    ToolRun last;
};

TEST_F (RenderToolEditor, PaintsTheDefaultWindow)
{
    const auto image = paint ({});
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 960);
    EXPECT_EQ (image.getHeight(), 600);

    // Build is off in a new instance: the rocker's knob is grey, at the left.
    EXPECT_TRUE (near (at (image, 978, 450), labelGrey, 8));
    EXPECT_TRUE (folder.entries() == juce::StringArray { "window.png" }) << folder.entries().joinIntoString (", ");
}

TEST_F (RenderToolEditor, SettingsAndWidthReachThePicture)
{
    const auto image = paint ({ "--width", "1520", "--set", "build_enabled=1" });
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1520);
    EXPECT_EQ (image.getHeight(), 950);
    // Switched on, the knob sits further right and takes the accent colour.
    EXPECT_TRUE (near (at (image, 1000, 450), accent, 8));
}

TEST_F (RenderToolEditor, OpensAtTheWidthTheStateRemembers)
{
    // A host's saved state (not a preset, which keeps the window as it is).
    Processor saved;
    saved.editorWidth.store (1100);
    juce::MemoryBlock state;
    saved.getStateInformation (state);
    ASSERT_TRUE (folder.file ("wide-session.state").replaceWithData (state.getData(), state.getSize()));

    const auto image = paint ({ "--state", folder.path ("wide-session.state") });
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1100);
    // The canvas ratio gives 1100 x 750 / 1200 = 687.5, which is rounded up.
    EXPECT_EQ (image.getHeight(), 688);
}

TEST_F (RenderToolEditor, TransportReachesTheStatusLine)
{
    // Playing in sync there is nothing to report; stopped without running
    // free, the status line speaks.
    const juce::Rectangle<float> statusLine (275, 718, 620, 24);
    // Both runs turn free running off, so --stopped is the only setting that differs.
    const auto playing = paint ({ "--set", "run_while_stopped=0" }, "playing.png");
    const auto stopped = paint ({ "--set", "run_while_stopped=0", "--stopped" }, "stopped.png");
    ASSERT_TRUE (playing.isValid() && stopped.isValid());

    EXPECT_LT (brightestIn (playing, statusLine), 0.3f);
    EXPECT_GT (brightestIn (stopped, statusLine), 0.6f);
}

TEST_F (RenderToolEditor, RefusalsWriteNothing)
{
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
    };
    const Case cases[] = {
        { "width too small", { "--width", "100" }, 2 },
        { "width not whole", { "--width", "960.5" }, 2 },
        { "not a PNG name", {}, 2 },
        { "with an audio output", { "--output", "x.wav" }, 2 },
        { "unknown preset", { "--preset", "No Such Preset" }, 5 },
        { "value out of range", { "--set", "depth_pct=300" }, 5 },
    };

    for (const auto& c : cases)
    {
        // This case is recognised by its name and differs only in the target's extension. Renaming
        // it in the table alone would turn it into a valid request.
        const juce::String target = juce::String (c.name) == "not a PNG name" ? "window.jpg" : "window.png";
        juce::StringArray arguments { "--editor-png", folder.path (target) };
        arguments.addArray (c.arguments);
        const auto run = runTool (arguments);
        EXPECT_TRUE (run.finished) << c.name;
        EXPECT_EQ (run.exitCode, c.exitCode) << c.name << ": " << run.output;
        // The folder is shared by all cases and not emptied between them, so a file left by one
        // fails the later ones too.
        EXPECT_TRUE (folder.entries().isEmpty()) << c.name << ": " << folder.entries().joinIntoString (", ");
    }

    // Here the arguments are valid and the writing fails, hence a code of its own.
    const auto unwritable = runTool ({ "--editor-png", folder.path ("missing/window.png") });
    EXPECT_EQ (unwritable.exitCode, 6) << unwritable.output;
    EXPECT_TRUE (unwritable.output.contains ("cannot write the picture")) << unwritable.output;

    // The width is within range, but it is refused without --editor-png.
    EXPECT_EQ (runTool ({ "--width", "960", "--output", folder.path ("x.wav") }).exitCode, 2);
}

} // namespace
