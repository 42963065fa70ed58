// The Build tone stage measured from its output against its formulas: the
// tone sweep with its excitement shelf, the drive stage's small-signal
// response and harmonics, the Heavy gain and the level compensation. Every
// expected value is worked out here from the stage's formulas (frequency
// responses, Fourier series of the shaper curves, the one-pole rules of the
// compensation), never taken from the stage.
#include "dsp/BuildTone.h"
#include "dsp/DriveCore.h"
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

// One resting setting: a single character and a single filter at full weight.
struct Setting
{
    double sampleRate = 48000.0;
    int character = warm;
    double drive = 0.0;
    int filter = lowpass;
    double build = 0.0;
    bool harmonic = false;
};

// The Build amount whose harmonic fundamental (60 * 150^build) is f.
double buildForFundamental (double f) { return std::log (f / 60.0) / std::log (150.0); }

// The tone sweep and the excitement shelf at frequency f: everything after
// the level compensation.
Complex toneResponse (const Setting& s, double f)
{
    const double fs = s.sampleRate;
    const Complex z1 = unitDelay (f, fs);
    const auto tuned = [fs] (double fc) { return std::tan (pi * std::min (fc, 0.4 * fs) / fs); };
    const double t = std::clamp (s.build / 0.78, 0.0, 1.0);
    const double dryBlend = smoothstep ((s.build - 0.55) / 0.23);
    Complex tone;

    if (s.filter == lowpass)
    {
        const Complex lp = stateVariable (tuned (180.0 * std::pow (std::min (0.4 * fs, 18000.0) / 180.0, t)), std::sqrt (2.0), z1).low;
        tone = lp + dryBlend * (1.0 - lp);
    }
    else if (s.filter == highpass)
    {
        const Complex hp = stateVariable (tuned (12000.0 * std::pow (0.005, t)), std::sqrt (2.0), z1).high;
        tone = hp + dryBlend * (1.0 - hp);
    }
    else
    {
        // A +8 dB bell (unity band gain at its centre), or the six-partial series.
        const double mix = s.harmonic ? 1.0 : 0.0;
        const Complex bell = 1.1 * stateVariable (tuned (100.0 * std::pow (90.0, s.build)), 1.1, z1).band;
        const double fundamental = 60.0 * std::pow (150.0, s.build);
        Complex series;
        for (int k = 1; k <= 6; ++k)
        {
            const double partial = k * fundamental;
            const double fade = 1.0 - smoothstep ((partial - 0.32 * fs) / (0.08 * fs));
            series += 0.04 * stateVariable (tuned (partial), 0.04, z1).band * fade * std::pow (k, -1.3);
        }
        tone = 1.0 + (decibelsToGain (8.0) - 1.0) * (1.0 - mix) * bell + 2.8 * mix * series;
    }

    const double excitement = smoothstep ((s.build - 0.75) * 4.0);
    const Complex bass = onePole (1.0 - std::exp (-2.0 * pi * std::min (150.0, 0.4 * fs) / fs), z1);
    const Complex treble = 1.0 - onePole (1.0 - std::exp (-2.0 * pi * std::min (2500.0, 0.4 * fs) / fs), z1);
    const Complex addition = s.filter == lowpass  ? (decibelsToGain (10.0) - 1.0) * treble
                           : s.filter == highpass ? (decibelsToGain (4.0) - 1.0) * treble + (decibelsToGain (6.0) - 1.0) * bass
                                                  : (decibelsToGain (4.0) - 1.0) * treble;
    return tone * (1.0 + excitement * addition);
}

// The Warm curve (a biased soft clip with w(0) = 0) and the Grit cubic clip.
double warmCurve (double v) { return (v + 0.25) / std::sqrt ((v + 0.25) * (v + 0.25) + 1.0) - 0.25 / std::sqrt (1.0625); }
double gritCurve (double v) { return std::abs (v) < 1.0 ? v - v * v * v / 3.0 : std::copysign (2.0 / 3.0, v); }

Complex warmDcBlocker (double f, double fs)
{
    const Complex z1 = unitDelay (f, fs);
    return (1.0 - z1) / (1.0 - std::exp (-2.0 * pi * 12.0 / fs) * z1);
}

// The Grit tilt ahead of its shaper: x + 0.5 drive (x - low-pass at 1600 Hz).
Complex gritEmphasis (double drive, double f, double fs)
{
    return 1.0 + 0.5 * drive * (1.0 - onePole (1.0 - std::exp (-2.0 * pi * 1600.0 / fs), unitDelay (f, fs)));
}

// The drive stage for small signals, before the level compensation: each
// shaper's slope at 0 after its gain, the antiderivative averaging over one
// sample, the Warm DC blocker or the Grit tilt, mixed with the input by drive.
Complex driveResponse (const Setting& s, double f)
{
    const double fs = s.sampleRate;
    const double d = s.drive;
    const Complex average = 0.5 * (1.0 + unitDelay (f, fs));
    Complex shaped = 1.0;

    if (s.character == warm)
        shaped = (1.0 + 28.0 * d) * std::pow (1.0625, -1.5) * average * warmDcBlocker (f, fs);
    else if (s.character == grit)
        shaped = (1.0 + 40.0 * d) * gritEmphasis (d, f, fs) * average;

    return 1.0 - d + d * shaped;
}

// Fourier coefficient k of curve (amplitude * sin theta).
template <typename Curve>
double harmonicOf (Curve curve, double amplitude, int k)
{
    constexpr int points = 4096;
    Complex sum;
    for (int n = 0; n < points; ++n)
    {
        const double theta = 2.0 * pi * n / points;
        sum += curve (amplitude * std::sin (theta)) * std::polar (1.0, -k * theta);
    }
    return 2.0 * std::abs (sum) / points;
}

struct Tone
{
    double frequency, amplitude;
};

std::vector<double> tones (const std::vector<Tone>& parts, double offset, double fs, std::size_t frames)
{
    std::vector<double> x (frames, offset);
    for (const auto& p : parts)
        for (std::size_t n = 0; n < frames; ++n)
            x[n] += p.amplitude * std::sin (2.0 * pi * p.frequency * static_cast<double> (n) / fs);
    return x;
}

// A freshly prepared stage (on the heap: it is large) run mono at the setting.
std::vector<double> run (const Setting& s, const std::vector<double>& x)
{
    auto stage = std::make_unique<pulse::BuildTone>();
    stage->prepare (s.sampleRate);
    double character[3] {}, filter[3] {};
    character[s.character] = 1.0;
    filter[s.filter] = 1.0;

    std::vector<double> y (x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
        stage->process (&x[n], &y[n], 1, s.build, s.drive, character, filter, s.harmonic);
    return y;
}

// One second to settle (the narrowest resonance and the compensation),
// half a second measured.
struct Measured
{
    explicit Measured (const Setting& s, const std::vector<Tone>& parts, double offset = 0.0)
        : fs (s.sampleRate), settle ((std::size_t) fs), span ((std::size_t) (fs / 2.0)), output (run (s, tones (parts, offset, fs, settle + span)))
    {
    }

    double at (double f) const { return std::abs (helpers::phasor (output, f, fs, settle, span)); }

    double fs;
    std::size_t settle, span;
    std::vector<double> output;
};

} // namespace

TEST (BuildToneResponse, ToneSweepAndShelfFollowTheirFormulas)
{
    // Drive 0: the drive stage passes the input and the compensation stays
    // at 1, so each probe's gain is the tone path's.
    struct Case
    {
        const char* name;
        double sampleRate;
        int filter;
        double build;
        bool harmonic;
        std::vector<double> probes;
    };
    const double series400 = buildForFundamental (400.0);
    const double series2900 = buildForFundamental (2900.0);
    const double series2500 = buildForFundamental (2500.0);
    const Case cases[] = {
        { "low-pass closed at 180 Hz", 48000.0, lowpass, 0.0, false, { 60.0, 180.0, 360.0, 2000.0 } },
        { "low-pass half-way at 1800 Hz", 48000.0, lowpass, 0.39, false, { 600.0, 1800.0, 3600.0, 9000.0 } },
        { "low-pass with the dry blend", 48000.0, lowpass, 0.66, false, { 1000.0, 8000.0, 15000.0, 20000.0 } },
        { "low-pass open, half the shelf", 48000.0, lowpass, 0.875, false, { 100.0, 1000.0, 2500.0, 8000.0, 16000.0 } },
        { "low-pass open, full +10 dB shelf", 48000.0, lowpass, 1.0, false, { 100.0, 1000.0, 2500.0, 8000.0, 16000.0 } },
        { "low-pass sweep end at 44.1 kHz", 44100.0, lowpass, 0.7, false, { 4000.0, 12000.0, 17640.0 } },
        { "low-pass ceiling at 0.4 fs (32 kHz)", 32000.0, lowpass, 0.5, false, { 1000.0, 3000.0, 9000.0 } },
        { "high-pass closed at 12 kHz", 48000.0, highpass, 0.0, false, { 3000.0, 6000.0, 12000.0, 18000.0 } },
        { "high-pass half-way at 848.5 Hz", 48000.0, highpass, 0.39, false, { 200.0, 848.5, 3000.0 } },
        { "high-pass at 96 kHz", 96000.0, highpass, 0.2, false, { 1000.0, 3000.0, 4315.0, 10000.0 } },
        { "high-pass open, bass and treble shelf", 48000.0, highpass, 1.0, false, { 40.0, 150.0, 700.0, 2500.0, 10000.0 } },
        { "peak bell at 578.3 Hz", 48000.0, peak, 0.39, false, { 200.0, 578.3, 1500.0 } },
        { "peak bell at 9 kHz with the shelf", 48000.0, peak, 1.0, false, { 3000.0, 9000.0, 14000.0 } },
        { "harmonic series on 400 Hz", 48000.0, peak, series400, true, { 400.0, 600.0, 800.0, 1200.0, 1600.0, 2000.0, 2400.0, 2600.0 } },
        { "harmonic partials fading near 0.4 fs", 48000.0, peak, series2900, true, { 2900.0, 14500.0, 17400.0 } },
        { "harmonic partials fading at 44.1 kHz", 44100.0, peak, series2500, true, { 2500.0, 12500.0, 15000.0 } },
    };

    for (const auto& c : cases)
    {
        Setting s;
        s.sampleRate = c.sampleRate;
        s.filter = c.filter;
        s.build = c.build;
        s.harmonic = c.harmonic;

        for (const double f : c.probes)
        {
            const double expected = std::abs (toneResponse (s, f));
            const double measured = Measured (s, { { f, 0.25 } }).at (f) / 0.25;
            EXPECT_NEAR (measured / expected, 1.0, 1e-6)
                << c.name << " at " << f << " Hz: " << helpers::decibels (measured) << " dB, expected "
                << helpers::decibels (expected) << " dB";
        }
    }
}

TEST (BuildToneResponse, DriveStageSmallSignalResponse)
{
    // A quiet reference tone and a quieter probe, so every shaper works on
    // its slope at 0. The probe's level against the reference's shows the
    // drive stage's shape (the compensation is one gain for both); the
    // reference's own level shows the compensation: the driven power brought
    // back to the input's.
    struct Case
    {
        const char* name;
        double sampleRate;
        int character;
        double drive, probe, reference;
    };
    const Case cases[] = {
        { "Warm, full drive: the 12 Hz DC blocker", 48000.0, warm, 1.0, 12.0, 1000.0 },
        { "Warm, full drive, 30 Hz", 48000.0, warm, 1.0, 30.0, 1000.0 },
        { "Warm, drive 0.3: shaped against dry", 48000.0, warm, 0.3, 12.0, 1000.0 },
        { "Warm at 96 kHz", 96000.0, warm, 0.6, 15.0, 1000.0 },
        { "Grit, full drive: the 1600 Hz tilt", 48000.0, grit, 1.0, 6000.0, 200.0 },
        { "Grit, full drive, 1600 Hz", 48000.0, grit, 1.0, 1600.0, 200.0 },
        { "Grit, drive 0.5", 48000.0, grit, 0.5, 8000.0, 200.0 },
        { "Grit, drive 0.1: mostly dry", 48000.0, grit, 0.1, 12000.0, 300.0 },
        { "Grit at 44.1 kHz", 44100.0, grit, 0.8, 5000.0, 300.0 },
    };

    for (const auto& c : cases)
    {
        Setting s;
        s.sampleRate = c.sampleRate;
        s.character = c.character;
        s.drive = c.drive;
        s.filter = lowpass;
        s.build = 0.75;
        const double ar = 1.0e-4, ap = 1.0e-5;

        const Measured m (s, { { c.reference, ar }, { c.probe, ap } });
        const double hr = std::abs (driveResponse (s, c.reference)), hp = std::abs (driveResponse (s, c.probe));
        const double tr = std::abs (toneResponse (s, c.reference)), tp = std::abs (toneResponse (s, c.probe));

        const double shape = (m.at (c.probe) / ap) / (m.at (c.reference) / ar);
        EXPECT_NEAR (shape / (hp * tp / (hr * tr)), 1.0, 5e-4) << c.name;

        const double compensation = std::sqrt ((ar * ar + ap * ap) / (hr * hr * ar * ar + hp * hp * ap * ap));
        EXPECT_NEAR ((m.at (c.reference) / ar) / (hr * compensation * tr), 1.0, 5e-4) << c.name;
    }
}

TEST (BuildToneResponse, DriveHarmonicsFollowTheShaperCurves)
{
    // Full drive, so the output is the shaped signal alone: its harmonics
    // against its fundamental are the curve's Fourier series at the level
    // the drive gain gives, through the DC blocker (Warm) and the tone path.
    struct Case
    {
        const char* name;
        double sampleRate;
        int character;
        double amplitude, frequency;
    };
    const Case cases[] = {
        { "Warm, gentle", 48000.0, warm, 0.01, 150.0 },
        { "Warm, saturating", 48000.0, warm, 0.05, 150.0 },
        { "Warm at 96 kHz", 96000.0, warm, 0.03, 200.0 },
        { "Grit inside the clip", 48000.0, grit, 0.012, 150.0 },
        { "Grit clipping", 48000.0, grit, 0.04, 150.0 },
        { "Grit at 44.1 kHz", 44100.0, grit, 0.02, 210.0 },
    };

    for (const auto& c : cases)
    {
        Setting s;
        s.sampleRate = c.sampleRate;
        s.character = c.character;
        s.drive = 1.0;
        s.filter = lowpass;
        s.build = 0.75;
        const double fs = c.sampleRate;
        const Measured m (s, { { c.frequency, c.amplitude } });

        // The level at the shaper and the linear parts after it.
        const double level = c.character == warm ? 29.0 * c.amplitude
                                                 : 41.0 * std::abs (gritEmphasis (1.0, c.frequency, fs)) * c.amplitude;
        const auto after = [&] (double f) {
            return std::abs (toneResponse (s, f)) * (c.character == warm ? std::abs (warmDcBlocker (f, fs)) : 1.0);
        };
        const auto coefficient = [&] (int k) {
            return c.character == warm ? harmonicOf (warmCurve, level, k) : harmonicOf (gritCurve, level, k);
        };

        for (const int k : { 2, 3, 5 })
        {
            const double expected = coefficient (k) * after (k * c.frequency) / (coefficient (1) * after (c.frequency));
            const double measured = m.at (k * c.frequency) / m.at (c.frequency);
            if (c.character == grit && k == 2)
            {
                EXPECT_LT (measured, 1e-9) << c.name << ": a symmetric curve has no even harmonics";
            }
            else if (expected > 3e-4)
            {
                EXPECT_NEAR (measured / expected, 1.0, 4e-3) << c.name << ", harmonic " << k << ": "
                                                             << helpers::decibels (measured) << " dB, expected "
                                                             << helpers::decibels (expected) << " dB";
            }
        }
    }
}

TEST (BuildToneResponse, HeavyIsTheDriveModelNineDecibelsUp)
{
    // Half drive mixes the input with the Heavy value; the stage's output
    // is that mix, level-compensated, through the tone path. The mix is made
    // here from a drive model of its own that sees the same input.
    Setting s;
    s.character = heavy;
    s.drive = 0.5;
    s.filter = lowpass;
    s.build = 0.9;
    const std::vector<Tone> parts = { { 400.0, 0.3 }, { 1300.0, 0.2 } };
    const Measured m (s, parts);
    const auto x = tones (parts, 0.0, m.fs, m.output.size());

    auto model = std::make_unique<ostrawen::drive::Core>();
    model->prepare (m.fs);
    std::vector<double> mixed (x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
        mixed[n] = 0.5 * x[n] + 0.5 * decibelsToGain (9.0) * model->processSample (x[n]);

    double inputPower = 0.0, mixedPower = 0.0;
    for (std::size_t n = m.settle; n < x.size(); ++n)
    {
        inputPower += x[n] * x[n];
        mixedPower += mixed[n] * mixed[n];
    }
    const double compensation = std::sqrt (inputPower / mixedPower);

    for (const double f : { 400.0, 1300.0, 1200.0, 2000.0 })
    {
        const double expected = compensation * std::abs (helpers::phasor (mixed, f, m.fs, m.settle, m.span))
                              * std::abs (toneResponse (s, f));
        EXPECT_NEAR (m.at (f) / expected, 1.0, 4e-3) << f << " Hz";
    }
}

TEST (BuildToneResponse, CompensationStopsAtTwiceTheLevel)
{
    // Warm at full drive blocks DC: with a DC offset and a faint tone the
    // driven power is far below the input's, so the compensation asks for
    // more than 2 and gets 2. The tone rides on the offset's operating point.
    Setting s;
    s.character = warm;
    s.drive = 1.0;
    s.filter = lowpass;
    s.build = 0.75;
    const double offset = 1.0e-3, a = 1.0e-5, f = 1000.0;
    const Measured m (s, { { f, a } }, offset);

    const double u0 = 29.0 * offset;
    const double slope = std::pow ((u0 + 0.25) * (u0 + 0.25) + 1.0, -1.5);
    const double driven = 29.0 * slope * std::abs (0.5 * (1.0 + unitDelay (f, m.fs))) * std::abs (warmDcBlocker (f, m.fs));
    ASSERT_GT (offset / (driven * a / std::sqrt (2.0)), 4.0) << "the case must ask for well over 2";
    EXPECT_NEAR (m.at (f) / (2.0 * driven * a * std::abs (toneResponse (s, f))), 1.0, 1e-6);
}

TEST (BuildToneResponse, CompensationFollowsThePowersIn40msAndTheGainIn8ms)
{
    // Grit at full drive clips any DC above 1/41 to exactly 2/3, so the
    // driven power stays put while the input's steps from 0.1^2 to 0.5^2.
    // The powers follow with a 40 ms one-pole, the gain follows their ratio
    // with an 8 ms one-pole. The tone path (low-pass at Build 0.75, no shelf)
    // passes DC and these slow changes.
    for (const double fs : { 48000.0, 96000.0 })
    {
        Setting s;
        s.sampleRate = fs;
        s.character = grit;
        s.drive = 1.0;
        s.filter = lowpass;
        s.build = 0.75;
        const std::size_t step = (std::size_t) (0.5 * fs);
        std::vector<double> x (step + (std::size_t) (0.3 * fs), 0.5);
        std::fill (x.begin(), x.begin() + (long) step, 0.1);
        const auto y = run (s, x);

        const double powerCoeff = 1.0 - std::exp (-1.0 / (0.04 * fs));
        const double gainCoeff = 1.0 - std::exp (-1.0 / (0.008 * fs));
        const double drivenPower = 4.0 / 9.0;
        double inputPower = 0.01;
        double gain = std::sqrt (inputPower / drivenPower);

        for (std::size_t n = step; n < x.size(); ++n)
        {
            inputPower += (0.25 - inputPower) * powerCoeff;
            gain += (std::sqrt (inputPower / drivenPower) - gain) * gainCoeff;
            const double ms = (double) (n - step) * 1000.0 / fs;
            for (const double probe : { 2.0, 8.0, 20.0, 40.0, 100.0, 250.0 })
                if (std::abs (ms - probe) < 0.5e3 / fs)
                {
                    EXPECT_NEAR (y[n] / (gain * 2.0 / 3.0), 1.0, 2e-4) << fs << " Hz, " << probe << " ms after the step";
                }
        }
    }
}
