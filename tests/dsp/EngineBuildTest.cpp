// The engine's Build section: fade, drive link, crossfaded choices, the call
// into the Build tone stage and the earlier sound revision's own path.
#include "dsp/BuildTone.h"
#include "dsp/Engine.h"
#include "helpers/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace
{

constexpr double fs = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Runs an engine block by block on a stereo signal with a playing transport
// and keeps what it writes. Depth 0 and 0 dB: the pulse gain is 1 once the
// depth has glided down, so the output is the Build section's alone.
struct BuildHarness
{
    explicit BuildHarness (bool currentRevision = true, double sampleRate = fs)
        : rate (sampleRate), engine (std::make_unique<pulse::Engine>())
    {
        engine->prepare (rate);
        parameters.soundRevision = currentRevision;
        parameters.driveModel = true;
        parameters.independentPan = true;
        parameters.depthPct = 0.0;
        parameters.buildEnabled = true;
        timing.isPlaying = true;
        timing.positionValid = true;
    }

    // Appends `frames` output frames for input(n, channel), n counted from
    // the first frame this harness ever ran.
    void run (int frames, const std::function<double (long, int)>& input, int channels = 2, int blockSize = 512)
    {
        std::vector<float> left, right;
        for (int done = 0; done < frames;)
        {
            const int n = std::min (blockSize, frames - done);
            left.resize ((size_t) n);
            right.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = (float) input (frame + i, 0);
                right[(size_t) i] = (float) input (frame + i, 1);
            }
            float* data[] = { left.data(), right.data() };
            engine->process (data, channels, n, parameters, timing, bypassed);

            for (int i = 0; i < n; ++i)
            {
                outLeft.push_back (left[(size_t) i]);
                outRight.push_back (right[(size_t) i]);
            }
            if (timing.isPlaying)
                timing.ppqPosition += n * timing.bpm / (60.0 * rate);
            frame += n;
            done += n;
        }
    }

    double rate;
    std::unique_ptr<pulse::Engine> engine;
    pulse::Parameters parameters;
    pulse::Timing timing;
    bool bypassed = false;
    long frame = 0;
    std::vector<double> outLeft, outRight;
};

double sineInput (long n, int channel)
{
    return (channel == 0 ? 0.5 : 0.4) * std::sin (2.0 * pi * (channel == 0 ? 440.0 : 1250.0) * n / fs);
}

double constant (long, int) { return 0.5; }

} // namespace

TEST (EngineBuild, OffPassesThePulseGainedInputWhateverTheSettings)
{
    // A pulsing reference with everything Build at its defaults, and the same
    // with every Build control at an extreme: identical output while the
    // section is off, in both sound revisions.
    for (const bool current : { true, false })
    {
        BuildHarness reference (current);
        BuildHarness extreme (current);
        for (auto* h : { &reference, &extreme })
        {
            h->parameters.depthPct = 80.0;
            h->parameters.buildEnabled = false;
        }
        auto& p = extreme.parameters;
        p.buildPct = 100.0;
        p.drivePct = 100.0;
        p.driveLink = false;
        p.driveCharacter = 1;
        p.filterType = 2;
        p.harmonicMode = true;

        reference.run (24000, sineInput);
        extreme.run (24000, sineInput);
        EXPECT_EQ (reference.outLeft, extreme.outLeft) << (current ? "current" : "earlier");
        EXPECT_EQ (reference.outRight, extreme.outRight) << (current ? "current" : "earlier");

        // ... and that output is the input times the pulse gain alone.
        BuildHarness ones (current);
        ones.parameters.depthPct = 80.0;
        ones.parameters.buildEnabled = false;
        ones.run (24000, [] (long, int) { return 1.0; });
        for (size_t n = 0; n < reference.outLeft.size(); n += 7)
            ASSERT_NEAR (reference.outLeft[n], (float) sineInput ((long) n, 0) * ones.outLeft[n], 1e-7) << n;
    }
}

TEST (EngineBuild, DriveLinkRampsDriveWithTheSquareOfBuild)
{
    // Once every control has settled, the engine's output is the Build tone
    // stage's output for the effective drive d.
    struct Case
    {
        const char* name;
        double buildPct, drivePct;
        bool link;
        double d;
    };
    const Case cases[] = {
        { "link on, Build 0", 0.0, 100.0, true, 0.0 },
        { "link on, Build 50", 50.0, 100.0, true, 0.25 },
        { "link on, Build 100", 100.0, 100.0, true, 1.0 },
        { "link off, Build 0", 0.0, 70.0, false, 0.7 },
        { "link off, Build 50", 50.0, 40.0, false, 0.4 },
    };

    for (const auto& c : cases)
    {
        BuildHarness h;
        h.parameters.buildPct = c.buildPct;
        h.parameters.drivePct = c.drivePct;
        h.parameters.driveLink = c.link;
        h.parameters.driveCharacter = 0;
        h.parameters.filterType = 1;
        h.run (48000, sineInput, 1);

        auto stage = std::make_unique<pulse::BuildTone>();
        stage->prepare (fs);
        const double character[3] = { 1.0, 0.0, 0.0 };
        const double filter[3] = { 0.0, 1.0, 0.0 };
        double worst = 0.0;
        for (long n = 0; n < 48000; ++n)
        {
            const double x = (float) sineInput (n, 0);
            double y = 0.0;
            stage->process (&x, &y, 1, c.buildPct / 100.0, c.d, character, filter, false);
            if (n >= 36000)
                worst = std::max (worst, std::abs (y - h.outLeft[(size_t) n]));
        }
        EXPECT_LT (worst, 1e-5) << c.name;
    }
}

TEST (EngineBuild, FilterAndCharacterChoicesCrossfadeOver10ms)
{
    // Filter: DC passes the low-pass and not the high-pass, so switching from
    // one to the other ramps the output linearly to 0 in 480 samples.
    {
        BuildHarness h;
        h.run (24000, constant, 1);
        ASSERT_NEAR (h.outLeft.back(), 0.5, 1e-5);
        h.parameters.filterType = 1;
        h.run (1000, constant, 1);
        for (const int i : { 0, 120, 240, 360 })
            EXPECT_NEAR (h.outLeft[24000 + (size_t) i], 0.5 * (1.0 - (i + 1) / 480.0), 2e-4) << "sample " << i;
        EXPECT_NEAR (h.outLeft[24000 + 479], 0.0, 2e-4);
        EXPECT_NEAR (h.outLeft.back(), 0.0, 1e-6);
    }

    // Character (earlier revision at Build 1, where the output is the driven
    // signal itself): Warm to Grit moves linearly between the two shapes.
    {
        BuildHarness h (false);
        h.parameters.buildPct = 100.0;
        h.parameters.drivePct = 80.0;
        h.parameters.driveCharacter = 0;
        h.run (24000, constant, 1);
        const double warm = h.outLeft.back();
        h.parameters.driveCharacter = 1;
        h.run (1000, constant, 1);
        const double grit = h.outLeft.back();
        ASSERT_GT (std::abs (warm - grit), 0.01);
        for (const int i : { 0, 239, 479 })
            EXPECT_NEAR (h.outLeft[24000 + (size_t) i], warm + (grit - warm) * (i + 1) / 480.0, 1e-6) << "sample " << i;
    }
}

TEST (EngineBuild, TransportStopFadesOutAndResetsTheStage)
{
    // Heavy with the link off, a stop of 0.1 s in the middle: afterwards the
    // engine sounds exactly like a freshly prepared one started at the same
    // position, so the stage (and its drive models) were reset.
    const auto configure = [] (BuildHarness& h) {
        h.parameters.depthPct = 100.0;
        h.parameters.driveLink = false;
        h.parameters.driveCharacter = 2;
        h.parameters.filterType = 0;
    };

    BuildHarness h;
    configure (h);
    h.run (48000, sineInput);

    h.timing.isPlaying = false;
    const size_t stopped = h.outLeft.size();
    h.run (4800, sineInput);
    for (size_t n = stopped + 480; n < h.outLeft.size(); ++n)
    {
        ASSERT_EQ ((float) h.outLeft[n], (float) sineInput ((long) n, 0)) << "dry once the fade is out, sample " << n - stopped;
        ASSERT_EQ ((float) h.outRight[n], (float) sineInput ((long) n, 1)) << n - stopped;
    }
    EXPECT_NE ((float) h.outLeft[stopped + 200], (float) sineInput ((long) stopped + 200, 0));

    // The fresh engine first waits with the transport stopped, so that its
    // smoothed controls stand where the first engine's do; its Build tone
    // stage has never run.
    BuildHarness fresh;
    configure (fresh);
    fresh.timing.isPlaying = false;
    fresh.run (4800, sineInput);
    fresh.outLeft.clear();
    fresh.outRight.clear();
    fresh.timing.isPlaying = true;
    fresh.timing.ppqPosition = h.timing.ppqPosition;
    fresh.frame = h.frame;
    h.timing.isPlaying = true;

    const size_t restarted = h.outLeft.size();
    h.run (9600, sineInput);
    fresh.run (9600, sineInput);
    for (size_t n = 0; n < 9600; ++n)
    {
        ASSERT_EQ (h.outLeft[restarted + n], fresh.outLeft[n]) << n;
        ASSERT_EQ (h.outRight[restarted + n], fresh.outRight[n]) << n;
    }
}

TEST (EngineBuild, FirstBlockAfterPrepareUsesTheChosenCharacterAndFilter)
{
    // Grit and High-pass from the first sample: the engine's first samples are
    // the stage's output for exactly those weights, blended in by the fade
    // and driven by the drive link's 10 ms release.
    BuildHarness h;
    h.parameters.depthPct = 100.0; // the engine's initial depth: no glide
    h.parameters.buildPct = 0.0;
    h.parameters.drivePct = 35.0;   // the initial drive amount: no glide
    h.parameters.driveLink = false; // the link mix ramps from 1 to 0
    h.parameters.driveCharacter = 1;
    h.parameters.filterType = 1;
    h.timing.ppqPosition = 0.05; // inside the pulse window: gain 1 there
    h.run (400, sineInput, 1);

    auto stage = std::make_unique<pulse::BuildTone>();
    stage->prepare (fs);
    const double character[3] = { 0.0, 1.0, 0.0 };
    const double filter[3] = { 0.0, 1.0, 0.0 };
    double linkMix = 1.0;
    double fade = 0.0;

    for (long n = 0; n < 400; ++n)
    {
        linkMix = std::max (0.0, linkMix - 1.0 / 480.0);
        fade = std::min (1.0, fade + 1.0 / 480.0);
        const double x = (float) sineInput (n, 0);
        double w = 0.0;
        stage->process (&x, &w, 1, 0.0, 0.35 * (1.0 - linkMix), character, filter, false);
        ASSERT_NEAR (h.outLeft[(size_t) n], x + (w - x) * fade, 2e-7) << n;
    }
}

TEST (EngineBuild, EarlierRevisionAtFullBuildPassesTheDrivenSignal)
{
    // At Build 1 the low-pass, high-pass and peak outputs all equal the driven
    // signal y = x + (Warm - x) d (driveModel on: no presence lift).
    for (int filter = 0; filter < 3; ++filter)
    {
        BuildHarness h (false);
        h.parameters.buildPct = 100.0;
        h.parameters.drivePct = 50.0; // link on: d = 0.5
        h.parameters.driveCharacter = 0;
        h.parameters.filterType = filter;
        h.run (12000, sineInput, 1);

        for (size_t n = 4800; n < h.outLeft.size(); n += 3)
        {
            const double x = (float) sineInput ((long) n, 0);
            const double u = std::clamp (x * 2.5, -3.0, 3.0);
            const double warm = u * (u * u + 27.0) / (9.0 * u * u + 27.0) / std::sqrt (2.5);
            ASSERT_NEAR (h.outLeft[n], x + (warm - x) * 0.5, 1e-6) << "filter " << filter << ", sample " << n;
        }
    }

    // Without the drive model the Low-pass output gets the presence lift: the
    // content above 2.5 kHz rises by up to 10 dB.
    const auto gainAt = [] (double f, bool driveModel) {
        BuildHarness h (false);
        h.parameters.driveModel = driveModel;
        h.parameters.buildPct = 100.0;
        h.parameters.drivePct = 0.0; // d = 0: y = x
        h.run (
            24000, [f] (long n, int) { return 0.3 * std::sin (2.0 * pi * f * n / fs); }, 1);
        return helpers::amplitude (h.outLeft, f, fs, 12000) / 0.3;
    };
    const auto lifted = [] (double f) {
        // y + (sqrt 10 - 1) (y - v), v the trapezoidal one-pole low-pass at 2.5 kHz.
        const double g = std::tan (pi * 2500.0 / fs);
        const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * f / fs);
        const auto v = g * (1.0 + z1) / ((1.0 + g) + (g - 1.0) * z1);
        return std::abs (1.0 + 2.16227766016838 * (1.0 - v));
    };
    for (const double f : { 200.0, 2500.0, 10000.0 })
    {
        EXPECT_NEAR (gainAt (f, false), lifted (f), 1e-4) << f << " Hz";
        EXPECT_NEAR (gainAt (f, true), 1.0, 1e-4) << f << " Hz";
    }
    EXPECT_GT (helpers::decibels (gainAt (10000.0, false)), 8.0);
}

TEST (EngineBuild, EarlierRevisionKeepsTheHighPassTargetWhileLowPassIsChosen)
{
    // Both engines play silence, then a sine with Low-pass at Build 0, then
    // switch to High-pass. Engine b had the high-pass chosen for a moment in
    // the silence, so its high-pass coefficient already stands at the value
    // for Build 0; engine a's was never computed and glides up from its
    // initial value after the switch. The outputs would be the same if the
    // target were kept current while Low-pass is chosen.
    BuildHarness a (false), b (false);
    const auto silence = [] (long, int) { return 0.0; };
    const auto tone = [] (long n, int) { return 0.4 * std::sin (2.0 * pi * 2000.0 * n / fs); };

    a.run (9600, silence, 1);
    b.parameters.filterType = 1;
    b.run (2400, silence, 1);
    b.parameters.filterType = 0;
    b.run (7200, silence, 1);

    a.run (24000, tone, 1);
    b.run (24000, tone, 1);
    for (size_t n = 9600; n < a.outLeft.size(); ++n)
        ASSERT_EQ (a.outLeft[n], b.outLeft[n]) << "identical before the switch, sample " << n;

    a.parameters.filterType = b.parameters.filterType = 1;
    a.run (14400, tone, 1);
    b.run (14400, tone, 1);
    double difference = 0.0;
    for (size_t n = 33600; n < 33600 + 960; ++n)
        difference = std::max (difference, std::abs (a.outLeft[n] - b.outLeft[n]));
    EXPECT_GT (difference, 0.01);
    // Both end at the same current coefficient.
    EXPECT_NEAR (a.outLeft.back(), b.outLeft.back(), 1e-6);
}

TEST (EngineBuild, EarlierRevisionDriveModelWarmsUpAfterEngagement)
{
    // Heavy with the drive model: the first 512 samples at 48 kHz carry only
    // the model's band below 100 Hz, which a 1 kHz sine does not have.
    BuildHarness h (false);
    h.parameters.buildPct = 100.0;
    h.parameters.drivePct = 100.0;
    h.parameters.driveCharacter = 2;
    h.run (
        2048, [] (long n, int) { return 0.5 * std::sin (2.0 * pi * 1000.0 * n / fs); }, 1);

    double beforeEnd = 0.0;
    for (size_t n = 490; n < 512; ++n)
        beforeEnd = std::max (beforeEnd, std::abs (h.outLeft[n]));
    EXPECT_LT (beforeEnd, 0.005);
    EXPECT_GT (std::abs (h.outLeft[512]), 0.05);

    // Without the drive model the same setting is the rational soft clip,
    // loud from the start.
    BuildHarness shaped (false);
    shaped.parameters = h.parameters;
    shaped.parameters.driveModel = false;
    shaped.run (
        2048, [] (long n, int) { return 0.5 * std::sin (2.0 * pi * 1000.0 * n / fs); }, 1);
    double early = 0.0;
    for (size_t n = 490; n < 512; ++n)
        early = std::max (early, std::abs (shaped.outLeft[n]));
    EXPECT_GT (early, 0.3);
}

namespace
{

TEST (EngineBuild, EarlierRevisionSwitchesOnWithoutATransient)
{
    // While off, the earlier revision's filters follow the input, so a steady
    // input comes out unchanged when the section fades in at its closed
    // 180 Hz low-pass. The trim makes the input and the output differ, so the
    // filters must have followed the input, not the output.
    BuildHarness h (false);
    h.parameters.buildEnabled = false;
    h.parameters.outputDb = -6.0;
    h.parameters.buildPct = 0.0;
    h.parameters.drivePct = 0.0;
    h.run (4096, constant);

    const size_t switchedOn = h.outLeft.size();
    h.parameters.buildEnabled = true;
    h.run (960, constant);

    const double out = std::pow (10.0, -6.0 / 20.0);
    for (size_t i = switchedOn; i < h.outLeft.size(); ++i)
        ASSERT_NEAR (h.outLeft[i], 0.5 * out, 1e-6) << "sample " << i - switchedOn;
}

} // namespace
