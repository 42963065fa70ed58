#pragma once

#include <cstdint>

// The drive model's inner loops. They evaluate a group of up to 16
// consecutive frames of one model at once, one frame per lane: the network's
// output feeds nothing back and every tap of a run of frames is a run of the
// history ring, so each lane can keep its own frame's sums in the exact
// order a frame-by-frame evaluation adds them. Each loop exists as portable
// code and, on x86-64, as AVX2 and AVX-512 versions that compute bit for bit
// the same values; the model uses the widest one the processor has.
namespace ostrawen::drive::kernels
{

constexpr int numTaps = 38;
constexpr int numFeatures = 2 * numTaps;

// Frames evaluated side by side, one per lane.
constexpr int laneFrames = 16;

// Slots of a model's history ring: the longest read at 192 kHz (2048 frames
// back) and the slot it would share, plus a whole group of frames, because a
// group's samples are all stored before any of its taps are read.
constexpr int historySize = 2050 + laneFrames;

// The ring's storage: every slot at its index and again historySize later,
// and the first laneFrames slots a third time, so that each lane of a group
// reads its window backwards from its newest sample without wrapping.
constexpr int ringLength = 2 * historySize + laneFrames;

// Where a model's 38 taps read, set up once per rate. Taps are counted in
// frames back from the newest sample; a tap with a fraction lies that far
// from its whole tap towards the next older sample.
struct TapPlan
{
    std::int32_t delays[numTaps] {}; // whole part
    double fractions[numTaps] {};    // fractional part
    bool wholeTaps = true;           // every fraction is 0
};

void planTaps (TapPlan& plan, const std::int32_t* delays, const double* fractions) noexcept;

// The network's inputs for a group, lanes side by side: row[i][l] is
// feature i of lane l's frame. Features 0 ... 37 are float (raw tap i),
// 38 ... 75 float (asinh (256 raw) / 6) of the same taps (a whole tap's is
// the stored one of its sample). What lanes past the group's frames hold is
// not used.
struct FeatureRows
{
    const float* row[numFeatures];
};

// Features worked out for a group (at rates with fractional taps).
struct Features
{
    alignas (64) float value[numFeatures][laneFrames];
};

FeatureRows rowsOf (const Features& features) noexcept;

// At rates where every tap is whole, each feature of a group is a run of a
// ring: the float ring of the high band (raw) or the companded one. raw[l]
// and companded[l] are lane l's newest entries, older ones at lower
// addresses; the rows point straight into the rings.
FeatureRows wholeTapRows (const float* raw, const float* companded, const TapPlan& plan) noexcept;

// One implementation of the kernels. All of them compute the same bits.
struct Implementation
{
    const char* name;
    bool available; // the processor runs it; if not, its functions must not be called

    // c[i] = float (asinh (256 v[i]) / 6) for i < count, bit for bit what
    // the maths library's asinh gives.
    void (*compand) (const double* v, float* c, int count) noexcept;

    // The features of `frames` (1 ... 16) consecutive frames at a rate with
    // fractional taps; history[l] is lane l's newest high-band sample, older
    // ones at lower addresses. Lanes past the frames hold 0.
    void (*features) (const double* history, const TapPlan& plan, int frames, Features& out) noexcept;

    // Each frame's network output sum o, before the output stage: every
    // layer's sums start at 0 and add their terms in index order in single
    // precision, each passes the activation and is kept as a float.
    void (*network) (const FeatureRows& in, int frames, float* sums) noexcept;

    // part[l] = 0.0632455532 activation (15.962098519751036 o[l]), in double.
    void (*outputStage) (const float* sums, double* parts, int frames) noexcept;

    // y[i] = float (activation (x[i])), the network's activation of a sum.
    void (*activate) (const float* x, float* y, int count) noexcept;

    // For tests, AVX-512 only (else null and 0): the companding's fast
    // approximation before its check, q[i] ~ asinh (256 v[i]) / 6 for
    // 2^-28 <= |256 v[i]| <= 2^26, and how many units in the last place of
    // the double it may be off.
    void (*approximateCompand) (const double* v, double* q, int count) noexcept;
    std::int64_t approximateCompandMargin;
};

const Implementation& portable() noexcept;
const Implementation& avx2() noexcept;
const Implementation& avx512() noexcept;

// The implementation the model uses: the widest one the processor runs, or
// the portable one in a build configured with THRENNOX_PORTABLE_KERNELS.
const Implementation& chosen() noexcept;

} // namespace ostrawen::drive::kernels
