// The AVX2 versions of the drive model's kernels. Each repeats the portable
// code's operations in the same order, eight floats or four doubles at a
// time, so both give identical results; there are no fused multiply-adds.
#include "dsp/DriveKernels.h"

#include "dsp/DriveActivation.h"
#include "dsp/DriveKernelMath.h"
#include "dsp/DriveTanhTable.h"
#include "dsp/DriveWeights.h"

#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

// The attribute enables AVX2 for single functions, so the rest of the file needs no special
// compiler flag and still runs on processors without it. It does not itself enable fused
// multiply-adds.
#define OSTRAWEN_AVX2 __attribute__ ((target ("avx2")))
#define OSTRAWEN_AVX2_INLINE inline __attribute__ ((target ("avx2"), always_inline))

namespace ostrawen::drive::kernels
{

namespace
{
    // Both layer sizes are multiples of 12, which network relies on when it steps through units
    // twelve at a time.
    constexpr int numHidden1 = 24;
    constexpr int numHidden2 = 12;

    OSTRAWEN_AVX2_INLINE __m256d splat (double v) { return _mm256_set1_pd (v); }
    OSTRAWEN_AVX2_INLINE __m256d mul (__m256d x, __m256d y) { return _mm256_mul_pd (x, y); }
    OSTRAWEN_AVX2_INLINE __m256d add (__m256d x, __m256d y) { return _mm256_add_pd (x, y); }

    // tableTanh's interpolation for four lanes. f holds the fractions and i four table rows; row i
    // + 1 must exist as well, since a load spans both.
    OSTRAWEN_AVX2_INLINE __m256d hermite4 (__m256d f, const int* i)
    {
        // Rows i and i + 1 lie side by side: one load fetches T0 D0 T1 D1.
        const __m256d r0 = _mm256_loadu_pd (tanhTable[i[0]]);
        const __m256d r1 = _mm256_loadu_pd (tanhTable[i[1]]);
        const __m256d r2 = _mm256_loadu_pd (tanhTable[i[2]]);
        const __m256d r3 = _mm256_loadu_pd (tanhTable[i[3]]);
        const __m256d lo01 = _mm256_unpacklo_pd (r0, r1); // T0a T0b T1a T1b
        const __m256d hi01 = _mm256_unpackhi_pd (r0, r1); // D0a D0b D1a D1b
        const __m256d lo23 = _mm256_unpacklo_pd (r2, r3);
        const __m256d hi23 = _mm256_unpackhi_pd (r2, r3);
        // 0x20 joins the low halves and 0x31 the high halves, which gives the values and slopes at
        // the near entry (t0, d0) and at the far one (t1, d1), in lane order.
        const __m256d t0 = _mm256_permute2f128_pd (lo01, lo23, 0x20);
        const __m256d t1 = _mm256_permute2f128_pd (lo01, lo23, 0x31);
        const __m256d d0 = _mm256_permute2f128_pd (hi01, hi23, 0x20);
        const __m256d d1 = _mm256_permute2f128_pd (hi01, hi23, 0x31);

        const __m256d f2 = mul (f, f);
        const __m256d f3 = mul (f2, f);
        const __m256d twoF3 = mul (splat (2.0), f3);
        const __m256d twoF2 = mul (splat (2.0), f2);
        const __m256d threeF2 = mul (splat (3.0), f2);
        const __m256d invSteps = splat (1.0 / 512.0);

        // The four Hermite weights. At f = 0 only h00 is 1 and the result is t0; at f = 0.5 they
        // are 0.5, 0.125, 0.5 and -0.125.
        const __m256d h00 = add (_mm256_sub_pd (twoF3, threeF2), splat (1.0));
        const __m256d h10 = add (_mm256_sub_pd (f3, twoF2), f);
        const __m256d h01 = _mm256_sub_pd (threeF2, twoF3);
        const __m256d h11 = _mm256_sub_pd (f3, f2);

        __m256d r = mul (h00, t0);
        // Multiplying by 1/512 gives the same bits as the scalar code's division, because 512 is a
        // power of two.
        r = add (r, mul (mul (h10, d0), invSteps));
        r = add (r, mul (h01, t1));
        return add (r, mul (mul (h11, d1), invSteps));
    }

    // Activates eight floats through the table and sets a bit in outside for lanes the table does
    // not cover. Bits are only added, so the caller clears outside first, and it must replace the
    // flagged lanes' results.
    OSTRAWEN_AVX2_INLINE __m256 activateFloats (__m256 x, int& outside)
    {
        const __m256 sign = _mm256_set1_ps (-0.0f);
        const __m256 a = _mm256_andnot_ps (sign, x);
        // The ordered comparison is false for NaN, so NaN lanes are flagged along with those at 8
        // or more.
        const __m256 inside = _mm256_cmp_ps (a, _mm256_set1_ps (8.0f), _CMP_LT_OQ);
        outside |= _mm256_movemask_ps (inside) ^ 0xff;

        // Lanes outside become 0 and read row 0, which keeps the index within the table. Scaling
        // by 512 and splitting off the fraction are exact in float, so they match the scalar
        // code's doubles: a = 0.75 gives p = 384, index 384 and f = 0.
        const __m256 p = _mm256_mul_ps (_mm256_and_ps (a, inside), _mm256_set1_ps (512.0f));
        const __m256i index = _mm256_cvttps_epi32 (p);
        const __m256 f = _mm256_sub_ps (p, _mm256_cvtepi32_ps (index));

        alignas (32) int i[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (i), index);
        const __m128 lo = _mm256_cvtpd_ps (hermite4 (_mm256_cvtps_pd (_mm256_castps256_ps128 (f)), i));
        const __m128 hi = _mm256_cvtpd_ps (hermite4 (_mm256_cvtps_pd (_mm256_extractf128_ps (f, 1)), i + 4));
        const __m256 r = _mm256_insertf128_ps (_mm256_castps128_ps256 (lo), hi, 1);

        // The result came from the magnitude, so ORing in x's sign bit acts as copysign. Rounding
        // to float beforehand changes nothing, as rounding to nearest is symmetric about zero.
        return _mm256_or_ps (r, _mm256_and_ps (sign, x));
    }

    // out[0 ... 7] = float (activation (x)) for eight sums; the rare ones
    // with |sum| >= 8 (or NaN) get the exact tanh.
    OSTRAWEN_AVX2_INLINE void activate8 (__m256 x, float* out)
    {
        int outside = 0;
        // An aligned store: out must lie on a 32-byte boundary, as the rows of h1 and h2 do at
        // lanes 0 and 8.
        _mm256_store_ps (out, activateFloats (x, outside));

        if (outside != 0)
        {
            alignas (32) float s[8];
            _mm256_store_ps (s, x);
            for (int l = 0; l < 8; ++l)
                if ((outside >> l) & 1)
                    out[l] = static_cast<float> (std::tanh (static_cast<double> (s[l])));
        }
    }

    // math::asinhOfMagnitude for four values.
    OSTRAWEN_AVX2_INLINE __m256d asinhOfMagnitude4 (__m256d a)
    {
        using namespace math;

        const __m256d w = add (a, _mm256_sqrt_pd (add (mul (a, a), splat (1.0))));

        // The offset carries into the exponent field once the mantissa reaches sqrt(2). For w =
        // 1.5 the field becomes 1024, so k = 1 and the reduced mantissa is 0.75.
        __m256i ix = _mm256_add_epi64 (_mm256_castpd_si256 (w),
                                       _mm256_set1_epi64x (static_cast<long long> (std::uint64_t (0x3ff00000 - 0x3fe6a09e) << 32)));
        // AVX2 has no conversion from 64-bit integers to double. The exponent field is placed in
        // the low bits of 2^52 instead, and subtracting 2^52 + 1023 leaves k as a double.
        const __m256d k = _mm256_sub_pd (
            _mm256_castsi256_pd (_mm256_or_si256 (_mm256_set1_epi64x (0x4330000000000000ll), _mm256_srli_epi64 (ix, 52))),
            splat (4503599627370496.0 + 1023.0));
        ix = _mm256_add_epi64 (_mm256_and_si256 (ix, _mm256_set1_epi64x (0x000fffffffffffffll)),
                               _mm256_set1_epi64x (static_cast<long long> (std::uint64_t (0x3fe6a09e) << 32)));

        const __m256d f = _mm256_sub_pd (_mm256_castsi256_pd (ix), splat (1.0));
        const __m256d hfsq = mul (mul (splat (0.5), f), f);
        const __m256d s = _mm256_div_pd (f, add (splat (2.0), f));
        const __m256d z = mul (s, s);
        const __m256d z2 = mul (z, z);

        const __m256d t1 = mul (z2, add (splat (lg2), mul (z2, add (splat (lg4), mul (z2, splat (lg6))))));
        const __m256d t2 = mul (z, add (splat (lg1), mul (z2, add (splat (lg3), mul (z2, add (splat (lg5), mul (z2, splat (lg7))))))));

        // The sum is built one term at a time in the scalar expression's left-to-right order;
        // regrouping it could change the last bits.
        __m256d logW = mul (s, add (hfsq, add (t2, t1)));
        logW = add (logW, mul (k, splat (ln2Lo)));
        logW = _mm256_sub_pd (logW, hfsq);
        logW = add (logW, f);
        logW = add (logW, mul (k, splat (ln2Hi)));

        const __m256d a2 = mul (a, a);
        const __m256d poly = add (splat (s3), mul (a2, add (splat (s5), mul (a2, add (splat (s7),
                                                                                      mul (a2, add (splat (s9), mul (a2, splat (s11)))))))));
        const __m256d series = add (a, mul (mul (a, a2), poly));

        // Both results are computed for all four lanes and one is picked per lane: a = 0.05 takes
        // the series, 0.0625 itself the logarithm.
        return _mm256_blendv_pd (logW, series, _mm256_cmp_pd (a, splat (seriesLimit), _CMP_LT_OQ));
    }

    OSTRAWEN_AVX2
    void compand (const double* raw, float* feature, int count) noexcept
    {
        using namespace math;

        const __m256d sign = splat (-0.0);
        const __m256i fraction29 = _mm256_set1_epi64x (0x1fffffff);
        const __m256i midpoint = _mm256_set1_epi64x (0x10000000);
        // AVX2 compares 64-bit integers only for greater-than, so the lower bound is tested with
        // its operands swapped.
        const __m256i above = _mm256_set1_epi64x (margin);
        const __m256i below = _mm256_set1_epi64x (-margin);
        int i = 0;

        // Unrolled: each group's long chain (square root, division, polynomials)
        // overlaps with the next ones.
#pragma GCC unroll 4
        for (; i + 4 <= count; i += 4)
        {
            const __m256d y = _mm256_mul_pd (splat (256.0), _mm256_loadu_pd (raw + i));
            const __m256d a = _mm256_andnot_pd (sign, y);
            const __m256d inRange = _mm256_cmp_pd (a, splat (largest), _CMP_LE_OQ);
            const __m256d small = _mm256_cmp_pd (a, splat (tiny), _CMP_LT_OQ);

            // Lanes beyond the limit, and NaN, are computed as 0 here; their results are replaced
            // further down.
            const __m256d r = asinhOfMagnitude4 (_mm256_and_pd (a, inRange));
            const __m256d q = mul (_mm256_or_pd (_mm256_andnot_pd (sign, r), _mm256_and_pd (sign, y)), splat (1.0 / 6.0));

            // Rounding to float drops the low 29 bits of q, and the midpoint between two floats is
            // where these equal 0x10000000. Dropped bits of 0x10000800 are 2048 away, within the
            // margin, so the lane is redone; 0x10002000 is 8192 away and passes.
            const __m256i fromMidpoint = _mm256_sub_epi64 (_mm256_and_si256 (_mm256_castpd_si256 (q), fraction29), midpoint);
            const __m256i clear = _mm256_or_si256 (_mm256_cmpgt_epi64 (fromMidpoint, above),
                                                   _mm256_cmpgt_epi64 (below, fromMidpoint));
            const __m256d ok = _mm256_andnot_pd (small, _mm256_and_pd (inRange, _mm256_castsi256_pd (clear)));

            // All four lanes are stored first; those that are tiny, out of range or too near a
            // midpoint are then overwritten by the scalar function, which repeats the test and
            // asks the library where needed.
            _mm_storeu_ps (feature + i, _mm256_cvtpd_ps (q));

            if (const int redo = _mm256_movemask_pd (ok) ^ 0xf; redo != 0)
                for (int lane = 0; lane < 4; ++lane)
                    if ((redo >> lane) & 1)
                        feature[i + lane] = compandedFeature (raw[i + lane]);
        }

        // The last one to three values take the scalar path, which gives the same floats.
        for (; i < count; ++i)
            feature[i] = compandedFeature (raw[i]);
    }

    OSTRAWEN_AVX2
    void features (const double* history, const TapPlan& plan, int frames, Features& out) noexcept
    {
        // A whole tap's companded input is its stored sample, as if read from
        // a companded history.
        alignas (32) double inputs[numTaps][laneFrames];
        for (int i = 0; i < numTaps; ++i)
        {
            const double* newer = history - plan.delays[i];
            const __m256d f = splat (plan.fractions[i]);
            const bool whole = plan.fractions[i] == 0.0;
            for (int l = 0; l < laneFrames; l += 4)
            {
                // Sixteen lanes are loaded whatever frames is, so the ring must be readable 15
                // slots past history. The surplus may be old samples and is cleared below.
                const __m256d a = _mm256_loadu_pd (newer + l);
                const __m256d raw = add (a, mul (_mm256_sub_pd (_mm256_loadu_pd (newer + l - 1), a), f));
                _mm_store_ps (out.value[i] + l, _mm256_cvtpd_ps (raw));
                _mm256_store_pd (inputs[i] + l, whole ? a : raw);
            }
            for (int l = frames; l < laneFrames; ++l)
                inputs[i][l] = 0.0;
        }
        // Both arrays keep their rows end to end, so one call covers 38 * 16 = 608 values, and
        // inputs[i] lands in feature row 38 + i. As 608 is a multiple of 4, no scalar tail is
        // left.
        compand (inputs[0], out.value[numTaps], numTaps * laneFrames);

        if (frames < laneFrames)
            for (int i = 0; i < numFeatures; ++i)
                for (int l = frames; l < laneFrames; ++l)
                    out.value[i][l] = 0.0f;
    }

    // Twelve sums of eight lanes, each adding its terms in order: one ymm
    // register each, with room left for the operands.
    struct Twelve
    {
        __m256 s[12];
    };

    // Adds one input's contribution to twelve units: x holds that input for eight lanes, and
    // weights must have twelve readable entries. The product is rounded before it is added, as in
    // the portable loop.
    OSTRAWEN_AVX2_INLINE void addTerms (Twelve& sums, __m256 x, const float* weights)
    {
#pragma GCC unroll 12
        for (int k = 0; k < 12; ++k)
            sums.s[k] = _mm256_add_ps (sums.s[k], _mm256_mul_ps (x, _mm256_broadcast_ss (weights + k)));
    }

    OSTRAWEN_AVX2
    void network (const FeatureRows& in, int frames, float* sums) noexcept
    {
        // Left uninitialised: with 8 frames or fewer, lanes 8 to 15 are neither written nor read.
        alignas (32) float h1[numHidden1][laneFrames];
        alignas (32) float h2[numHidden2][laneFrames];

        // Eight lanes and twelve units at a time, so that the sums stay in
        // registers.
        for (int half = 0; half < frames; half += 8)
        {
            for (int units = 0; units < numHidden1; units += 12)
            {
                Twelve t {};
                // Eight lanes are read even when fewer belong to the group, so rows must be
                // readable up to the next multiple of 8. Surplus lanes are computed from whatever
                // is there and cannot affect the others.
                for (int i = 0; i < numFeatures; ++i)
                    addTerms (t, _mm256_loadu_ps (in.row[i] + half), data::w0[i] + units);
#pragma GCC unroll 12
                for (int k = 0; k < 12; ++k)
                    activate8 (t.s[k], h1[units + k] + half);
            }

            Twelve t {};
            for (int j = 0; j < numHidden1; ++j)
                addTerms (t, _mm256_load_ps (h1[j] + half), data::w1[j]);
#pragma GCC unroll 12
            for (int k = 0; k < 12; ++k)
                activate8 (t.s[k], h2[k] + half);

            __m256 o = _mm256_setzero_ps();
            for (int k = 0; k < numHidden2; ++k)
                o = _mm256_add_ps (o, _mm256_mul_ps (_mm256_load_ps (h2[k] + half), _mm256_broadcast_ss (data::outputWeights + k)));

            alignas (32) float lanes[8];
            _mm256_store_ps (lanes, o);
            // Only the group's own frames are written: with 11 frames the second pass stores lanes
            // 8, 9 and 10.
            for (int l = 0; l < 8 && half + l < frames; ++l)
                sums[half + l] = lanes[l];
        }
    }

    OSTRAWEN_AVX2
    void outputStage (const float* sums, double* parts, int frames) noexcept
    {
        const __m256d sign = splat (-0.0);
        for (int l = 0; l < frames; l += 4)
        {
            const int count = frames - l < 4 ? frames - l : 4;
            // Unused lanes stay 0, so a short last group never reads sums past frames.
            alignas (16) float o[4] {};
            for (int k = 0; k < count; ++k)
                o[k] = sums[l + k];

            // tableTanh's index and fraction, in double as the scalar code
            // takes them.
            const __m256d x = mul (splat (outputPreScale), _mm256_cvtps_pd (_mm_load_ps (o)));
            const __m256d a = _mm256_andnot_pd (sign, x);
            const __m256d inside = _mm256_cmp_pd (a, splat (8.0), _CMP_LT_OQ);
            // As in activateFloats, lanes outside the table are zeroed so that their index stays
            // valid. A sum of 0.25 scales to about 3.99, giving p of about 2043.15, row 2043 and f
            // of about 0.15.
            const __m256d p = mul (_mm256_and_pd (a, inside), splat (512.0));
            const __m128i index = _mm256_cvttpd_epi32 (p);
            const __m256d f = _mm256_sub_pd (p, _mm256_cvtepi32_pd (index));

            alignas (16) int rows[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (rows), index);
            const __m256d t = _mm256_or_pd (hermite4 (f, rows), _mm256_and_pd (sign, x));

            alignas (32) double part[4];
            _mm256_store_pd (part, mul (splat (outputPostScale), t));
            const int outside = _mm256_movemask_pd (inside) ^ 0xf;
            // Flagged lanes are worked out again from the unscaled sum, because the scalar stage
            // applies both scalings itself. A sum of 0.6 scales to about 9.6 and goes this way.
            for (int k = 0; k < count; ++k)
                parts[l + k] = (outside >> k) & 1 ? drive::outputStage (o[k]) : part[k];
        }
    }

    OSTRAWEN_AVX2
    void activate (const float* x, float* y, int count) noexcept
    {
        for (int i = 0; i < count; i += 8)
        {
            // The copies let x and y have any alignment and count any length: with 10 values the
            // second pass loads two and six zeros, and writes back two.
            alignas (32) float in[8] {}, out[8];
            for (int k = 0; k < 8 && i + k < count; ++k)
                in[k] = x[i + k];
            activate8 (_mm256_load_ps (in), out);
            for (int k = 0; k < 8 && i + k < count; ++k)
                y[i + k] = out[k];
        }
    }

    bool processorHasAvx2() noexcept
    {
        // GCC requires this before the query if it may run ahead of the static constructors, as it
        // could for a model built during start-up.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }
}

const Implementation& avx2() noexcept
{
    // The function pointers are set even when the processor lacks AVX2, so callers must check
    // available before using them.
    static const Implementation implementation { "avx2", processorHasAvx2(), &compand, &features, &network,
                                                 &outputStage, &activate, nullptr, 0 };
    return implementation;
}

} // namespace ostrawen::drive::kernels

#else

namespace ostrawen::drive::kernels
{

const Implementation& avx2() noexcept
{
    // On other compilers or processors the entry still exists, so chosen() needs no special case:
    // available is false and it moves on without touching the null pointers.
    static const Implementation implementation { "avx2", false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0 };
    return implementation;
}

} // namespace ostrawen::drive::kernels

#endif
