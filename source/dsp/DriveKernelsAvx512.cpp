// The AVX-512 versions of the drive model's kernels. Every sum of the network
// and every tap interpolation repeats the portable code's operations in the
// same order, eight floats or doubles at a time and without fused
// multiply-adds, so both give identical results. The activation and the
// companding work their values out another, faster way (fused multiply-adds
// included) and keep a result only where it provably rounds to the float the
// scalar code gives; the few other lanes are handed to the scalar code.
#include "dsp/DriveKernels.h"

#include "dsp/DriveActivation.h"
#include "dsp/DriveKernelMath.h"
#include "dsp/DriveTanhTable.h"
#include "dsp/DriveWeights.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

    // Lanes whose double lies within `margin` units in the last place of a
    // midpoint between two floats: their float could differ from the float
    // of a value that close. The low 29 bits, moved so that the midpoint
    // window starts at 0, fall inside 0 ... 2 margin.
    OSTRAWEN_AVX512_INLINE __mmask8 closeToMidpoint (__m512d v, std::int64_t margin)
    {
        const __m512i moved = _mm512_and_si512 (_mm512_add_epi64 (_mm512_castpd_si512 (v), _mm512_set1_epi64 (margin - 0x10000000)),
                                                _mm512_set1_epi64 (0x1fffffff));
        return _mm512_cmp_epu64_mask (moved, _mm512_set1_epi64 (2 * margin), _MM_CMPINT_LE);
    }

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
    // stand from the scalar code's: over every float the distance is at most
    // 3 (DriveKernels.DISABLED_ActivationMatchesTheScalarCodeForEveryFloat
    // checks the outcome for each of them).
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

        // The rows' byte offsets go through memory: eight plain loads are
        // cheaper than moving each lane to an integer register.
        alignas (32) std::int32_t offset[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (offset), _mm256_slli_epi32 (index, 5));
        asm ("" : "+m" (offset));

        // One row per lane, then a transpose into the four coefficients.
        const char* c = reinterpret_cast<const char*> (cubic.c);
        const auto row = [c] (std::int32_t byteOffset) noexcept { return reinterpret_cast<const double*> (c + byteOffset); };
        const __m512d z0 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_load_pd (row (offset[0]))), _mm256_load_pd (row (offset[4])), 1);
        const __m512d z1 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_load_pd (row (offset[1]))), _mm256_load_pd (row (offset[5])), 1);
        const __m512d z2 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_load_pd (row (offset[2]))), _mm256_load_pd (row (offset[6])), 1);
        const __m512d z3 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_load_pd (row (offset[3]))), _mm256_load_pd (row (offset[7])), 1);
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

        redo = static_cast<__mmask8> (~inside | closeToMidpoint (r, activationMargin));

        return _mm256_or_ps (_mm512_cvtpd_ps (r), _mm256_and_ps (sign, x));
    }

    // out[8g ... 8g + 7] = float (activation (sums[g])) for `groups` groups.
    OSTRAWEN_AVX512_INLINE void activateGroups (const __m256* sums, float* out, int groups)
    {
        std::uint64_t redo = 0;
#pragma GCC unroll 8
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

    // The logarithm's table: 16 intervals of the mantissa [1, 2), each with
    // 1 / c for its centre c and log c, so that log (m) = log c + log1p (m / c - 1)
    // with |m / c - 1| < 1/32.
    struct LogTable
    {
        alignas (64) double inverse[16];
        alignas (64) double logCentre[16];

        LogTable() noexcept
        {
            for (int j = 0; j < 16; ++j)
            {
                inverse[j] = 1.0 / (1.0 + (j + 0.5) / 16.0);
                logCentre[j] = static_cast<double> (-std::log (static_cast<long double> (inverse[j])));
            }
        }
    };

    const LogTable logTable;

    // asinh (a) for tiny <= a <= 2^26, within about 2^-43 of exact: the odd
    // series below 1/16, log (a + sqrt (a^2 + 1)) above. Fused multiply-adds
    // throughout; the result is only trusted where the check in compand8
    // allows.
    OSTRAWEN_AVX512_INLINE __m512d fastAsinh8 (__m512d a)
    {
        const __m512d w = add (a, _mm512_sqrt_pd (_mm512_fmadd_pd (a, a, splat (1.0))));

        const __m512d e = _mm512_getexp_pd (w);
        const __m512d m = _mm512_getmant_pd (w, _MM_MANT_NORM_1_2, _MM_MANT_SIGN_zero);
        const __m512i j = _mm512_srli_epi64 (_mm512_castpd_si512 (m), 48);   // the top four mantissa bits (and the exponent's low bits, ignored)
        const __m512d inverse = _mm512_permutex2var_pd (_mm512_load_pd (logTable.inverse), j, _mm512_load_pd (logTable.inverse + 8));
        const __m512d logCentre = _mm512_permutex2var_pd (_mm512_load_pd (logTable.logCentre), j, _mm512_load_pd (logTable.logCentre + 8));

        // log1p (r) = r - r^2/2 + r^3/3 - ... - r^8/8, grouped (Estrin) so that
        // the dependent chain is short.
        const __m512d r = _mm512_fmadd_pd (m, inverse, splat (-1.0));
        const __m512d r2 = mul (r, r);
        const __m512d r4 = mul (r2, r2);
        const __m512d p23 = _mm512_fmadd_pd (r, splat (1.0 / 3.0), splat (-1.0 / 2.0));
        const __m512d p45 = _mm512_fmadd_pd (r, splat (1.0 / 5.0), splat (-1.0 / 4.0));
        const __m512d p67 = _mm512_fmadd_pd (r, splat (1.0 / 7.0), splat (-1.0 / 6.0));
        const __m512d p8 = splat (-1.0 / 8.0);
        const __m512d p2345 = _mm512_fmadd_pd (p45, r2, p23);
        const __m512d p678 = _mm512_fmadd_pd (p8, r2, p67);
        const __m512d p = _mm512_fmadd_pd (p678, r4, p2345);
        const __m512d log1p = _mm512_fmadd_pd (r2, p, r);
        const __m512d logW = add (_mm512_fmadd_pd (e, splat (0.6931471805599453), logCentre), log1p);

        const __mmask8 small = _mm512_cmp_pd_mask (a, splat (math::seriesLimit), _CMP_LT_OQ);
        if (small == 0)
            return logW;

        const __m512d a2 = mul (a, a);
        const __m512d a4 = mul (a2, a2);
        const __m512d q35 = _mm512_fmadd_pd (a2, splat (math::s5), splat (math::s3));
        const __m512d q79 = _mm512_fmadd_pd (a2, splat (math::s9), splat (math::s7));
        const __m512d q = _mm512_fmadd_pd (_mm512_fmadd_pd (a4, splat (math::s11), q79), a4, q35);
        const __m512d series = _mm512_fmadd_pd (mul (a, a2), q, a);
        return _mm512_mask_blend_pd (small, logW, series);
    }

    // Units in the last place (of the double) by which fastAsinh8 / 6 may
    // stand from the library's asinh / 6; checked in a test.
    constexpr std::int64_t compandMargin = 4096;

    // asinh (256 v) / 6 before rounding to float, for tiny <= |256 v| <= 2^26.
    OSTRAWEN_AVX512_INLINE __m512d approximateCompand8 (__m512d v)
    {
        const __m512d sign = splat (-0.0);
        const __m512d y = mul (splat (256.0), v);
        const __m512d a = _mm512_andnot_pd (sign, y);
        const __m512d r = fastAsinh8 (a);
        return mul (_mm512_or_pd (r, _mm512_and_pd (sign, y)), splat (1.0 / 6.0));
    }

    // float (asinh (256 v) / 6) for the lanes in `lanes`, the library's float
    // in every case: the fast asinh where the float it rounds to is certain,
    // math::compandedFeature (and with it the library) elsewhere.
    OSTRAWEN_AVX512_INLINE __m256 compand8 (__m512d v, __mmask8 lanes)
    {
        using namespace math;

        const __m512d a = _mm512_andnot_pd (splat (-0.0), mul (splat (256.0), v));
        const __mmask8 inRange = _mm512_cmp_pd_mask (a, splat (largest), _CMP_LE_OQ)
                                 & _mm512_cmp_pd_mask (a, splat (tiny), _CMP_GE_OQ);

        // Lanes out of range compute nonsense here and are redone below.
        const __m512d q = approximateCompand8 (v);
        __m256 result = _mm512_cvtpd_ps (q);
        const __mmask8 clear = static_cast<__mmask8> (~closeToMidpoint (q, compandMargin));

        // Tiny arguments (silence, decaying tails): asinh rounds to the
        // argument itself, divided directly as the scalar code does.
        const __mmask8 small = lanes & _mm512_cmp_pd_mask (a, splat (tiny), _CMP_LT_OQ);
        if (small != 0)
            result = _mm256_mask_blend_ps (small, result, _mm512_cvtpd_ps (_mm512_div_pd (mul (splat (256.0), v), splat (6.0))));

        const __mmask8 redo = lanes & static_cast<__mmask8> (~(clear & inRange)) & static_cast<__mmask8> (~small);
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

namespace
{
    // The 64-bit pair at p in every pair of lanes.
    OSTRAWEN_AVX512_INLINE __m256 broadcastPair (const float* p)
    {
        std::int64_t bits;
        std::memcpy (&bits, p, sizeof bits);
        return _mm256_castsi256_ps (_mm256_set1_epi64x (bits));
    }

    // Interleaves eight features of each model: lane 2k + m = feature k of
    // model m, for the eight floats a (model 0) and b (model 1).
    OSTRAWEN_AVX512_INLINE __m512 interleave8 (__m256 a, __m256 b)
    {
        const __m512i order = _mm512_setr_epi32 (0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        return _mm512_permutex2var_ps (_mm512_castps256_ps512 (a), order, _mm512_castps256_ps512 (b));
    }
}

// Both models run every layer together, interleaved lane by lane: each of
// the long in-order sums has independent ones beside it. Six eight-lane
// chains keep both adders busy while each waits for its previous sum.
OSTRAWEN_AVX512
void networkPaired (const float* paired, float& o0, float& o1) noexcept
{
    __m256 s[6];
    for (auto& v : s)
        v = _mm256_setzero_ps();
#pragma GCC unroll 4
    for (int i = 0; i < numFeatures; ++i)
    {
        const float* w = pairWeights.w0[i];
        const __m256 f = broadcastPair (paired + 2 * i);
        s[0] = _mm256_add_ps (s[0], _mm256_mul_ps (f, _mm256_load_ps (w)));
        s[1] = _mm256_add_ps (s[1], _mm256_mul_ps (f, _mm256_load_ps (w + 8)));
        s[2] = _mm256_add_ps (s[2], _mm256_mul_ps (f, _mm256_load_ps (w + 16)));
        s[3] = _mm256_add_ps (s[3], _mm256_mul_ps (f, _mm256_load_ps (w + 24)));
        s[4] = _mm256_add_ps (s[4], _mm256_mul_ps (f, _mm256_load_ps (w + 32)));
        s[5] = _mm256_add_ps (s[5], _mm256_mul_ps (f, _mm256_load_ps (w + 40)));
    }

    alignas (64) float h1[2 * numHidden1];   // unit j of both models as one pair
    activateGroups (s, h1, 6);

    __m256 t[3] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
    for (int j = 0; j < numHidden1; ++j)
    {
        const float* w = pairWeights.w1[j];
        const __m256 h = broadcastPair (h1 + 2 * j);
        t[0] = _mm256_add_ps (t[0], _mm256_mul_ps (h, _mm256_load_ps (w)));
        t[1] = _mm256_add_ps (t[1], _mm256_mul_ps (h, _mm256_load_ps (w + 8)));
        t[2] = _mm256_add_ps (t[2], _mm256_mul_ps (h, _mm256_load_ps (w + 16)));
    }

    alignas (32) float h2[2 * numHidden2];
    activateGroups (t, h2, 3);

    __m128 o = _mm_setzero_ps();
    for (int k = 0; k < numHidden2; ++k)
        o = _mm_add_ps (o, _mm_mul_ps (_mm256_castps256_ps128 (broadcastPair (h2 + 2 * k)), _mm_load_ps (pairWeights.out[k])));

    o0 = _mm_cvtss_f32 (o);
    o1 = _mm_cvtss_f32 (_mm_shuffle_ps (o, o, 1));
}

namespace
{
    // A model's interpolated taps of group g, with the frame's newest sample
    // (not yet in the ring) put where a tap reads it.
    OSTRAWEN_AVX512_INLINE TapPairs groupTaps (const TapSource& source, const TapPlan& plan, int g)
    {
        TapPairs taps = tapPairs (source.history, plan, g);
        taps.newer = _mm512_mask_blend_pd (plan.newestTaps[g], taps.newer, splat (source.newest));
        return taps;
    }

    // interleave8 of the two groups in reverse order: lane 2k + m = lane
    // 7 - k of model m's group (taps come oldest first from the ring).
    OSTRAWEN_AVX512_INLINE __m512 interleaveReversed8 (__m256 a, __m256 b)
    {
        const __m512i order = _mm512_setr_epi32 (7, 23, 6, 22, 5, 21, 4, 20, 3, 19, 2, 18, 1, 17, 0, 16);
        return _mm512_permutex2var_ps (_mm512_castps256_ps512 (a), order, _mm512_castps256_ps512 (b));
    }

    // Raw and companded features of group g at a rate with fractional taps.
    struct GroupFeatures
    {
        __m256 raw, companded;
    };

    OSTRAWEN_AVX512_INLINE GroupFeatures interpolatedGroup (const TapSource& source, const TapPlan& plan, int g)
    {
        const TapPairs taps = groupTaps (source, plan, g);
        const __m512d f = _mm512_loadu_pd (plan.fractions + 8 * g);
        const __m512d raw = add (taps.newer, mul (sub (taps.older, taps.newer), f));

        // A whole tap's companded input is its stored sample itself.
        const __mmask8 whole = _mm512_cmp_pd_mask (f, _mm512_setzero_pd(), _CMP_EQ_OQ);
        return { _mm512_cvtpd_ps (raw), compand8 (_mm512_mask_blend_pd (whole, raw, taps.newer), groupLanes (g)) };
    }

    // Taps 8b ... 8b + 7 at 48 kHz: the samples newest - 8b - 7 ... newest - 8b,
    // oldest first in memory, as floats; block 0 ends with the newest.
    OSTRAWEN_AVX512_INLINE __m256 consecutiveRaw (const TapSource& source, int b)
    {
        const __m256 raw = _mm512_cvtpd_ps (_mm512_loadu_pd (source.history - 8 * b - 7));
        return b == 0 ? _mm256_mask_blend_ps (0x80, raw, _mm256_set1_ps (static_cast<float> (source.newest))) : raw;
    }

    OSTRAWEN_AVX512_INLINE __m256 consecutiveCompanded (const TapSource& source, int b)
    {
        const __m256 c = _mm256_loadu_ps (source.companded - 8 * b - 7);
        return b == 0 ? _mm256_mask_blend_ps (0x80, c, _mm256_set1_ps (source.newestCompanded)) : c;
    }

    inline void farTaps (const TapSource& source, const TapPlan& plan, float* features, int stride)
    {
        for (int i = 32; i < numTaps; ++i)
        {
            const std::int32_t d = plan.delays[i];
            features[stride * i] = static_cast<float> (d == 0 ? source.newest : source.history[-d]);
            features[stride * (numTaps + i)] = d == 0 ? source.newestCompanded : source.companded[-d];
        }
    }
}

OSTRAWEN_AVX512
void features (const TapSource& source, const TapPlan& plan, float* features) noexcept
{
    if (plan.wholeTaps && ! plan.consecutive)
    {
        portable::features (source, plan, features);
        return;
    }

    if (plan.wholeTaps)
    {
        const __m256i reverse = _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0);
#pragma GCC unroll 4
        for (int b = 0; b < 4; ++b)
        {
            _mm256_storeu_ps (features + 8 * b, _mm256_permutevar8x32_ps (consecutiveRaw (source, b), reverse));
            _mm256_storeu_ps (features + numTaps + 8 * b, _mm256_permutevar8x32_ps (consecutiveCompanded (source, b), reverse));
        }
        farTaps (source, plan, features, 1);
        return;
    }

#pragma GCC unroll 5
    for (int g = 0; g < 5; ++g)
    {
        const GroupFeatures group = interpolatedGroup (source, plan, g);
        _mm256_mask_storeu_ps (features + 8 * g, groupLanes (g), group.raw);
        _mm256_mask_storeu_ps (features + numTaps + 8 * g, groupLanes (g), group.companded);
    }
}

OSTRAWEN_AVX512
void pairedFeatures (const TapSource& source0, const TapSource& source1, const TapPlan& plan, float* paired) noexcept
{
    float* pairedCompanded = paired + 2 * numTaps;

    if (plan.wholeTaps && ! plan.consecutive)
    {
        portable::pairedFeatures (source0, source1, plan, paired);
        return;
    }

    if (plan.wholeTaps)
    {
#pragma GCC unroll 4
        for (int b = 0; b < 4; ++b)
        {
            _mm512_storeu_ps (paired + 16 * b, interleaveReversed8 (consecutiveRaw (source0, b), consecutiveRaw (source1, b)));
            _mm512_storeu_ps (pairedCompanded + 16 * b,
                              interleaveReversed8 (consecutiveCompanded (source0, b), consecutiveCompanded (source1, b)));
        }
        farTaps (source0, plan, paired, 2);
        farTaps (source1, plan, paired + 1, 2);
        return;
    }

#pragma GCC unroll 5
    for (int g = 0; g < 5; ++g)
    {
        const GroupFeatures f0 = interpolatedGroup (source0, plan, g);
        const GroupFeatures f1 = interpolatedGroup (source1, plan, g);
        const __mmask16 lanes = g == 4 ? 0x0fff : 0xffff;
        _mm512_mask_storeu_ps (paired + 16 * g, lanes, interleave8 (f0.raw, f1.raw));
        _mm512_mask_storeu_ps (pairedCompanded + 16 * g, lanes, interleave8 (f0.companded, f1.companded));
    }
}

OSTRAWEN_AVX512
void compandPair (double v0, double v1, float& c0, float& c1) noexcept
{
    const __m256 c = compand8 (_mm512_castpd128_pd512 (_mm_setr_pd (v0, v1)), 0x03);
    c0 = _mm256_cvtss_f32 (c);
    c1 = _mm_cvtss_f32 (_mm_shuffle_ps (_mm256_castps256_ps128 (c), _mm256_castps256_ps128 (c), 1));
}

OSTRAWEN_AVX512
void approximateCompand (const double* v, double* q, int count) noexcept
{
    for (int i = 0; i < count; i += 8)
    {
        const __mmask8 lanes = count - i >= 8 ? 0xff : static_cast<__mmask8> ((1u << (count - i)) - 1);
        _mm512_mask_storeu_pd (q + i, lanes, approximateCompand8 (_mm512_mask_loadu_pd (splat (1.0), lanes, v + i)));
    }
}

std::int64_t approximateCompandMargin() noexcept { return compandMargin; }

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
void features (const TapSource& source, const TapPlan& plan, float* out) noexcept { portable::features (source, plan, out); }
void pairedFeatures (const TapSource& s0, const TapSource& s1, const TapPlan& plan, float* paired) noexcept { portable::pairedFeatures (s0, s1, plan, paired); }
void compandPair (double v0, double v1, float& c0, float& c1) noexcept { portable::compandPair (v0, v1, c0, c1); }
float network (const float* features) noexcept { return portable::network (features); }
void networkPaired (const float* paired, float& o0, float& o1) noexcept { portable::networkPaired (paired, o0, o1); }
void compand (const double* raw, float* feature, int count) noexcept { portable::compand (raw, feature, count); }
void activate (const float* x, float* y, int count) noexcept { portable::activate (x, y, count); }
void approximateCompand (const double*, double*, int) noexcept {}
std::int64_t approximateCompandMargin() noexcept { return 0; }

} // namespace ostrawen::drive::kernels::avx512

#endif
