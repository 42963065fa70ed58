#pragma once

#include <cstdint>

// The drive model's inner loops. Each exists as portable code and, on x86-64,
// as AVX2 and AVX-512 versions that compute bit for bit the same values; the
// plain functions below use the widest one the processor has.
namespace ostrawen::drive::kernels
{

constexpr int numTaps = 38;
constexpr int numFeatures = 2 * numTaps;

// Length of a model's history ring: the longest tap at 192 kHz (2048 frames)
// plus its interpolation neighbour. The ring is stored twice in a row, so
// every tap window reads contiguous memory.
constexpr int historySize = 2050;

// Where a model's 38 taps read, set up once per rate. Taps are counted in
// frames back from the newest sample; a tap with a fraction lies that far
// from its whole tap towards the next older sample.
struct TapPlan
{
    std::int32_t delays[40] {};     // whole part; the last two are padding (0)
    double fractions[40] {};        // fractional part; padding 0
    bool wholeTaps = true;          // every fraction is 0
    bool consecutive = true;        // taps 0 ... 31 are the newest 32 samples (48 kHz)

    // Vector gathering of interpolated taps, in five groups of eight. A
    // windowed group reads 16 consecutive samples whose oldest lies
    // windowStart frames back; newer/older give each tap's two samples as
    // indices into that window (oldest first). Other groups load each tap's
    // pair of samples on its own. newestTaps marks the taps of a group whose
    // newer sample is the frame's newest.
    bool windowed[5] {};
    std::int32_t windowStart[5] {};
    std::int64_t newerIndex[5][8] {};
    std::int64_t olderIndex[5][8] {};
    std::uint8_t newestTaps[5] {};
};

// Fills the plan from the whole parts and fractions of the 38 taps.
void planTaps (TapPlan& plan, const std::int32_t* delays, const double* fractions) noexcept;

// One model's rings as a frame's taps read them, before the frame's newest
// high-band sample is stored: it comes in a register instead, so that no
// read waits for that store. history and companded point where the newest
// sample and its companded float will go in the doubled rings; older
// samples lie at lower addresses.
struct TapSource
{
    const double* history;
    const float* companded;     // used only at rates where every tap is whole
    double newest;
    float newestCompanded;      // likewise
};

// One model's 76 network inputs: feature i is float (raw tap i), feature
// 38 + i its companding float, asinh (256 raw) / 6 (a whole tap's is the
// stored one of its sample).
void features (const TapSource& source, const TapPlan& plan, float* features) noexcept;

// Two models at the same rate at once: paired[2 i + m] = feature i of model m.
void pairedFeatures (const TapSource& source0, const TapSource& source1, const TapPlan& plan, float* paired) noexcept;

// paired[2 i + m] = feature i of model m, and back.
void interleave (const float* features0, const float* features1, float* paired) noexcept;
void deinterleave (const float* paired, float* features0, float* features1) noexcept;

// The parts the portable and AVX2 implementations share, writing every
// stride-th float: whole taps read both rings, interpolated taps write their
// raw floats and leave the companding inputs (the interpolated value, or a
// whole tap's stored sample) in compandInputs.
void wholeFeatures (const TapSource& source, const TapPlan& plan, float* out, int stride) noexcept;
void interpolatedRaw (const TapSource& source, const TapPlan& plan, float* out, int stride, double* compandInputs) noexcept;

// c0, c1 = the companded floats of two high-band samples (for the rings).
void compandPair (double v0, double v1, float& c0, float& c1) noexcept;

// The network for one model: 76 features in, the output sum o out.
float network (const float* features) noexcept;

// The same for two models on paired features; their sums are interleaved,
// which keeps the processor busy while each long in-order sum waits for
// its last term.
void networkPaired (const float* paired, float& o0, float& o1) noexcept;

// feature[i] = float (asinh (256 raw[i]) / 6) for i < count (count <= 38),
// bit for bit what the maths library's asinh gives, only faster.
void compand (const double* raw, float* feature, int count) noexcept;

// The implementations, each with the same set; the tests hold them to each other.
namespace portable
{
    void features (const TapSource& source, const TapPlan& plan, float* features) noexcept;
    void pairedFeatures (const TapSource& source0, const TapSource& source1, const TapPlan& plan, float* paired) noexcept;
    void compandPair (double v0, double v1, float& c0, float& c1) noexcept;
    float network (const float* features) noexcept;
    void networkPaired (const float* paired, float& o0, float& o1) noexcept;
    void compand (const double* raw, float* feature, int count) noexcept;

    // y[i] = float (activation (x[i])), the network's activation of a sum.
    void activate (const float* x, float* y, int count) noexcept;
}

namespace avx2
{
    // False when the processor (or the build) has no AVX2; the functions
    // below must then not be called.
    bool available() noexcept;

    void features (const TapSource& source, const TapPlan& plan, float* features) noexcept;
    void pairedFeatures (const TapSource& source0, const TapSource& source1, const TapPlan& plan, float* paired) noexcept;
    void compandPair (double v0, double v1, float& c0, float& c1) noexcept;
    float network (const float* features) noexcept;
    void networkPaired (const float* paired, float& o0, float& o1) noexcept;
    void compand (const double* raw, float* feature, int count) noexcept;

    // y[i] = float (activation (x[i])), the network's activation of a sum.
    void activate (const float* x, float* y, int count) noexcept;
}

namespace avx512
{
    // False without AVX-512 (F, VL, DQ, BW) and FMA in the processor or the build.
    bool available() noexcept;

    void features (const TapSource& source, const TapPlan& plan, float* features) noexcept;
    void pairedFeatures (const TapSource& source0, const TapSource& source1, const TapPlan& plan, float* paired) noexcept;
    void compandPair (double v0, double v1, float& c0, float& c1) noexcept;
    float network (const float* features) noexcept;
    void networkPaired (const float* paired, float& o0, float& o1) noexcept;
    void compand (const double* raw, float* feature, int count) noexcept;

    // y[i] = float (activation (x[i])), the network's activation of a sum.
    void activate (const float* x, float* y, int count) noexcept;

    // For tests: the companding's approximation before its check, q[i] ~
    // asinh (256 v[i]) / 6 for 2^-28 <= |256 v[i]| <= 2^26, and how many
    // units in the last place it may be off.
    void approximateCompand (const double* v, double* q, int count) noexcept;
    std::int64_t approximateCompandMargin() noexcept;
}

} // namespace ostrawen::drive::kernels
