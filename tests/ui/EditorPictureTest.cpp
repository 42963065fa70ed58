// The painted window, probed at a few telling pixels: the Build rocker's
// knob, the envelope's curve against the top grid line, caption colours and
// the mode-dependent captions and link lines. Pictures at the smallest
// default width and the largest, in Pulse and Pan, with Build on and off.
#include "helpers/EditorFixture.h"
#include "helpers/Pixels.h"

#include <vector>

using testing_pixels::describe;
using testing_pixels::near;

namespace
{
const juce::Colour accent { 0xffa6dcf7 };
const juce::Colour labelGrey { 0xffb4c5ce };
const juce::Colour rockerTrack { 0xff15232b };

struct Look
{
    int width;
    bool pan;
    bool build;

    juce::String name() const
    {
        return juce::String (width) + (pan ? " Pan" : " Pulse") + (build ? " Build on" : " Build off");
    }
};

struct EditorPicture : EditorFixture
{
    juce::Image image;
    float scale = 1.0f;

    void paintLook (const Look& look)
    {
        set (ids::stereoMode, 0.0f);
        set (ids::stereoPhase, 0.0f);
        set (ids::buildEnabled, look.build ? 1.0f : 0.0f);

        if (look.pan)
            click (button ("Pan stereo mode"));

        tick();
        editor->setSize (look.width, ui::Editor::heightForWidth (look.width));
        scale = (float) look.width / 1200.0f;
        image = picture();
    }

    // The pixel under a canvas point.
    juce::Colour at (float x, float y) const
    {
        return image.getPixelAt ((int) (x * scale), (int) (y * scale));
    }

    // The brightest pixel within a canvas box.
    juce::Colour brightest (juce::Rectangle<float> box) const
    {
        juce::Colour best;
        float bestBrightness = -1.0f;

        for (int y = (int) (box.getY() * scale); y < (int) (box.getBottom() * scale); ++y)
            for (int x = (int) (box.getX() * scale); x < (int) (box.getRight() * scale); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (c.getPerceivedBrightness() > bestBrightness)
                {
                    bestBrightness = c.getPerceivedBrightness();
                    best = c;
                }
            }

        return best;
    }
};

// clang-format off
const std::vector<Look> looks = {
    { 960, false, false }, { 960, false, true }, { 960, true, false }, { 960, true, true },
    { 1520, false, false }, { 1520, false, true }, { 1520, true, false }, { 1520, true, true },
};
// clang-format on
}

TEST_F (EditorPicture, RockerKnobShowsTheBuildSwitch)
{
    for (const auto& look : looks)
    {
        paintLook (look);

        // The knob disc sits at the right in the accent when on, at the left
        // in grey when off; the other end shows the dark track.
        const auto right = at (1000.0f, 450.0f);
        const auto left = at (978.0f, 450.0f);
        EXPECT_TRUE (near (look.build ? right : left, look.build ? accent : labelGrey, 6))
            << look.name() << ": knob " << describe (look.build ? right : left);
        EXPECT_TRUE (near (look.build ? left : right, rockerTrack, 10))
            << look.name() << ": track " << describe (look.build ? left : right);
    }
}

TEST_F (EditorPicture, CaptionsAreInTheLabelGrey)
{
    for (const auto& look : looks)
    {
        paintLook (look);

        for (const auto& box : { juce::Rectangle<float> (932, 665, 85, 20), juce::Rectangle<float> (823, 518, 150, 16),
                                 juce::Rectangle<float> (49, 639, 144, 15) })
        {
            const auto ink = brightest (box);
            EXPECT_TRUE (near (ink, labelGrey, 8)) << look.name() << ": caption at " << box.toString() << " " << describe (ink);
        }
    }
}

TEST_F (EditorPicture, StereoCaptionNamesTheMode)
{
    // "STEREO PHASE" reaches further right than "PAN WIDTH".
    const juce::Rectangle<float> tail (618, 639, 20, 15);

    for (const auto& look : looks)
    {
        paintLook (look);
        const auto ink = brightest (tail);

        if (look.pan)
            EXPECT_LT (ink.getPerceivedBrightness(), 0.3f) << look.name() << " " << describe (ink);
        else
            EXPECT_TRUE (near (ink, labelGrey, 12)) << look.name() << " " << describe (ink);
    }
}

TEST_F (EditorPicture, LinkLinesWeakenWithBuildOff)
{
    for (int width : { 960, 1520 })
    {
        paintLook ({ width, false, true });
        const auto on = brightest ({ 946, 417, 18, 4 });
        paintLook ({ width, false, false });
        const auto off = brightest ({ 946, 417, 18, 4 });

        EXPECT_GT (on.getBlue(), off.getBlue() + 30) << width << ": on " << describe (on) << ", off " << describe (off);
    }
}

TEST_F (EditorPicture, EnvelopeReachesTheTopLineOnlyInPulse)
{
    // A quarter into the first cycle the pulse holds at full gain: the main
    // curve lies on the top grid line (canvas y 136). Pan at a 180 degree
    // width puts the left gain at the pan law's cos(pi/4) point there,
    // (1 - x) = 0.293, sqrt / sqrt 2 = 0.383 of the height (canvas y 224).
    // At 960 the 1.4 unit stroke is 1.1 pixels wide and shares its ink with a
    // neighbouring row, hence the tolerance.
    const float x = 36.0f + 49.0f + 1026.0f * 0.25f / 7.0f;

    for (const auto& look : looks)
    {
        paintLook (look);
        const auto top = brightest ({ x - 1.0f, 134.5f, 2.0f, 3.0f });
        const auto panPoint = brightest ({ x - 1.0f, 222.5f, 2.0f, 3.0f });

        if (look.pan)
        {
            EXPECT_LT (top.getPerceivedBrightness(), 0.4f) << look.name() << ": top " << describe (top);
            EXPECT_TRUE (near (panPoint, accent, 60)) << look.name() << ": pan point " << describe (panPoint);
        }
        else
        {
            EXPECT_TRUE (near (top, accent, 60)) << look.name() << ": top " << describe (top);
        }
    }
}
