#pragma once

// The drive model's inner loops. Each exists as portable code and, on x86-64,
// as an AVX2 version that computes bit for bit the same values; the plain
// functions below use the AVX2 one when the processor has it.
namespace ostrawen::drive::kernels
{

// The network for one model: 76 features in, the output sum o out.
float network (const float* features) noexcept;

// The same for two models at once; their sums are interleaved, which keeps
// the processor busy while each long in-order sum waits for its last term.
void networkPair (const float* features0, const float* features1, float& o0, float& o1) noexcept;

// feature[i] = float (asinh (256 raw[i]) / 6) for i < count (count <= 38),
// bit for bit what the maths library's asinh gives, only faster.
void compand (const double* raw, float* feature, int count) noexcept;

namespace portable
{
    float network (const float* features) noexcept;
    void networkPair (const float* features0, const float* features1, float& o0, float& o1) noexcept;
    void compand (const double* raw, float* feature, int count) noexcept;
}

namespace avx2
{
    // False when the processor (or the build) has no AVX2; the functions
    // below must then not be called.
    bool available() noexcept;

    float network (const float* features) noexcept;
    void networkPair (const float* features0, const float* features1, float& o0, float& o1) noexcept;
    void compand (const double* raw, float* feature, int count) noexcept;
}

} // namespace ostrawen::drive::kernels
