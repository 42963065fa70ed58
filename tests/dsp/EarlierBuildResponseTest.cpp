// The earlier sound revision's Build path measured through the engine against
// its formulas: the one-pole sweeps with the late factor and the presence
// lift, the drive shapers' gains, make-up and harmonics, and the glide of the
// sweep's coefficient. Depth 0 and 0 dB, so the engine's output is the Build
// section's alone; every expected value is worked out here.
#include "dsp/DriveCore.h"
#include "dsp/Engine.h"
#include "helpers/FilterResponse.h"
#include "helpers/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace helpers::response;

namespace
{

enum Character
{
    warm,
    grit,
    heavy
};
enum Filter
{
    lowpass,
    highpass,
    peak
};

struct Setting
{
    double sampleRate = 48000.0;
    int character = warm;
    double drive = 0.0; // the effective drive: the link is off
    int filter = lowpass;
    double build = 0.0;
    bool driveModel = false;
};

// The sweep filters, the late factor and the presence lift at frequency f.
Complex earlierToneResponse (const Setting& s, double f)
{
    const double fs = s.sampleRate;
    const Complex z1 = unitDelay (f, fs);
    const double late = std::clamp ((s.build - 0.85) / 0.15, 0.0, 1.0);

    const double lowCut = 180.0 * std::pow (std::min (0.4 * fs, 16000.0) / 180.0, s.build);
    const Complex lowPole = onePole (1.0 - std::exp (-2.0 * pi * lowCut / fs), z1);

    if (s.filter == lowpass)
    {
        const Complex lp = lowPole * lowPole + (1.0 - lowPole * lowPole) * late;
        if (s.driveModel)
            return lp;
        const Complex presence = trapezoidalLowpass (std::tan (pi * std::min (0.1 * fs, 2500.0) / fs), z1);
        return lp * (1.0 + (1.0 - presence) * late * late * (std::sqrt (10.0) - 1.0));
    }

    if (s.filter == highpass)
    {
        const double highCut = std::min (0.4 * fs, 8000.0 * std::pow (0.0025, s.build));
        const double c = 1.0 - std::exp (-2.0 * pi * highCut / fs);
        const Complex stage = (1.0 - z1) / (1.0 - (1.0 - c) * z1);
        return stage * stage + (1.0 - stage * stage) * late;
    }

    const Complex band = lowPole - lowPole * lowPole;
    return 2.0 * band + (1.0 - 2.0 * band) * late;
}

// The driven signal x + (shaped - x) d as a curve of x.
double drivenCurve (const Setting& s, double x)
{
    const auto softClip = [] (double u) {
        u = std::clamp (u, -3.0, 3.0);
        return u * (u * u + 27.0) / (9.0 * u * u + 27.0);
    };
    const double d = s.drive;
    double shaped = 0.0;

    if (s.character == warm)
        shaped = softClip (x * (1.0 + 3.0 * d)) / std::sqrt (1.0 + 3.0 * d);
    else if (s.character == grit)
        shaped = softClip (x * (1.0 + 11.0 * d)) / std::pow (1.0 + 11.0 * d, 0.25);
    else
        shaped = softClip (x * (1.0 + 31.0 * d)) * std::pow (1.0 + 31.0 * d, -0.25);

    return x + (shaped - x) * d;
}

double harmonicOf (const Setting& s, double amplitude, int k)
{
    constexpr int points = 4096;
    Complex sum;
    for (int n = 0; n < points; ++n)
    {
        const double theta = 2.0 * pi * n / points;
        sum += drivenCurve (s, amplitude * std::sin (theta)) * std::polar (1.0, -k * theta);
    }
    return 2.0 * std::abs (sum) / points;
}

// A prepared engine in the earlier revision, playing, with the section on.
std::vector<double> run (const Setting& s, double frequency, double amplitude, std::size_t frames)
{
    auto engine = std::make_unique<pulse::Engine>();
    engine->prepare (s.sampleRate);

    pulse::Parameters p;
    p.soundRevision = false;
    p.driveModel = s.driveModel;
    p.depthPct = 0.0;
    p.buildEnabled = true;
    p.buildPct = 100.0 * s.build;
    p.drivePct = 100.0 * s.drive;
    p.driveLink = false;
    p.driveCharacter = s.character;
    p.filterType = s.filter;

    pulse::Timing timing;
    timing.isPlaying = true;
    timing.positionValid = true;

    std::vector<double> y;
    std::vector<float> block (512);
    for (std::size_t done = 0; done < frames; done += block.size())
    {
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = (float) (amplitude * std::sin (2.0 * pi * frequency * (double) (done + i) / s.sampleRate));
        float* channels[] = { block.data() };
        engine->process (channels, 1, (int) block.size(), p, timing, false);
        timing.ppqPosition += (double) block.size() * timing.bpm / (60.0 * s.sampleRate);
        y.insert (y.end(), block.begin(), block.end());
    }
    return y;
}

// One second to settle, half a second measured.
struct Measured
{
    Measured (const Setting& s, double frequency, double amplitude)
        : fs (s.sampleRate), settle ((std::size_t) fs), span ((std::size_t) (fs / 2.0)), output (run (s, frequency, amplitude, settle + span))
    {
    }

    double at (double f) const { return std::abs (helpers::phasor (output, f, fs, settle, span)); }

    double fs;
    std::size_t settle, span;
    std::vector<double> output;
};

} // namespace

TEST (EarlierBuildResponse, SweepLateFactorAndPresenceFollowTheirFormulas)
{
    // Drive 0, so the driven signal is the input and every probe's gain is
    // the filters' alone.
    struct Case
    {
        const char* name;
        double sampleRate;
        int filter;
        double build;
        bool driveModel;
        std::vector<double> probes;
    };
    const Case cases[] = {
        { "low-pass closed at 180 Hz", 48000.0, lowpass, 0.0, false, { 60.0, 180.0, 500.0, 2000.0 } },
        { "low-pass half-way at 1697 Hz", 48000.0, lowpass, 0.5, false, { 500.0, 1697.0, 5000.0 } },
        { "low-pass just below the late factor", 48000.0, lowpass, 0.84, false, { 2000.0, 7700.0, 15000.0 } },
        { "low-pass sweep end at 0.4 fs (32 kHz)", 32000.0, lowpass, 0.8, false, { 1000.0, 4000.0, 9000.0 } },
        { "late factor 0.5, a quarter of the lift", 48000.0, lowpass, 0.925, false, { 200.0, 2500.0, 8000.0, 16000.0 } },
        { "fully open with the +10 dB lift", 48000.0, lowpass, 1.0, false, { 200.0, 2500.0, 10000.0 } },
        { "presence at 0.1 fs (22.05 kHz)", 22050.0, lowpass, 1.0, false, { 500.0, 2205.0, 6000.0 } },
        { "drive model on: no presence lift", 48000.0, lowpass, 0.925, true, { 200.0, 2500.0, 8000.0 } },
        { "high-pass closed at 8 kHz", 48000.0, highpass, 0.0, false, { 2000.0, 8000.0, 15000.0 } },
        { "high-pass half-way at 400 Hz", 48000.0, highpass, 0.5, false, { 100.0, 400.0, 2000.0 } },
        { "high-pass at 32 kHz", 32000.0, highpass, 0.1, false, { 1000.0, 4900.0, 12000.0 } },
        { "high-pass with late factor 0.5", 48000.0, highpass, 0.925, false, { 30.0, 100.0, 1000.0 } },
        { "peak band at Build 0.3", 48000.0, peak, 0.3, false, { 200.0, 700.0, 3000.0 } },
        { "peak band with late factor 0.5", 48000.0, peak, 0.925, false, { 1000.0, 8000.0, 16000.0 } },
    };

    for (const auto& c : cases)
    {
        Setting s;
        s.sampleRate = c.sampleRate;
        s.filter = c.filter;
        s.build = c.build;
        s.driveModel = c.driveModel;

        for (const double f : c.probes)
        {
            const double expected = std::abs (earlierToneResponse (s, f));
            const double measured = Measured (s, f, 0.25).at (f) / 0.25;
            EXPECT_NEAR (measured / expected, 1.0, 1e-6)
                << c.name << " at " << f << " Hz: " << helpers::decibels (measured) << " dB, expected "
                << helpers::decibels (expected) << " dB";
        }
    }
}

TEST (EarlierBuildResponse, DriveGainsMakeUpAndHarmonics)
{
    // The earlier path has no level compensation: the fundamental's level is
    // the driven curve's first Fourier coefficient (for a quiet input, the
    // slope 1 - d + d * gain * make-up), its odd harmonics the higher ones,
    // each through the filters.
    struct Case
    {
        const char* name;
        int character;
        double drive, amplitude;
    };
    const Case cases[] = {
        { "Warm, quiet", warm, 0.6, 1.0e-4 },
        { "Warm, loud", warm, 0.8, 0.5 },
        { "Grit, quiet", grit, 0.5, 1.0e-4 },
        { "Grit, loud", grit, 0.5, 0.3 },
        { "Heavy, quiet", heavy, 0.4, 1.0e-4 },
        { "Heavy, loud", heavy, 0.4, 0.2 },
        { "Heavy, full drive", heavy, 1.0, 0.2 },
    };
    const double f = 300.0;

    for (const auto& c : cases)
    {
        Setting s;
        s.character = c.character;
        s.drive = c.drive;
        s.filter = lowpass;
        s.build = 0.95;
        const Measured m (s, f, c.amplitude);
        const auto through = [&] (double frequency) { return std::abs (earlierToneResponse (s, frequency)); };

        const double fundamental = harmonicOf (s, c.amplitude, 1);
        EXPECT_NEAR (m.at (f) / (fundamental * through (f)), 1.0, 1e-6) << c.name << ": fundamental";

        for (const int k : { 3, 5 })
        {
            const double expected = harmonicOf (s, c.amplitude, k) * through (k * f);
            if (expected > 1e-4 * c.amplitude)
            {
                EXPECT_NEAR (m.at (k * f) / expected, 1.0, 1e-5) << c.name << ", harmonic " << k;
            }
        }
        EXPECT_LT (m.at (2 * f), 1e-5 * c.amplitude) << c.name << ": an odd curve has no even harmonics";
    }
}

TEST (EarlierBuildResponse, SweepCoefficientGlidesWithA10msTimeConstant)
{
    // After preparation the low-pass coefficient starts from its initial
    // value and glides toward the one for Build 0.8 (6.8 kHz), by 1/(0.01 fs)
    // of the gap per sample. Its cutoff is far faster than the glide, so the
    // gain at 4 kHz over a short window shows the coefficient of that moment.
    const double fs = 48000.0, f = 4000.0;
    Setting s;
    s.build = 0.8;
    const auto y = run (s, f, 0.3, (std::size_t) (0.1 * fs));

    const double target = 1.0 - std::exp (-2.0 * pi * 180.0 * std::pow (16000.0 / 180.0, 0.8) / fs);
    const auto pairGain = [f, fs] (double k) { return std::norm (onePole (k, unitDelay (f, fs))); };
    const auto coefficientAt = [&] (double ms) {
        const std::size_t span = 96;
        const double g = std::abs (helpers::phasor (y, f, fs, (std::size_t) (ms * fs / 1000.0) - span / 2, span)) / 0.3;
        double lo = 0.0, hi = 1.0;
        for (int i = 0; i < 60; ++i)
            (pairGain (0.5 * (lo + hi)) < g ? lo : hi) = 0.5 * (lo + hi);
        return 0.5 * (lo + hi);
    };

    const double gapAt20 = target - coefficientAt (20.0);
    ASSERT_GT (gapAt20, 0.02) << "the coefficient is still gliding at 20 ms";
    for (const double ms : { 30.0, 40.0 })
    {
        const double expected = std::pow (1.0 - 1.0 / (0.01 * fs), (ms - 20.0) * fs / 1000.0);
        EXPECT_NEAR ((target - coefficientAt (ms)) / gapAt20 / expected, 1.0, 0.01) << ms << " ms";
    }
    EXPECT_NEAR (coefficientAt (95.0), target, 0.01 * gapAt20);
}

TEST (EarlierBuildResponse, DriveModelIsHeavyNineDecibelsUp)
{
    // Heavy with the drive model at Build 1: every filter passes the driven
    // signal (late factor 1) and the model leaves out the presence lift, so
    // the output is x + (model (x) * 10^(9/20) - x) * d, the model here one of
    // our own that has seen the same input from the first sample.
    Setting s;
    s.character = heavy;
    s.drive = 0.6;
    s.build = 1.0;
    s.driveModel = true;
    const double f = 700.0, a = 0.4;
    const auto y = run (s, f, a, 9600);

    auto model = std::make_unique<ostrawen::drive::Core>();
    model->prepare (s.sampleRate);
    for (std::size_t n = 0; n < y.size(); ++n)
    {
        const double x = (float) (a * std::sin (2.0 * pi * f * (double) n / s.sampleRate));
        const double heavyValue = model->processSample (x) * decibelsToGain (9.0);
        if (n >= 4800)
        {
            ASSERT_NEAR (y[n], x + (heavyValue - x) * 0.6, 1e-6) << "sample " << n;
        }
    }
}
