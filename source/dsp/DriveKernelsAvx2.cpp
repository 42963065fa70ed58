// The AVX2 versions of the drive model's kernels. Each repeats the portable
// code's operations in the same order, four doubles or eight floats at a time,
// so both give identical results; there are no fused multiply-adds.
#include "dsp/DriveKernels.h"

#include "dsp/DriveKernelMath.h"
#include "dsp/DriveTanhTable.h"
#include "dsp/DriveWeights.h"

#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#define OSTRAWEN_AVX2 __attribute__ ((target ("avx2")))
#define OSTRAWEN_AVX2_INLINE inline __attribute__ ((target ("avx2"), always_inline))

namespace ostrawen::drive::kernels::avx2
{

bool available() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

namespace
{
    constexpr int numInputs = 76;
    constexpr int numHidden1 = 24;
    constexpr int numHidden2 = 12;

    OSTRAWEN_AVX2_INLINE __m256d splat (double v) { return _mm256_set1_pd (v); }
    OSTRAWEN_AVX2_INLINE __m256d mul (__m256d x, __m256d y) { return _mm256_mul_pd (x, y); }
    OSTRAWEN_AVX2_INLINE __m256d add (__m256d x, __m256d y) { return _mm256_add_pd (x, y); }

    // tableTanh for four lanes, given the fractions f and the table rows i
    // (the same operations in the same order as the scalar code).
    OSTRAWEN_AVX2_INLINE __m256d hermite4 (__m256d f, const int* i)
    {
        // Rows i and i + 1 lie side by side: one load fetches T0 D0 T1 D1.
        const __m256d r0 = _mm256_loadu_pd (tanhTable[i[0]]);
        const __m256d r1 = _mm256_loadu_pd (tanhTable[i[1]]);
        const __m256d r2 = _mm256_loadu_pd (tanhTable[i[2]]);
        const __m256d r3 = _mm256_loadu_pd (tanhTable[i[3]]);
        const __m256d lo01 = _mm256_unpacklo_pd (r0, r1);   // T0a T0b T1a T1b
        const __m256d hi01 = _mm256_unpackhi_pd (r0, r1);   // D0a D0b D1a D1b
        const __m256d lo23 = _mm256_unpacklo_pd (r2, r3);
        const __m256d hi23 = _mm256_unpackhi_pd (r2, r3);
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

        const __m256d h00 = add (_mm256_sub_pd (twoF3, threeF2), splat (1.0));
        const __m256d h10 = add (_mm256_sub_pd (f3, twoF2), f);
        const __m256d h01 = _mm256_sub_pd (threeF2, twoF3);
        const __m256d h11 = _mm256_sub_pd (f3, f2);

        __m256d r = mul (h00, t0);
        r = add (r, mul (mul (h10, d0), invSteps));
        r = add (r, mul (h01, t1));
        return add (r, mul (mul (h11, d1), invSteps));
    }

    // float (activation (x)) for eight floats. The table index and fraction
    // are exact in single precision (|x| * 512 < 4096 and its fractional
    // part), the interpolation runs in double. The interpolated value is never
    // negative, so the sign of x is simply put onto it. Lanes with |x| >= 8 or
    // NaN are marked in `outside` (and computed as 0 here).
    OSTRAWEN_AVX2_INLINE __m256 activateFloats (__m256 x, int& outside)
    {
        const __m256 sign = _mm256_set1_ps (-0.0f);
        const __m256 a = _mm256_andnot_ps (sign, x);
        const __m256 inside = _mm256_cmp_ps (a, _mm256_set1_ps (8.0f), _CMP_LT_OQ);
        outside |= _mm256_movemask_ps (inside) ^ 0xff;

        const __m256 p = _mm256_mul_ps (_mm256_and_ps (a, inside), _mm256_set1_ps (512.0f));
        const __m256i index = _mm256_cvttps_epi32 (p);
        const __m256 f = _mm256_sub_ps (p, _mm256_cvtepi32_ps (index));

        alignas (32) int i[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (i), index);
        const __m128 lo = _mm256_cvtpd_ps (hermite4 (_mm256_cvtps_pd (_mm256_castps256_ps128 (f)), i));
        const __m128 hi = _mm256_cvtpd_ps (hermite4 (_mm256_cvtps_pd (_mm256_extractf128_ps (f, 1)), i + 4));
        const __m256 r = _mm256_insertf128_ps (_mm256_castps128_ps256 (lo), hi, 1);

        return _mm256_or_ps (r, _mm256_and_ps (sign, x));
    }

    OSTRAWEN_AVX2_INLINE __m128 activateFloats (__m128 x, int& outside)
    {
        const __m128 sign = _mm_set1_ps (-0.0f);
        const __m128 a = _mm_andnot_ps (sign, x);
        const __m128 inside = _mm_cmplt_ps (a, _mm_set1_ps (8.0f));
        outside |= _mm_movemask_ps (inside) ^ 0xf;

        const __m128 p = _mm_mul_ps (_mm_and_ps (a, inside), _mm_set1_ps (512.0f));
        const __m128i index = _mm_cvttps_epi32 (p);
        const __m128 f = _mm_sub_ps (p, _mm_cvtepi32_ps (index));

        alignas (16) int i[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (i), index);
        const __m128 r = _mm256_cvtpd_ps (hermite4 (_mm256_cvtps_pd (f), i));

        return _mm_or_ps (r, _mm_and_ps (sign, x));
    }

    // The rare units with |sum| >= 8 (or NaN) get the exact tanh.
    OSTRAWEN_AVX2_INLINE void fixOutside (const float* sums, float* out, int count)
    {
        for (int j = 0; j < count; ++j)
            if (! (std::abs (static_cast<double> (sums[j])) < 8.0))
                out[j] = static_cast<float> (std::tanh (static_cast<double> (sums[j])));
    }

    // First layer: three vectors of eight sums, each term added in input
    // order. Plain variables rather than an array keep the sums in registers.
    struct Sums
    {
        __m256 a, b, c;
    };

    OSTRAWEN_AVX2_INLINE void addTerm (Sums& sums, const float* feature, __m256 w0, __m256 w1, __m256 w2)
    {
        const __m256 f = _mm256_broadcast_ss (feature);
        sums.a = _mm256_add_ps (sums.a, _mm256_mul_ps (f, w0));
        sums.b = _mm256_add_ps (sums.b, _mm256_mul_ps (f, w1));
        sums.c = _mm256_add_ps (sums.c, _mm256_mul_ps (f, w2));
    }

    // out = float (activation (sums)) for the 24 first-layer units.
    OSTRAWEN_AVX2_INLINE void activate (const Sums& sums, float* out)
    {
        int outside = 0;
        _mm256_storeu_ps (out, activateFloats (sums.a, outside));
        _mm256_storeu_ps (out + 8, activateFloats (sums.b, outside));
        _mm256_storeu_ps (out + 16, activateFloats (sums.c, outside));

        if (outside != 0)
        {
            float s[numHidden1];
            _mm256_storeu_ps (s, sums.a);
            _mm256_storeu_ps (s + 8, sums.b);
            _mm256_storeu_ps (s + 16, sums.c);
            fixOutside (s, out, numHidden1);
        }
    }

    // Second layer: eight plus four sums, each term added in unit order.
    struct Layer2
    {
        __m256 lo;
        __m128 hi;
    };

    OSTRAWEN_AVX2_INLINE void addTerm (Layer2& sums, const float* h, __m256 wLo, __m128 wHi)
    {
        const __m256 hv = _mm256_broadcast_ss (h);
        sums.lo = _mm256_add_ps (sums.lo, _mm256_mul_ps (hv, wLo));
        sums.hi = _mm_add_ps (sums.hi, _mm_mul_ps (_mm256_castps256_ps128 (hv), wHi));
    }

    // Activation of the second layer and the output sum.
    OSTRAWEN_AVX2_INLINE float output (const Layer2& sums)
    {
        int outside = 0;
        float h2[numHidden2];
        _mm256_storeu_ps (h2, activateFloats (sums.lo, outside));
        _mm_storeu_ps (h2 + 8, activateFloats (sums.hi, outside));

        if (outside != 0)
        {
            float s[numHidden2];
            _mm256_storeu_ps (s, sums.lo);
            _mm_storeu_ps (s + 8, sums.hi);
            fixOutside (s, h2, numHidden2);
        }

        float o = 0.0f;
        for (int k = 0; k < numHidden2; ++k)
            o += h2[k] * data::outputWeights[k];
        return o;
    }

    // math::asinhOfMagnitude for four values.
    OSTRAWEN_AVX2_INLINE __m256d asinhOfMagnitude4 (__m256d a)
    {
        using namespace math;

        const __m256d w = add (a, _mm256_sqrt_pd (add (mul (a, a), splat (1.0))));

        __m256i ix = _mm256_add_epi64 (_mm256_castpd_si256 (w),
                                       _mm256_set1_epi64x (static_cast<long long> (std::uint64_t (0x3ff00000 - 0x3fe6a09e) << 32)));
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

        __m256d logW = mul (s, add (hfsq, add (t2, t1)));
        logW = add (logW, mul (k, splat (ln2Lo)));
        logW = _mm256_sub_pd (logW, hfsq);
        logW = add (logW, f);
        logW = add (logW, mul (k, splat (ln2Hi)));

        const __m256d a2 = mul (a, a);
        const __m256d poly = add (splat (s3), mul (a2, add (splat (s5), mul (a2, add (splat (s7),
                                  mul (a2, add (splat (s9), mul (a2, splat (s11)))))))));
        const __m256d series = add (a, mul (mul (a, a2), poly));

        return _mm256_blendv_pd (logW, series, _mm256_cmp_pd (a, splat (seriesLimit), _CMP_LT_OQ));
    }
}

OSTRAWEN_AVX2
float network (const float* features) noexcept
{
    Sums sums { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
    for (int i = 0; i < numInputs; ++i)
    {
        const float* w = data::w0[i];
        addTerm (sums, features + i, _mm256_loadu_ps (w), _mm256_loadu_ps (w + 8), _mm256_loadu_ps (w + 16));
    }

    float h1[numHidden1];
    activate (sums, h1);

    Layer2 second { _mm256_setzero_ps(), _mm_setzero_ps() };
    for (int j = 0; j < numHidden1; ++j)
        addTerm (second, h1 + j, _mm256_loadu_ps (data::w1[j]), _mm_loadu_ps (data::w1[j] + 8));

    return output (second);
}

// Both models advance through every layer together, so that each of the
// long in-order sums has an independent one beside it.
OSTRAWEN_AVX2
void networkPair (const float* features0, const float* features1, float& o0, float& o1) noexcept
{
    Sums sums0 { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
    Sums sums1 = sums0;
    for (int i = 0; i < numInputs; i += 2)
    {
        const float* w = data::w0[i];
        const __m256 wa0 = _mm256_loadu_ps (w);
        const __m256 wa1 = _mm256_loadu_ps (w + 8);
        const __m256 wa2 = _mm256_loadu_ps (w + 16);
        const __m256 wb0 = _mm256_loadu_ps (w + 24);
        const __m256 wb1 = _mm256_loadu_ps (w + 32);
        const __m256 wb2 = _mm256_loadu_ps (w + 40);
        addTerm (sums0, features0 + i, wa0, wa1, wa2);
        addTerm (sums1, features1 + i, wa0, wa1, wa2);
        addTerm (sums0, features0 + i + 1, wb0, wb1, wb2);
        addTerm (sums1, features1 + i + 1, wb0, wb1, wb2);
    }

    float h0[numHidden1], h1[numHidden1];
    activate (sums0, h0);
    activate (sums1, h1);

    Layer2 second0 { _mm256_setzero_ps(), _mm_setzero_ps() };
    Layer2 second1 = second0;
    for (int j = 0; j < numHidden1; ++j)
    {
        const __m256 wLo = _mm256_loadu_ps (data::w1[j]);
        const __m128 wHi = _mm_loadu_ps (data::w1[j] + 8);
        addTerm (second0, h0 + j, wLo, wHi);
        addTerm (second1, h1 + j, wLo, wHi);
    }

    o0 = output (second0);
    o1 = output (second1);
}

OSTRAWEN_AVX2
void compand (const double* raw, float* feature, int count) noexcept
{
    using namespace math;

    const __m256d sign = splat (-0.0);
    const __m256i fraction29 = _mm256_set1_epi64x (0x1fffffff);
    const __m256i midpoint = _mm256_set1_epi64x (0x10000000);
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

        const __m256d r = asinhOfMagnitude4 (_mm256_and_pd (a, inRange));
        const __m256d q = mul (_mm256_or_pd (_mm256_andnot_pd (sign, r), _mm256_and_pd (sign, y)), splat (1.0 / 6.0));

        const __m256i fromMidpoint = _mm256_sub_epi64 (_mm256_and_si256 (_mm256_castpd_si256 (q), fraction29), midpoint);
        const __m256i clear = _mm256_or_si256 (_mm256_cmpgt_epi64 (fromMidpoint, above),
                                               _mm256_cmpgt_epi64 (below, fromMidpoint));
        const __m256d ok = _mm256_andnot_pd (small, _mm256_and_pd (inRange, _mm256_castsi256_pd (clear)));

        _mm_storeu_ps (feature + i, _mm256_cvtpd_ps (q));

        if (const int redo = _mm256_movemask_pd (ok) ^ 0xf; redo != 0)
            for (int lane = 0; lane < 4; ++lane)
                if ((redo >> lane) & 1)
                    feature[i + lane] = compandedFeature (raw[i + lane]);
    }

    for (; i < count; ++i)
        feature[i] = compandedFeature (raw[i]);
}

} // namespace ostrawen::drive::kernels::avx2

#else

namespace ostrawen::drive::kernels::avx2
{

bool available() noexcept { return false; }
float network (const float* features) noexcept { return portable::network (features); }
void networkPair (const float* f0, const float* f1, float& o0, float& o1) noexcept { portable::networkPair (f0, f1, o0, o1); }
void compand (const double* raw, float* feature, int count) noexcept { portable::compand (raw, feature, count); }

} // namespace ostrawen::drive::kernels::avx2

#endif
