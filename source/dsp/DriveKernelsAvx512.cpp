// The AVX-512 versions of the drive model's kernels. Each sum and each
// interpolation repeats the portable code's operations in the same order,
// sixteen floats or eight doubles at a time, so both give identical results;
// the network has no fused multiply-adds. The companding may approximate as
// it likes (fused or not): it keeps only results it can prove are the
// library's and asks the library for the others.
#include "dsp/DriveKernels.h"

#include "dsp/DriveActivation.h"
#include "dsp/DriveKernelMath.h"
#include "dsp/DriveTanhTable.h"
#include "dsp/DriveWeights.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// The compiler's own headers trip these with their undefined-vector
// idiom (the cast intrinsics leave the upper lanes unspecified on purpose).
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wpsabi"

#include <immintrin.h>

#define OSTRAWEN_AVX512 __attribute__ ((target ("avx512f,avx512vl,avx512dq,avx512bw,fma")))
#define OSTRAWEN_AVX512_INLINE inline __attribute__ ((target ("avx512f,avx512vl,avx512dq,avx512bw,fma"), always_inline))

namespace ostrawen::drive::kernels::avx512
{

bool available() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
           && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw")
           && __builtin_cpu_supports ("fma");
}

namespace
{
    constexpr int numHidden1 = 24;
    constexpr int numHidden2 = 12;

    // The weights with every column doubled, for two models side by side:
    // lane 2u + m of a row belongs to unit u of model m.
    struct PairWeights
    {
        alignas (64) float w0[numFeatures][2 * numHidden1];
        alignas (64) float w1[numHidden1][32];            // 24 used, rows padded to 128 bytes
        alignas (64) float out[numHidden2][4];            // the weight twice, then 0 0

        PairWeights() noexcept
        {
            for (int i = 0; i < numFeatures; ++i)
                for (int u = 0; u < numHidden1; ++u)
                    w0[i][2 * u] = w0[i][2 * u + 1] = data::w0[i][u];

            for (int j = 0; j < numHidden1; ++j)
                for (int k = 0; k < 32; ++k)
                    w1[j][k] = k < 2 * numHidden2 ? data::w1[j][k / 2] : 0.0f;

            for (int k = 0; k < numHidden2; ++k)
            {
                out[k][0] = out[k][1] = data::outputWeights[k];
                out[k][2] = out[k][3] = 0.0f;
            }
        }
    };

    const PairWeights pairWeights;

    OSTRAWEN_AVX512_INLINE __m512d splat (double v) { return _mm512_set1_pd (v); }
    OSTRAWEN_AVX512_INLINE __m512d mul (__m512d x, __m512d y) { return _mm512_mul_pd (x, y); }
    OSTRAWEN_AVX512_INLINE __m512d add (__m512d x, __m512d y) { return _mm512_add_pd (x, y); }
    OSTRAWEN_AVX512_INLINE __m512d sub (__m512d x, __m512d y) { return _mm512_sub_pd (x, y); }

    // tableTanh's cubic on each table interval as a polynomial in the
    // fraction f: c0 + c1 f + c2 f^2 + c3 f^3. Evaluated by Horner's rule with
    // fused multiply-adds it lands within a few units in the last place of
    // the Hermite form the scalar code evaluates; where that could round to a
    // different float, the scalar code is asked (see activate8).
    struct CubicTable
    {
        alignas (64) double c[4096][4];

        CubicTable() noexcept
        {
            for (int k = 0; k < 4096; ++k)
            {
                const long double t0 = tanhTable[k][0];
                const long double d0 = static_cast<long double> (tanhTable[k][1]) / 512.0L;
                const long double t1 = tanhTable[k + 1][0];
                const long double d1 = static_cast<long double> (tanhTable[k + 1][1]) / 512.0L;
                c[k][0] = static_cast<double> (t0);
                c[k][1] = static_cast<double> (d0);
                c[k][2] = static_cast<double> (3.0L * (t1 - t0) - 2.0L * d0 - d1);
                c[k][3] = static_cast<double> (2.0L * (t0 - t1) + d0 + d1);
            }
        }
    };

    const CubicTable cubic;

    // Units in the last place (of the double) by which the Horner value may
    // stand from the scalar code's; checked over every float in a test.
    constexpr std::int64_t activationMargin = 1024;

    // float (activation (x)) for eight floats. The table index and fraction
    // are exact in single precision (|x| * 512 < 4096 and its fractional
    // part), the cubic runs in double. The interpolated value is never
    // negative, so the sign of x is simply put onto it. Lanes that this
    // cannot settle, |x| >= 8, NaN, or a value too close to the midpoint of
    // two floats, are marked in `redo` for the scalar code.
    OSTRAWEN_AVX512_INLINE __m256 activate8 (__m256 x, __mmask8& redo)
    {
        const __m256 sign = _mm256_set1_ps (-0.0f);
        const __m256 a = _mm256_andnot_ps (sign, x);
        const __mmask8 inside = _mm256_cmp_ps_mask (a, _mm256_set1_ps (8.0f), _CMP_LT_OQ);

        const __m256 p = _mm256_maskz_mul_ps (inside, a, _mm256_set1_ps (512.0f));
        const __m256i index = _mm256_cvttps_epi32 (p);
        const __m256 frac = _mm256_sub_ps (p, _mm256_cvtepi32_ps (index));

        alignas (32) std::int32_t i[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (i), index);

        // One row per lane, then a transpose into the four coefficients.
        const auto& c = cubic.c;
        const __m512d z0 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_load_pd (c[i[0]])), _mm256_load_pd (c[i[4]]), 1);
        const __m512d z1 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_load_pd (c[i[1]])), _mm256_load_pd (c[i[5]]), 1);
        const __m512d z2 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_load_pd (c[i[2]])), _mm256_load_pd (c[i[6]]), 1);
        const __m512d z3 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_load_pd (c[i[3]])), _mm256_load_pd (c[i[7]]), 1);
        const __m512d u0 = _mm512_unpacklo_pd (z0, z1);   // c0 and c2 of rows 0 1, 4 5
        const __m512d u1 = _mm512_unpackhi_pd (z0, z1);   // c1 and c3 of rows 0 1, 4 5
        const __m512d u2 = _mm512_unpacklo_pd (z2, z3);
        const __m512d u3 = _mm512_unpackhi_pd (z2, z3);
        const __m512i first = _mm512_setr_epi64 (0, 1, 8, 9, 4, 5, 12, 13);
        const __m512i second = _mm512_setr_epi64 (2, 3, 10, 11, 6, 7, 14, 15);
        const __m512d c0 = _mm512_permutex2var_pd (u0, first, u2);
        const __m512d c2 = _mm512_permutex2var_pd (u0, second, u2);
        const __m512d c1 = _mm512_permutex2var_pd (u1, first, u3);
        const __m512d c3 = _mm512_permutex2var_pd (u1, second, u3);

        const __m512d f = _mm512_cvtps_pd (frac);
        const __m512d r = _mm512_fmadd_pd (_mm512_fmadd_pd (_mm512_fmadd_pd (c3, f, c2), f, c1), f, c0);

        const __m512i fromMidpoint = _mm512_sub_epi64 (_mm512_and_si512 (_mm512_castpd_si512 (r), _mm512_set1_epi64 (0x1fffffff)),
                                                       _mm512_set1_epi64 (0x10000000));
        const __mmask8 close = _mm512_cmp_epi64_mask (_mm512_abs_epi64 (fromMidpoint), _mm512_set1_epi64 (activationMargin), _MM_CMPINT_LE);
        redo = static_cast<__mmask8> (~inside | close);

        return _mm256_or_ps (_mm512_cvtpd_ps (r), _mm256_and_ps (sign, x));
    }

    // out[8g ... 8g + 7] = float (activation (sums[g])) for `groups` groups.
    OSTRAWEN_AVX512_INLINE void activateGroups (const __m256* sums, float* out, int groups)
    {
        std::uint64_t redo = 0;
        for (int g = 0; g < groups; ++g)
        {
            __mmask8 lanes;
            _mm256_storeu_ps (out + 8 * g, activate8 (sums[g], lanes));
            redo |= static_cast<std::uint64_t> (lanes) << (8 * g);
        }

        if (redo != 0)
        {
            alignas (32) float s[64];
            for (int g = 0; g < groups; ++g)
                _mm256_store_ps (s + 8 * g, sums[g]);
            for (int j = 0; j < 8 * groups; ++j)
                if ((redo >> j) & 1)
                    out[j] = static_cast<float> (activation (static_cast<double> (s[j])));
        }
    }

    // math::asinhOfMagnitude for eight values, operation for operation.
    OSTRAWEN_AVX512_INLINE __m512d asinhOfMagnitude8 (__m512d a)
    {
        using namespace math;

        const __m512d w = add (a, _mm512_sqrt_pd (add (mul (a, a), splat (1.0))));

        __m512i ix = _mm512_add_epi64 (_mm512_castpd_si512 (w),
                                       _mm512_set1_epi64 (static_cast<long long> (std::uint64_t (0x3ff00000 - 0x3fe6a09e) << 32)));
        const __m512d k = sub (_mm512_castsi512_pd (_mm512_or_si512 (_mm512_set1_epi64 (0x4330000000000000ll), _mm512_srli_epi64 (ix, 52))),
                               splat (4503599627370496.0 + 1023.0));
        ix = _mm512_add_epi64 (_mm512_and_si512 (ix, _mm512_set1_epi64 (0x000fffffffffffffll)),
                               _mm512_set1_epi64 (static_cast<long long> (std::uint64_t (0x3fe6a09e) << 32)));

        const __m512d f = sub (_mm512_castsi512_pd (ix), splat (1.0));
        const __m512d hfsq = mul (mul (splat (0.5), f), f);
        const __m512d s = _mm512_div_pd (f, add (splat (2.0), f));
        const __m512d z = mul (s, s);
        const __m512d z2 = mul (z, z);

        const __m512d t1 = mul (z2, add (splat (lg2), mul (z2, add (splat (lg4), mul (z2, splat (lg6))))));
        const __m512d t2 = mul (z, add (splat (lg1), mul (z2, add (splat (lg3), mul (z2, add (splat (lg5), mul (z2, splat (lg7))))))));

        __m512d logW = mul (s, add (hfsq, add (t2, t1)));
        logW = add (logW, mul (k, splat (ln2Lo)));
        logW = sub (logW, hfsq);
        logW = add (logW, f);
        logW = add (logW, mul (k, splat (ln2Hi)));

        const __m512d a2 = mul (a, a);
        const __m512d poly = add (splat (s3), mul (a2, add (splat (s5), mul (a2, add (splat (s7),
                                  mul (a2, add (splat (s9), mul (a2, splat (s11)))))))));
        const __m512d series = add (a, mul (mul (a, a2), poly));

        return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (a, splat (seriesLimit), _CMP_LT_OQ), logW, series);
    }

    // float (asinh (256 v) / 6) for the lanes in `lanes`: the fast asinh
    // where its float is certain, math::compandedFeature elsewhere.
    OSTRAWEN_AVX512_INLINE __m256 compand8 (__m512d v, __mmask8 lanes)
    {
        using namespace math;

        const __m512d sign = splat (-0.0);
        const __m512d y = mul (splat (256.0), v);
        const __m512d a = _mm512_andnot_pd (sign, y);
        const __mmask8 inRange = _mm512_cmp_pd_mask (a, splat (largest), _CMP_LE_OQ);
        const __mmask8 small = _mm512_cmp_pd_mask (a, splat (tiny), _CMP_LT_OQ);

        const __m512d r = asinhOfMagnitude8 (_mm512_maskz_mov_pd (inRange, a));
        const __m512d q = mul (_mm512_or_pd (_mm512_andnot_pd (sign, r), _mm512_and_pd (sign, y)), splat (1.0 / 6.0));

        const __m512i fromMidpoint = _mm512_sub_epi64 (_mm512_and_si512 (_mm512_castpd_si512 (q), _mm512_set1_epi64 (0x1fffffff)),
                                                       _mm512_set1_epi64 (0x10000000));
        const __mmask8 clear = _mm512_cmp_epi64_mask (_mm512_abs_epi64 (fromMidpoint), _mm512_set1_epi64 (margin), _MM_CMPINT_NLE);
        const __mmask8 redo = lanes & static_cast<__mmask8> (~(clear & inRange & static_cast<__mmask8> (~small)));

        __m256 result = _mm512_cvtpd_ps (q);
        if (redo != 0)
        {
            alignas (64) double in[8];
            alignas (32) float out[8];
            _mm512_store_pd (in, v);
            _mm256_store_ps (out, result);
            for (int lane = 0; lane < 8; ++lane)
                if ((redo >> lane) & 1)
                    out[lane] = compandedFeature (in[lane]);
            result = _mm256_load_ps (out);
        }
        return result;
    }

    // The newer and older sample of taps 8g ... 8g + 7.
    struct TapPairs
    {
        __m512d newer, older;
    };

    OSTRAWEN_AVX512_INLINE TapPairs tapPairs (const double* newest, const TapPlan& plan, int g)
    {
        if (plan.windowed[g])
        {
            const double* window = newest - plan.windowStart[g];
            const __m512d lo = _mm512_loadu_pd (window);
            const __m512d hi = _mm512_loadu_pd (window + 8);
            return { _mm512_permutex2var_pd (lo, _mm512_loadu_si512 (plan.newerIndex[g]), hi),
                     _mm512_permutex2var_pd (lo, _mm512_loadu_si512 (plan.olderIndex[g]), hi) };
        }

        // Each tap's older and newer sample lie side by side.
        const std::int32_t* d = plan.delays + 8 * g;
        __m512d p0 = _mm512_castpd128_pd512 (_mm_loadu_pd (newest - d[0] - 1));
        p0 = _mm512_insertf64x2 (p0, _mm_loadu_pd (newest - d[1] - 1), 1);
        p0 = _mm512_insertf64x2 (p0, _mm_loadu_pd (newest - d[2] - 1), 2);
        p0 = _mm512_insertf64x2 (p0, _mm_loadu_pd (newest - d[3] - 1), 3);
        __m512d p1 = _mm512_castpd128_pd512 (_mm_loadu_pd (newest - d[4] - 1));
        p1 = _mm512_insertf64x2 (p1, _mm_loadu_pd (newest - d[5] - 1), 1);
        p1 = _mm512_insertf64x2 (p1, _mm_loadu_pd (newest - d[6] - 1), 2);
        p1 = _mm512_insertf64x2 (p1, _mm_loadu_pd (newest - d[7] - 1), 3);
        return { _mm512_permutex2var_pd (p0, _mm512_setr_epi64 (1, 3, 5, 7, 9, 11, 13, 15), p1),
                 _mm512_permutex2var_pd (p0, _mm512_setr_epi64 (0, 2, 4, 6, 8, 10, 12, 14), p1) };
    }

    // Lanes of group g that are real taps (the last group has six).
    constexpr __mmask8 groupLanes (int g) { return g == 4 ? 0x3f : 0xff; }
}

OSTRAWEN_AVX512
void interpolatedFeatures (const double* newest, const TapPlan& plan, float* features) noexcept
{
    for (int g = 0; g < 5; ++g)
    {
        const TapPairs taps = tapPairs (newest, plan, g);
        const __m512d f = _mm512_loadu_pd (plan.fractions + 8 * g);
        const __m512d raw = add (taps.newer, mul (sub (taps.older, taps.newer), f));
        _mm256_mask_storeu_ps (features + 8 * g, groupLanes (g), _mm512_cvtpd_ps (raw));

        // A whole tap's companded input is its stored sample itself.
        const __mmask8 whole = _mm512_cmp_pd_mask (f, _mm512_setzero_pd(), _CMP_EQ_OQ);
        const __m512d input = _mm512_mask_blend_pd (whole, raw, taps.newer);
        _mm256_mask_storeu_ps (features + numTaps + 8 * g, groupLanes (g), compand8 (input, groupLanes (g)));
    }
}

OSTRAWEN_AVX512
void wholeFeatures (const double* newest, const float* companded, const TapPlan& plan, float* features) noexcept
{
    bool consecutive = true;   // the first 32 taps are the newest 32 samples (48 kHz)
    for (int i = 0; i < 32; ++i)
        consecutive = consecutive && plan.delays[i] == i;

    if (! consecutive)
    {
        portable::wholeFeatures (newest, companded, plan, features);
        return;
    }

    const __m512i reverse = _mm512_setr_epi32 (15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    for (int block = 0; block < 2; ++block)
    {
        // Samples newest - 16 block - 15 ... newest - 16 block, oldest first.
        const double* h = newest - 16 * block - 15;
        const __m512 raw = _mm512_insertf32x8 (_mm512_castps256_ps512 (_mm512_cvtpd_ps (_mm512_loadu_pd (h))),
                                               _mm512_cvtpd_ps (_mm512_loadu_pd (h + 8)), 1);
        _mm512_storeu_ps (features + 16 * block, _mm512_permutexvar_ps (reverse, raw));
        _mm512_storeu_ps (features + numTaps + 16 * block,
                          _mm512_permutexvar_ps (reverse, _mm512_loadu_ps (companded - 16 * block - 15)));
    }

    for (int i = 32; i < numTaps; ++i)
    {
        features[i] = static_cast<float> (newest[-plan.delays[i]]);
        features[numTaps + i] = companded[-plan.delays[i]];
    }
}

OSTRAWEN_AVX512
void activate (const float* x, float* y, int count) noexcept
{
    for (int i = 0; i < count; i += 8)
    {
        const __mmask8 lanes = count - i >= 8 ? 0xff : static_cast<__mmask8> ((1u << (count - i)) - 1);
        const __m256 sums[1] = { _mm256_maskz_loadu_ps (lanes, x + i) };
        alignas (32) float out[8];
        activateGroups (sums, out, 1);
        _mm256_mask_storeu_ps (y + i, lanes, _mm256_load_ps (out));
    }
}

OSTRAWEN_AVX512
float network (const float* features) noexcept
{
    __m256 s[3] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
    for (int i = 0; i < numFeatures; ++i)
    {
        const float* w = data::w0[i];
        const __m256 f = _mm256_set1_ps (features[i]);
        s[0] = _mm256_add_ps (s[0], _mm256_mul_ps (f, _mm256_loadu_ps (w)));
        s[1] = _mm256_add_ps (s[1], _mm256_mul_ps (f, _mm256_loadu_ps (w + 8)));
        s[2] = _mm256_add_ps (s[2], _mm256_mul_ps (f, _mm256_loadu_ps (w + 16)));
    }

    alignas (32) float h1[numHidden1];
    activateGroups (s, h1, 3);

    __m256 t[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };
    for (int j = 0; j < numHidden1; ++j)
    {
        const __m256 h = _mm256_set1_ps (h1[j]);
        t[0] = _mm256_add_ps (t[0], _mm256_mul_ps (h, _mm256_loadu_ps (data::w1[j])));
        t[1] = _mm256_add_ps (t[1], _mm256_mul_ps (h, _mm256_zextps128_ps256 (_mm_loadu_ps (data::w1[j] + 8))));
    }

    alignas (32) float h2[16];
    activateGroups (t, h2, 2);

    float o = 0.0f;
    for (int k = 0; k < numHidden2; ++k)
        o += h2[k] * data::outputWeights[k];
    return o;
}

// Both models run every layer together, interleaved lane by lane: each of
// the long in-order sums has independent ones beside it. Six eight-lane
// chains keep both adders busy while each waits for its previous sum.
OSTRAWEN_AVX512
void networkPair (const float* features0, const float* features1, float& o0, float& o1) noexcept
{
    // Feature i of both models as one 64-bit pair, ready for broadcasting.
    alignas (64) double paired[80];
    const __m512i interleave = _mm512_setr_epi32 (0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    for (int i = 0; i < 80; i += 8)
    {
        const __mmask8 valid = i + 8 <= numFeatures ? 0xff : 0x0f;
        const __m512 a = _mm512_castps256_ps512 (_mm256_maskz_loadu_ps (valid, features0 + i));
        const __m512 b = _mm512_castps256_ps512 (_mm256_maskz_loadu_ps (valid, features1 + i));
        _mm512_store_pd (paired + i, _mm512_castps_pd (_mm512_permutex2var_ps (a, interleave, b)));
    }

    __m256 s[6];
    for (auto& v : s)
        v = _mm256_setzero_ps();
    for (int i = 0; i < numFeatures; ++i)
    {
        const float* w = pairWeights.w0[i];
        const __m256 f = _mm256_castpd_ps (_mm256_set1_pd (paired[i]));
        s[0] = _mm256_add_ps (s[0], _mm256_mul_ps (f, _mm256_load_ps (w)));
        s[1] = _mm256_add_ps (s[1], _mm256_mul_ps (f, _mm256_load_ps (w + 8)));
        s[2] = _mm256_add_ps (s[2], _mm256_mul_ps (f, _mm256_load_ps (w + 16)));
        s[3] = _mm256_add_ps (s[3], _mm256_mul_ps (f, _mm256_load_ps (w + 24)));
        s[4] = _mm256_add_ps (s[4], _mm256_mul_ps (f, _mm256_load_ps (w + 32)));
        s[5] = _mm256_add_ps (s[5], _mm256_mul_ps (f, _mm256_load_ps (w + 40)));
    }

    alignas (64) double h1[numHidden1];   // unit j of both models as one pair
    activateGroups (s, reinterpret_cast<float*> (h1), 6);

    __m256 t[3] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
    for (int j = 0; j < numHidden1; ++j)
    {
        const float* w = pairWeights.w1[j];
        const __m256 h = _mm256_castpd_ps (_mm256_set1_pd (h1[j]));
        t[0] = _mm256_add_ps (t[0], _mm256_mul_ps (h, _mm256_load_ps (w)));
        t[1] = _mm256_add_ps (t[1], _mm256_mul_ps (h, _mm256_load_ps (w + 8)));
        t[2] = _mm256_add_ps (t[2], _mm256_mul_ps (h, _mm256_load_ps (w + 16)));
    }

    alignas (32) double h2[numHidden2];
    activateGroups (t, reinterpret_cast<float*> (h2), 3);

    __m128 o = _mm_setzero_ps();
    for (int k = 0; k < numHidden2; ++k)
        o = _mm_add_ps (o, _mm_mul_ps (_mm_castpd_ps (_mm_load_sd (h2 + k)), _mm_load_ps (pairWeights.out[k])));

    o0 = _mm_cvtss_f32 (o);
    o1 = _mm_cvtss_f32 (_mm_shuffle_ps (o, o, 1));
}

OSTRAWEN_AVX512
void compand (const double* raw, float* feature, int count) noexcept
{
    for (int i = 0; i < count; i += 8)
    {
        const __mmask8 lanes = count - i >= 8 ? 0xff : static_cast<__mmask8> ((1u << (count - i)) - 1);
        _mm256_mask_storeu_ps (feature + i, lanes, compand8 (_mm512_maskz_loadu_pd (lanes, raw + i), lanes));
    }
}

} // namespace ostrawen::drive::kernels::avx512

#else

namespace ostrawen::drive::kernels::avx512
{

bool available() noexcept { return false; }
void interpolatedFeatures (const double* newest, const TapPlan& plan, float* features) noexcept { portable::interpolatedFeatures (newest, plan, features); }
void wholeFeatures (const double* newest, const float* companded, const TapPlan& plan, float* features) noexcept { portable::wholeFeatures (newest, companded, plan, features); }
float network (const float* features) noexcept { return portable::network (features); }
void networkPair (const float* f0, const float* f1, float& o0, float& o1) noexcept { portable::networkPair (f0, f1, o0, o1); }
void compand (const double* raw, float* feature, int count) noexcept { portable::compand (raw, feature, count); }
void activate (const float* x, float* y, int count) noexcept { portable::activate (x, y, count); }

} // namespace ostrawen::drive::kernels::avx512

#endif
