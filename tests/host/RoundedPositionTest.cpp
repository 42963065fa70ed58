// Thrennox.vst3 under a host that reports positions the way DAWs that count
// in ticks do: each block's start rounded to 1/1920 or 1/960 of a quarter
// note. Long cycles must still close in every cycle, a snapped rate change
// must wait for its grid point, a loop must still restart the cycle, and the
// output may differ from the exact-position render only by edges moved
// within the rounding.
#include "helpers/HostedBundle.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace
{

constexpr double fs = HostedBundle::sampleRate;

// What the host plays. ticks 0 reports exact positions.
struct Song
{
    double bpm = 120.0;
    int numerator = 4, denominator = 4;
    int ticks = 1920;
    std::optional<std::pair<double, double>> loop; // beats, as a DAW loop: back to first at second

    double beatsPerSample() const { return bpm / (60.0 * fs); }
    double beatsPerBar() const { return 4.0 * numerator / denominator; }
};

// The output for a constant input of 0.5 and the exact host position of
// every sample; a loop jump lands on the samples in `jumps`.
struct Played
{
    std::vector<float> left, right;
    std::vector<double> position;
    std::vector<size_t> jumps;
};

// One stretch of the pulse the rules give: from sample `from` on, cycles of
// `cycle` beats counted from `origin`, each open for its first `window` beats.
struct Stretch
{
    size_t from;
    double origin, cycle, window;
};

// The window at Length 65 %: capped at one bar for cycles longer than a bar.
double windowOf (double cycle, double bar)
{
    return cycle > bar ? std::min (0.65, bar / cycle) * cycle : 0.65 * cycle;
}

struct RoundedPositions : HostedBundle
{
    // Plays `seconds` of the song block by block as a DAW does: the block is
    // cut at the loop end and the next one starts at the loop start.
    // `beforeBlock` sees the exact position of each block's first sample.
    Played play (const Song& song, double seconds, const std::function<void (double)>& beforeBlock = {})
    {
        playHead.bpm = song.bpm;
        playHead.timeSignature = juce::AudioPlayHead::TimeSignature { song.numerator, song.denominator };
        playHead.ticksPerQuarter = song.ticks;
        playHead.playing = true;

        const double step = song.beatsPerSample();
        const auto total = (size_t) std::llround (seconds * fs);
        double segmentStart = 0.0;
        long segment = 0;
        Played played;
        juce::MidiBuffer midi;

        while (played.position.size() < total)
        {
            int n = (int) std::min<size_t> (blockSize, total - played.position.size());
            long loopEnd = -1;

            if (song.loop && segmentStart < song.loop->second)
            {
                loopEnd = (long) std::ceil ((song.loop->second - segmentStart) / step - 1.0e-9);
                n = (int) std::min<long> (n, loopEnd - segment);
            }

            const double exact = segmentStart + segment * step;
            if (beforeBlock)
                beforeBlock (exact);
            playHead.ppqPosition = exact;

            juce::AudioBuffer<float> buffer (2, n);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, n);
            plugin->processBlock (buffer, midi);

            for (int i = 0; i < n; ++i)
            {
                played.left.push_back (buffer.getSample (0, i));
                played.right.push_back (buffer.getSample (1, i));
                played.position.push_back (exact + i * step);
            }

            segment += n;
            if (segment == loopEnd)
            {
                segmentStart = song.loop->first;
                segment = 0;
                played.jumps.push_back (played.position.size());
            }
        }

        return played;
    }
};

// Checks every sample that lies clearly inside the held part of a window
// (gain 1, output 0.5) or clearly inside a gap (gain 0, output 0): away from
// the edges by the rounding, the 1 ms gain slew and two samples. Returns the
// number of cycles whose gap was checked, or -1 after the first wrong sample.
int expectPulse (const Played& played, const std::vector<Stretch>& plan, const Song& song, const std::string& name)
{
    const double beatsPerMs = song.bpm / 60000.0;
    const double attack = 5.0 * beatsPerMs, release = 40.0 * beatsPerMs;
    const double margin = 0.5 / song.ticks + (1.0 + 2000.0 / fs) * beatsPerMs;
    std::set<std::pair<size_t, long>> closedCycles, openCycles;
    size_t s = 0;

    for (size_t i = 0; i < played.left.size(); ++i)
    {
        while (s + 1 < plan.size() && plan[s + 1].from <= i)
            ++s;

        const auto& stretch = plan[s];
        const double relative = played.position[i] - stretch.origin;
        const long k = (long) std::floor (relative / stretch.cycle);
        const double t = relative - k * stretch.cycle;
        const bool open = t > attack + margin && t < stretch.window - release - margin;
        const bool shut = t > stretch.window + margin && t < stretch.cycle - margin;

        for (const float out : { played.left[i], played.right[i] })
        {
            if ((open && std::abs (out - 0.5f) > 1e-6f) || (shut && out != 0.0f))
            {
                ADD_FAILURE() << name << ": sample " << i << " at beat " << played.position[i] << " is " << out
                              << ", expected " << (open ? 0.5 : 0.0) << " (" << t << " beats into a cycle of "
                              << stretch.cycle << " from " << stretch.origin + k * stretch.cycle << ")";
                return -1;
            }
        }

        if (shut)
            closedCycles.insert ({ s, k });
        if (open)
            openCycles.insert ({ s, k });
    }

    EXPECT_GE (openCycles.size(), closedCycles.size()) << name << ": windows checked as well as gaps";
    return (int) closedCycles.size();
}

struct LongCycleCase
{
    const char* name;
    const char* rate;
    double bpm;
    int numerator, denominator, ticks;
    std::optional<std::pair<double, double>> loop;
    double seconds;
    int closedCycles; // at least
};

TEST_F (RoundedPositions, LongCyclesCloseInEveryCycleAndLoopsRestartThem)
{
    // clang-format off
    const LongCycleCase cases[] = {
        { "2 bars, 120 BPM, 4/4, 1/1920",          "2 bars", 120.0,  4, 4, 1920, {},                      17.0, 4 },
        { "2 bars, 97 BPM, 7/8, 1/1920",           "2 bars", 97.0,   7, 8, 1920, {},                      18.0, 4 },
        { "2 bars, 133.33 BPM, 4/4, 1/960",        "2 bars", 133.33, 4, 4, 960,  {},                      15.0, 4 },
        { "4 bars, 120 BPM, 4/4, 1/960",           "4 bars", 120.0,  4, 4, 960,  {},                      25.0, 3 },
        { "4 bars, 97 BPM, 7/8, 1/960",            "4 bars", 97.0,   7, 8, 960,  {},                      27.0, 3 },
        { "4 bars, 133.33 BPM, 7/8, 1/1920",       "4 bars", 133.33, 7, 8, 1920, {},                      20.0, 3 },
        { "2 bars, 120 BPM, 4/4, 1/1920, loop 2:13", "2 bars", 120.0, 4, 4, 1920, std::make_pair (2.0, 13.0), 20.0, 5 },
        { "2 bars, 97 BPM, 7/8, 1/960, loop 1.5:10", "2 bars", 97.0,  7, 8, 960,  std::make_pair (1.5, 10.0), 20.0, 4 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SetUp();
        setText ("Rate", c.rate);
        prepare();

        Song song;
        song.bpm = c.bpm;
        song.numerator = c.numerator;
        song.denominator = c.denominator;
        song.ticks = c.ticks;
        song.loop = c.loop;
        const auto played = play (song, c.seconds);

        // A cycle longer than a bar starts where playback starts, and again
        // at every loop jump.
        const double bar = song.beatsPerBar();
        const double cycle = (std::string (c.rate) == "2 bars" ? 2.0 : 4.0) * bar;
        std::vector<Stretch> plan { { 0, 0.0, cycle, windowOf (cycle, bar) } };
        for (const auto jump : played.jumps)
            plan.push_back ({ jump, c.loop->first, cycle, windowOf (cycle, bar) });
        if (c.loop)
        {
            EXPECT_GE (played.jumps.size(), 2u) << c.name;
        }

        EXPECT_GE (expectPulse (played, plan, song, c.name), c.closedCycles) << c.name;
        TearDown();
    }
}

TEST_F (RoundedPositions, SnappedRateChangeWaitsForItsGridPoint)
{
    // "1/4" changed to "1 bar" with Rate snap on while the position is 5.3:
    // the beat cycle goes on until the next multiple of a bar, where the bar
    // cycle starts.
    struct Case
    {
        const char* name;
        double bpm;
        int numerator, denominator, ticks;
    };
    const Case cases[] = {
        { "120 BPM, 4/4, 1/1920", 120.0, 4, 4, 1920 },
        { "97 BPM, 7/8, 1/960", 97.0, 7, 8, 960 },
        { "133.33 BPM, 4/4, 1/960", 133.33, 4, 4, 960 },
    };

    for (const auto& c : cases)
    {
        SetUp();
        setText ("Rate", "1/4");
        setText ("Rate snap", "On");
        prepare();

        Song song;
        song.bpm = c.bpm;
        song.numerator = c.numerator;
        song.denominator = c.denominator;
        song.ticks = c.ticks;
        bool changed = false;
        const auto played = play (song, 13.0 * 60.0 / c.bpm, [&] (double beat) {
            if (! changed && beat >= 5.3)
                setText ("Rate", "1 bar");
            changed = changed || beat >= 5.3;
        });

        const double bar = song.beatsPerBar();
        const double snapPoint = std::ceil (5.3 / bar) * bar;
        const auto at = (size_t) (std::lower_bound (played.position.begin(), played.position.end(), snapPoint)
                                  - played.position.begin());
        const std::vector<Stretch> plan { { 0, 0.0, 1.0, windowOf (1.0, bar) },
                                          { at, snapPoint, bar, windowOf (bar, bar) } };

        EXPECT_GE (expectPulse (played, plan, song, c.name), 7) << c.name;
        TearDown();
    }
}

struct ShiftCase
{
    const char* name;
    const char* rate;
    const char* timing;
    double bpm;
    int numerator, denominator, ticks;
};

TEST_F (RoundedPositions, OutputDiffersFromExactPositionsOnlyByEdgesMovedWithinTheRounding)
{
    // clang-format off
    const ShiftCase cases[] = {
        { "1/16 at 133.33 BPM, 1/1920",         "1/16",   "Straight", 133.33, 4, 4, 1920 },
        { "1/8 dotted at 97 BPM in 7/8, 1/960", "1/8",    "Dotted",   97.0,   7, 8, 960 },
        { "1/32 triplet at 120 BPM, 1/960",     "1/32",   "Triplet",  120.0,  4, 4, 960 },
        { "1 bar at 133.33 BPM, 1/960",         "1 bar",  "Straight", 133.33, 4, 4, 960 },
        { "2 bars at 97 BPM in 7/8, 1/1920",    "2 bars", "Straight", 97.0,   7, 8, 1920 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        Song song;
        song.bpm = c.bpm;
        song.numerator = c.numerator;
        song.denominator = c.denominator;

        std::vector<float> outputs[2];
        for (const int ticks : { 0, c.ticks })
        {
            SetUp();
            setText ("Rate", c.rate);
            setText ("Timing", c.timing);
            prepare();
            song.ticks = ticks;
            outputs[ticks == 0 ? 0 : 1] = play (song, 9.0).left;
            TearDown();
        }

        const auto& exact = outputs[0];
        const auto& rounded = outputs[1];
        ASSERT_EQ (exact.size(), rounded.size());
        EXPECT_NE (exact, rounded) << c.name << ": the rounding must show somewhere";

        // Half a tick of position either way, plus the few samples the gain
        // slew needs to follow a start that moved by a whole tick.
        // Both ends are left out, where the exact render is cut off.
        const auto reach = (long) std::ceil (0.5 / c.ticks / song.beatsPerSample()) + 8;
        for (long i = reach; i + reach < (long) rounded.size(); ++i)
        {
            const auto from = exact.begin() + (i - reach);
            const auto to = exact.begin() + (i + reach + 1);
            const auto [low, high] = std::minmax_element (from, to);
            ASSERT_TRUE (rounded[(size_t) i] >= *low - 1e-6f && rounded[(size_t) i] <= *high + 1e-6f)
                << c.name << ": sample " << i << " is " << rounded[(size_t) i] << ", the exact render stays within "
                << *low << " to " << *high << " over " << reach << " samples either way";
        }
    }
}

} // namespace
