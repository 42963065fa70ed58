// The AVX-512 versions of the drive model's kernels. Every sum of the network
// and every tap interpolation repeats the portable code's operations in the
// same order, sixteen floats or eight doubles at a time and without fused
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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// The compiler's own headers trip these with their undefined-vector
// idiom (the cast intrinsics leave the upper lanes unspecified on purpose).
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wpsabi"

#include <immintrin.h>

#define OSTRAWEN_AVX512 __attribute__ ((target ("avx512f,avx512vl,avx512dq,avx512bw,fma")))
#define OSTRAWEN_AVX512_INLINE inline __attribute__ ((target ("avx512f,avx512vl,avx512dq,avx512bw,fma"), always_inline))

namespace ostrawen::drive::kernels
{

namespace
{
    constexpr int numHidden1 = 24;
    constexpr int numHidden2 = 12;

    OSTRAWEN_AVX512_INLINE __m512d splat (double v) { return _mm512_set1_pd (v); }
    OSTRAWEN_AVX512_INLINE __m512d mul (__m512d x, __m512d y) { return _mm512_mul_pd (x, y); }
    OSTRAWEN_AVX512_INLINE __m512d add (__m512d x, __m512d y) { return _mm512_add_pd (x, y); }
    OSTRAWEN_AVX512_INLINE __m512d sub (__m512d x, __m512d y) { return _mm512_sub_pd (x, y); }

    // The lanes of a group that hold frames.
    OSTRAWEN_AVX512_INLINE __mmask16 frameLanes (int frames)
    {
        return static_cast<__mmask16> (frames >= 16 ? 0xffff : (1u << frames) - 1);
    }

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
    // different float, the scalar code is asked (see activateRow).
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

    // The four 32-byte rows at the byte offsets o[0 ... 7] of a table (lanes
    // 0 ... 7), transposed: column c of the rows in lane l of the c-th result.
    struct Columns
    {
        __m512d c0, c1, c2, c3;
    };

    OSTRAWEN_AVX512_INLINE Columns transposedRows (const char* table, const std::int32_t* offset)
    {
        const auto row = [table] (std::int32_t byteOffset) noexcept { return reinterpret_cast<const double*> (table + byteOffset); };
        const __m512d z0 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_loadu_pd (row (offset[0]))), _mm256_loadu_pd (row (offset[4])), 1);
        const __m512d z1 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_loadu_pd (row (offset[1]))), _mm256_loadu_pd (row (offset[5])), 1);
        const __m512d z2 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_loadu_pd (row (offset[2]))), _mm256_loadu_pd (row (offset[6])), 1);
        const __m512d z3 = _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_loadu_pd (row (offset[3]))), _mm256_loadu_pd (row (offset[7])), 1);
        const __m512d u0 = _mm512_unpacklo_pd (z0, z1); // columns 0 and 2 of rows 0 1, 4 5
        const __m512d u1 = _mm512_unpackhi_pd (z0, z1); // columns 1 and 3 of rows 0 1, 4 5
        const __m512d u2 = _mm512_unpacklo_pd (z2, z3);
        const __m512d u3 = _mm512_unpackhi_pd (z2, z3);
        const __m512i first = _mm512_setr_epi64 (0, 1, 8, 9, 4, 5, 12, 13);
        const __m512i second = _mm512_setr_epi64 (2, 3, 10, 11, 6, 7, 14, 15);
        return { _mm512_permutex2var_pd (u0, first, u2), _mm512_permutex2var_pd (u1, first, u3),
                 _mm512_permutex2var_pd (u0, second, u2), _mm512_permutex2var_pd (u1, second, u3) };
    }

    // The cubic's value for eight lanes from their table rows (byte offsets)
    // and fractions.
    OSTRAWEN_AVX512_INLINE __m512d cubicAt (const std::int32_t* offset, __m512d f)
    {
        const Columns c = transposedRows (reinterpret_cast<const char*> (cubic.c), offset);
        return _mm512_fmadd_pd (_mm512_fmadd_pd (_mm512_fmadd_pd (c.c3, f, c.c2), f, c.c1), f, c.c0);
    }

    // The activations of a layer's n rows of sixteen sums, in two passes: the
    // first works out every row's table offsets and fractions, the second
    // reads the table and evaluates the cubics. Apart, a row's table reads no
    // longer wait on the offsets it has just stored, so the out-of-order core
    // overlaps one row's reads with another's arithmetic. The passes are
    // loops on purpose: 36 activations inlined one after another made the
    // network some 35 KB of code, and measurably slower.
    template <int n>
    struct Lookups
    {
        alignas (64) std::int32_t offset[n][laneFrames];
        alignas (64) float frac[n][laneFrames];
        alignas (64) float sum[n][laneFrames]; // a row's sums, kept where a lane is redone
        std::uint32_t redo[n];                 // lanes for the scalar code
    };

    // The first pass. The table index and fraction are exact in single
    // precision (|x| * 512 < 4096 and its fractional part).
    template <int n>
    OSTRAWEN_AVX512_INLINE void lookUp (const float (*x)[laneFrames], Lookups<n>& q)
    {
        const __m512 sign = _mm512_set1_ps (-0.0f);
#pragma GCC unroll 1
        for (int j = 0; j < n; ++j)
        {
            const __m512 a = _mm512_andnot_ps (sign, _mm512_load_ps (x[j]));
            const __mmask16 inside = _mm512_cmp_ps_mask (a, _mm512_set1_ps (8.0f), _CMP_LT_OQ);
            const __m512 p = _mm512_maskz_mul_ps (inside, a, _mm512_set1_ps (512.0f));
            const __m512i index = _mm512_cvttps_epi32 (p);
            _mm512_store_ps (q.frac[j], _mm512_sub_ps (p, _mm512_cvtepi32_ps (index)));
            _mm512_store_si512 (q.offset[j], _mm512_slli_epi32 (index, 5));
            q.redo[j] = static_cast<__mmask16> (~inside);
        }

        // The second pass reads the offsets one by one from memory: plain
        // loads are cheaper than moving each lane to an integer register.
        asm(""
            : "+m"(q.offset));
    }

    // The second pass for row j: x[j] becomes float (activation (x)). The
    // interpolated value is never negative, so the sign of x is simply put
    // onto it. Lanes that this cannot settle, |x| >= 8, NaN, or a value too
    // close to the midpoint of two floats, are marked for redoRows.
    template <int n>
    OSTRAWEN_AVX512_INLINE void activateRow (float (*x)[laneFrames], Lookups<n>& q, int j)
    {
        const __m512 sign = _mm512_set1_ps (-0.0f);
        const __m512d low = cubicAt (q.offset[j], _mm512_cvtps_pd (_mm256_load_ps (q.frac[j])));
        const __m512d high = cubicAt (q.offset[j] + 8, _mm512_cvtps_pd (_mm256_load_ps (q.frac[j] + 8)));
        const __m512 sums = _mm512_load_ps (x[j]);
        const __m512 r = _mm512_or_ps (_mm512_insertf32x8 (_mm512_castps256_ps512 (_mm512_cvtpd_ps (low)), _mm512_cvtpd_ps (high), 1),
                                       _mm512_and_ps (sign, sums));
        _mm512_store_ps (x[j], r);

        const std::uint32_t redo = q.redo[j] | closeToMidpoint (low, activationMargin)
                                 | (static_cast<unsigned> (closeToMidpoint (high, activationMargin)) << 8);
        q.redo[j] = redo;
        if (redo != 0)
            _mm512_store_ps (q.sum[j], sums);
    }

    // The marked lanes from the scalar code, once for the whole layer.
    template <int n>
    OSTRAWEN_AVX512_INLINE void redoRows (float (*x)[laneFrames], const Lookups<n>& q)
    {
        std::uint32_t any = 0;
        for (int j = 0; j < n; ++j)
            any |= q.redo[j];
        if (any == 0)
            return;

        for (int j = 0; j < n; ++j)
            for (int l = 0; l < laneFrames; ++l)
                if ((q.redo[j] >> l) & 1)
                    x[j][l] = static_cast<float> (activation (static_cast<double> (q.sum[j][l])));
    }

    // x[j][l] = float (activation (x[j][l])) for a layer's rows.
    template <int n>
    OSTRAWEN_AVX512_INLINE void activateRows (float (*x)[laneFrames])
    {
        Lookups<n> q;
        lookUp (x, q);
#pragma GCC unroll 1
        for (int j = 0; j < n; ++j)
            activateRow (x, q, j);
        redoRows (x, q);
    }

    // The logarithm's table: 16 intervals of the mantissa [1, 2), each with
    // 1 / c for its centre c and log (c) / 6, so that
    // log (m) / 6 = log (c) / 6 + log1p (m / c - 1) / 6 with |m / c - 1| < 1/32.
    struct LogTable
    {
        alignas (64) double inverse[16];
        alignas (64) double logCentreSixth[16];

        LogTable() noexcept
        {
            for (int j = 0; j < 16; ++j)
            {
                inverse[j] = 1.0 / (1.0 + (j + 0.5) / 16.0);
                logCentreSixth[j] = static_cast<double> (-std::log (static_cast<long double> (inverse[j])) / 6.0L);
            }
        }
    };

    const LogTable logTable;

    // log1p (r) / 6 = r P (r) for |r| <= 1/32: P's coefficients, highest
    // power first, a Chebyshev fit of log1p (r) / (6 r) of degree 6 (r P (r)
    // stays within 2^-51 of log1p (r) / 6).
    constexpr double log1pSixth[] = { 0.02384120330559972, -0.027813416419451623, 0.03333331786019317, -0.041666649259886425,
                                      0.055555555557444555, -0.08333333333545839, 0.16666666666666666 };

    constexpr double ln2Sixth = static_cast<double> (0.693147180559945309417232121458176568L / 6.0L);

    // asinh (y) / 6 before rounding to float, for tiny <= |y| <= 2^26, within
    // about 2^-52 of exact: the odd series below 1/16, log (w) / 6 above,
    // with w = |y| + sqrt (y^2 + 1). Fused multiply-adds throughout, the
    // division by 6 folded into the tables and coefficients; the result is
    // only trusted where the checks in compandTaps and compand8 allow. In
    // two stages, w and then the rest, for n vectors side by side (each
    // step goes over all of them, so that their chains overlap).
    template <int n>
    OSTRAWEN_AVX512_INLINE void asinhArguments (const __m512d* y, __m512d* w)
    {
#pragma GCC unroll 8
        for (int k = 0; k < n; ++k)
            w[k] = add (_mm512_andnot_pd (splat (-0.0), y[k]), _mm512_sqrt_pd (_mm512_fmadd_pd (y[k], y[k], splat (1.0))));
    }

    template <int n>
    OSTRAWEN_AVX512_INLINE void asinhSixths (const __m512d* y, const __m512d* w, __m512d* q)
    {
        const __m512d sign = splat (-0.0);
        __m512d e[n], m[n], r[n], p[n];
        __m512i j[n];

#pragma GCC unroll 8
        for (int k = 0; k < n; ++k)
        {
            e[k] = _mm512_getexp_pd (w[k]);
            m[k] = _mm512_getmant_pd (w[k], _MM_MANT_NORM_1_2, _MM_MANT_SIGN_zero);
            j[k] = _mm512_srli_epi64 (_mm512_castpd_si512 (w[k]), 48); // the top four mantissa bits (and the exponent's low bits, ignored)
        }
#pragma GCC unroll 8
        for (int k = 0; k < n; ++k)
        {
            const __m512d inverse = _mm512_permutex2var_pd (_mm512_load_pd (logTable.inverse), j[k], _mm512_load_pd (logTable.inverse + 8));
            r[k] = _mm512_fmadd_pd (m[k], inverse, splat (-1.0));
        }

        // Horner's rule: the fewest operations (the pipelining in the
        // features hides its longer chain).
#pragma GCC unroll 8
        for (int k = 0; k < n; ++k)
        {
            p[k] = _mm512_fmadd_pd (splat (log1pSixth[0]), r[k], splat (log1pSixth[1]));
#pragma GCC unroll 8
            for (int c = 2; c < 7; ++c)
                p[k] = _mm512_fmadd_pd (p[k], r[k], splat (log1pSixth[c]));
        }

#pragma GCC unroll 8
        for (int k = 0; k < n; ++k)
        {
            const __m512d logCentre = _mm512_permutex2var_pd (_mm512_load_pd (logTable.logCentreSixth), j[k], _mm512_load_pd (logTable.logCentreSixth + 8));
            q[k] = _mm512_fmadd_pd (r[k], p[k], _mm512_fmadd_pd (e[k], splat (ln2Sixth), logCentre));
        }

#pragma GCC unroll 8
        for (int k = 0; k < n; ++k)
        {
            const __m512d a = _mm512_andnot_pd (sign, y[k]);
            const __mmask8 small = _mm512_cmp_pd_mask (a, splat (math::seriesLimit), _CMP_LT_OQ);
            if (small != 0)
            {
                const __m512d a2 = mul (a, a);
                const __m512d a4 = mul (a2, a2);
                const __m512d q35 = _mm512_fmadd_pd (a2, splat (math::s5), splat (math::s3));
                const __m512d q79 = _mm512_fmadd_pd (a2, splat (math::s9), splat (math::s7));
                const __m512d s = _mm512_fmadd_pd (_mm512_fmadd_pd (a4, splat (math::s11), q79), a4, q35);
                const __m512d series = _mm512_fmadd_pd (mul (a, a2), s, a);
                q[k] = _mm512_mask_blend_pd (small, q[k], mul (series, splat (1.0 / 6.0)));
            }
            q[k] = _mm512_or_pd (q[k], _mm512_and_pd (sign, y[k]));
        }
    }

    // Units in the last place (of the double) by which approximateCompand8
    // may stand from the library's asinh (256 v) / 6; checked in a test.
    constexpr std::int64_t compandMargin = 4096;

    // asinh (256 v) / 6 before rounding to float, for tiny <= |256 v| <= 2^26.
    OSTRAWEN_AVX512_INLINE __m512d approximateCompand8 (__m512d v)
    {
        const __m512d y = mul (splat (256.0), v);
        __m512d w, q;
        asinhArguments<1> (&y, &w);
        asinhSixths<1> (&y, &w, &q);
        return q;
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

    // A weight in every lane (the compiler folds it into the multiply as a
    // broadcast operand).
    OSTRAWEN_AVX512_INLINE __m512 weight (float w) { return _mm512_set1_ps (w); }

    OSTRAWEN_AVX512
    void compand (const double* raw, float* feature, int count) noexcept
    {
        for (int i = 0; i < count; i += 8)
        {
            const __mmask8 lanes = count - i >= 8 ? 0xff : static_cast<__mmask8> ((1u << (count - i)) - 1);
            _mm256_mask_storeu_ps (feature + i, lanes, compand8 (_mm512_maskz_loadu_pd (lanes, raw + i), lanes));
        }
    }

    // The companded inputs of `taps` taps for sixteen lanes each from
    // y = 256 x and w = asinhArguments (y) (y[2 t], w[2 t]: lanes 0 ... 7 of
    // tap t, y[2 t + 1], w[2 t + 1]: lanes 8 ... 15), stored as floats in
    // out + t * laneFrames; open[t] gets the lanes the fast asinh cannot
    // settle, for the caller to redo. The checks run on all sixteen lanes
    // at once, on one 32-bit half of each double: the upper half of |y|
    // (sign, exponent and the mantissa's top bits) orders it against powers
    // of two, the lower half of the result holds the bits that place it
    // relative to a midpoint between two floats.
    template <int taps>
    OSTRAWEN_AVX512_INLINE void compandTaps (const __m512d* y, const __m512d* w, float* out, unsigned* open)
    {
        __m512d q[2 * taps];
        asinhSixths<2 * taps> (y, w, q);

        const __m512i lowHalves = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i highHalves = _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);

#pragma GCC unroll 4
        for (int t = 0; t < taps; ++t)
        {
            const __m512d y0 = y[2 * t], y1 = y[2 * t + 1];
            float* o = out + t * laneFrames;
            _mm256_store_ps (o, _mm512_cvtpd_ps (q[2 * t]));
            _mm256_store_ps (o + 8, _mm512_cvtpd_ps (q[2 * t + 1]));

            const __m512i a = _mm512_permutex2var_epi32 (_mm512_castpd_si512 (_mm512_andnot_pd (splat (-0.0), y0)), highHalves,
                                                         _mm512_castpd_si512 (_mm512_andnot_pd (splat (-0.0), y1)));
            const __m512i low = _mm512_permutex2var_epi32 (_mm512_castpd_si512 (q[2 * t]), lowHalves, _mm512_castpd_si512 (q[2 * t + 1]));

            // |y| < 2^26 (NaN and infinity are above), |y| < 2^-28 (tiny),
            // and the low 29 bits within compandMargin of 2^28 (close to a
            // midpoint).
            const __mmask16 inRange = _mm512_cmplt_epi32_mask (a, _mm512_set1_epi32 (0x41900000));
            const __mmask16 small = _mm512_cmplt_epi32_mask (a, _mm512_set1_epi32 (0x3e300000));
            const __mmask16 close = _mm512_cmple_epu32_mask (_mm512_and_si512 (_mm512_add_epi32 (low, _mm512_set1_epi32 (static_cast<int> (compandMargin - 0x10000000))),
                                                                               _mm512_set1_epi32 (0x1fffffff)),
                                                             _mm512_set1_epi32 (2 * compandMargin));

            // Tiny arguments (silence, decaying tails): asinh rounds to the
            // argument itself, divided directly as the scalar code does.
            if (small != 0)
            {
                _mm256_mask_store_ps (o, static_cast<__mmask8> (small), _mm512_cvtpd_ps (_mm512_div_pd (y0, splat (6.0))));
                _mm256_mask_store_ps (o + 8, static_cast<__mmask8> (small >> 8), _mm512_cvtpd_ps (_mm512_div_pd (y1, splat (6.0))));
            }
            open[t] = static_cast<unsigned> (_kandn_mask16 (small, _kor_mask16 (_knot_mask16 (inRange), close)));
        }
    }

    // Eight doubles from p; in a part group, 0 in the lanes past its frames.
    template <bool full>
    OSTRAWEN_AVX512_INLINE __m512d load (__mmask8 lanes, const double* p)
    {
        return full ? _mm512_loadu_pd (p) : _mm512_maskz_loadu_pd (lanes, p);
    }

    // Taps i ... i + taps - 1: the raw features stored, y = 256 x of their
    // companded inputs returned (y[2 t]: lanes 0 ... 7 of tap i + t,
    // y[2 t + 1]: lanes 8 ... 15). A whole tap's companded input is its
    // stored sample, as if read from a companded history.
    template <bool full, int taps>
    OSTRAWEN_AVX512_INLINE void interpolateTaps (const double* history, const TapPlan& plan, int i, __mmask8 low, __mmask8 high, Features& out, __m512d* y)
    {
#pragma GCC unroll 4
        for (int t = 0; t < taps; ++t)
        {
            const double* newer = history - plan.delays[i + t];
            const __m512d f = splat (plan.fractions[i + t]);
            const bool whole = plan.fractions[i + t] == 0.0;
            const __m512d a0 = load<full> (low, newer);
            const __m512d a1 = load<full> (high, newer + 8);
            const __m512d raw0 = add (a0, mul (sub (load<full> (low, newer - 1), a0), f));
            const __m512d raw1 = add (a1, mul (sub (load<full> (high, newer + 7), a1), f));
            _mm256_store_ps (out.value[i + t], _mm512_cvtpd_ps (raw0));
            _mm256_store_ps (out.value[i + t] + 8, _mm512_cvtpd_ps (raw1));
            y[2 * t] = mul (splat (256.0), whole ? a0 : raw0);
            y[2 * t + 1] = mul (splat (256.0), whole ? a1 : raw1);
        }
    }

    // The features of a group; with `full`, all sixteen lanes hold frames
    // and no lane needs masking. The lanes the fast companding leaves open
    // are redone once after all taps, from the same interpolation written
    // out in scalar code.
    template <bool full>
    OSTRAWEN_AVX512_INLINE void featuresOf (const double* history, const TapPlan& plan, int frames, Features& out)
    {
        const __mmask16 lanes = full ? static_cast<__mmask16> (0xffff) : frameLanes (frames);
        const __mmask8 low = static_cast<__mmask8> (lanes), high = static_cast<__mmask8> (lanes >> 8);

        std::uint16_t redo[numTaps];
        unsigned anyRedo = 0;

        // Software pipelined: each step interpolates the next tap and takes
        // its square roots before it finishes the companding of the tap
        // before, so that the long square roots are done by the time their
        // results are needed. (Two taps per step hold more registers than
        // the processor has and measured slower.)
        constexpr int step = 1;
        static_assert (numTaps % step == 0);
        __m512d y[2 * step], w[2 * step];
        interpolateTaps<full, step> (history, plan, 0, low, high, out, y);
        asinhArguments<2 * step> (y, w);
        for (int i = 0;; i += step)
        {
            __m512d nextY[2 * step], nextW[2 * step];
            const bool more = i + step < numTaps;
            if (more)
            {
                interpolateTaps<full, step> (history, plan, i + step, low, high, out, nextY);
                asinhArguments<2 * step> (nextY, nextW);
            }

            unsigned open[step];
            compandTaps<step> (y, w, out.value[numTaps + i], open);
#pragma GCC unroll 4
            for (int t = 0; t < step; ++t)
            {
                redo[i + t] = static_cast<std::uint16_t> (open[t] & lanes);
                anyRedo |= open[t] & lanes;
            }

            if (! more)
                break;
#pragma GCC unroll 4
            for (int k = 0; k < 2 * step; ++k)
            {
                y[k] = nextY[k];
                w[k] = nextW[k];
            }
        }

        if (anyRedo != 0)
        {
            for (int i = 0; i < numTaps; ++i)
            {
                const double* newer = history - plan.delays[i];
                const double f = plan.fractions[i];
                for (unsigned open = redo[i]; open != 0; open &= open - 1)
                {
                    const int l = __builtin_ctz (open);
                    const double a = newer[l];
                    out.value[numTaps + i][l] = math::compandedFeature (f == 0.0 ? a : a + (newer[l - 1] - a) * f);
                }
            }
        }
    }

    OSTRAWEN_AVX512
    void features (const double* history, const TapPlan& plan, int frames, Features& out) noexcept
    {
        if (frames >= laneFrames)
        {
            featuresOf<true> (history, plan, frames, out);
            return;
        }

        featuresOf<false> (history, plan, frames, out);

        // Lanes past the frames hold 0.
        const __mmask16 lanes = frameLanes (frames);
        for (int i = numTaps; i < numFeatures; ++i)
            _mm512_store_ps (out.value[i], _mm512_maskz_mov_ps (lanes, _mm512_load_ps (out.value[i])));
    }

    // All 24 first-layer sums of the sixteen lanes stay in registers while
    // the 76 features go by.
    OSTRAWEN_AVX512
    void network (const FeatureRows& in, int frames, float* sums) noexcept
    {
        const __mmask16 lanes = frameLanes (frames);
        alignas (64) float h1[numHidden1][laneFrames];
        {
            __m512 s[numHidden1];
#pragma GCC unroll 24
            for (int j = 0; j < numHidden1; ++j)
                s[j] = _mm512_setzero_ps();

            for (int i = 0; i < numFeatures; ++i)
            {
                const __m512 f = _mm512_loadu_ps (in.row[i]);
                const float* w = data::w0[i];
#pragma GCC unroll 24
                for (int j = 0; j < numHidden1; ++j)
                    s[j] = _mm512_add_ps (s[j], _mm512_mul_ps (f, weight (w[j])));
            }

#pragma GCC unroll 24
            for (int j = 0; j < numHidden1; ++j)
                _mm512_store_ps (h1[j], s[j]);
        }
        activateRows<numHidden1> (h1);

        alignas (64) float h2[numHidden2][laneFrames];
        {
            __m512 t[numHidden2];
#pragma GCC unroll 12
            for (int k = 0; k < numHidden2; ++k)
                t[k] = _mm512_setzero_ps();

            for (int j = 0; j < numHidden1; ++j)
            {
                const __m512 h = _mm512_load_ps (h1[j]);
                const float* w = data::w1[j];
#pragma GCC unroll 12
                for (int k = 0; k < numHidden2; ++k)
                    t[k] = _mm512_add_ps (t[k], _mm512_mul_ps (h, weight (w[k])));
            }

#pragma GCC unroll 12
            for (int k = 0; k < numHidden2; ++k)
                _mm512_store_ps (h2[k], t[k]);
        }
        activateRows<numHidden2> (h2);

        __m512 o = _mm512_setzero_ps();
        for (int k = 0; k < numHidden2; ++k)
            o = _mm512_add_ps (o, _mm512_mul_ps (_mm512_load_ps (h2[k]), weight (data::outputWeights[k])));

        _mm512_mask_storeu_ps (sums, lanes, o);
    }

    // activation (x) in double for eight lanes, tableTanh's Hermite form in
    // its own order of operations; lanes with |x| >= 8 or NaN are marked in
    // `outside` (and come out as nonsense).
    OSTRAWEN_AVX512_INLINE __m512d tableActivation8 (__m512d x, __mmask8& outside)
    {
        const __m512d sign = splat (-0.0);
        const __m512d a = _mm512_andnot_pd (sign, x);
        const __mmask8 inside = _mm512_cmp_pd_mask (a, splat (8.0), _CMP_LT_OQ);
        outside = static_cast<__mmask8> (~inside);

        const __m512d p = _mm512_maskz_mul_pd (inside, a, splat (512.0));
        const __m256i index = _mm512_cvttpd_epi32 (p);
        const __m512d f = sub (p, _mm512_cvtepi32_pd (index));

        // Rows i and i + 1 of the table lie side by side: one 32-byte row
        // per lane holds T0 D0 T1 D1.
        alignas (32) std::int32_t offset[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (offset), _mm256_slli_epi32 (index, 4));
        asm(""
            : "+m"(offset));
        const Columns row = transposedRows (reinterpret_cast<const char*> (tanhTable), offset);

        const __m512d f2 = mul (f, f);
        const __m512d f3 = mul (f2, f);
        const __m512d twoF3 = mul (splat (2.0), f3);
        const __m512d twoF2 = mul (splat (2.0), f2);
        const __m512d threeF2 = mul (splat (3.0), f2);
        const __m512d invSteps = splat (1.0 / 512.0);

        const __m512d h00 = add (sub (twoF3, threeF2), splat (1.0));
        const __m512d h10 = add (sub (f3, twoF2), f);
        const __m512d h01 = sub (threeF2, twoF3);
        const __m512d h11 = sub (f3, f2);

        __m512d r = mul (h00, row.c0);
        r = add (r, mul (mul (h10, row.c1), invSteps));
        r = add (r, mul (h01, row.c2));
        r = add (r, mul (mul (h11, row.c3), invSteps));
        return _mm512_or_pd (r, _mm512_and_pd (sign, x));
    }

    OSTRAWEN_AVX512
    void outputStage (const float* sums, double* parts, int frames) noexcept
    {
        for (int l = 0; l < frames; l += 8)
        {
            const __mmask8 lanes = frames - l >= 8 ? 0xff : static_cast<__mmask8> ((1u << (frames - l)) - 1);
            const __m512d x = mul (splat (outputPreScale), _mm512_cvtps_pd (_mm256_maskz_loadu_ps (lanes, sums + l)));
            __mmask8 outside;
            const __m512d part = mul (splat (outputPostScale), tableActivation8 (x, outside));
            _mm512_mask_storeu_pd (parts + l, lanes, part);

            if (const unsigned redo = outside & lanes; redo != 0)
                for (int k = 0; k < 8; ++k)
                    if ((redo >> k) & 1)
                        parts[l + k] = drive::outputStage (sums[l + k]);
        }
    }

    // The network's own code, a layer of 24 rows at a time.
    OSTRAWEN_AVX512
    void activate (const float* x, float* y, int count) noexcept
    {
        constexpr int rows = numHidden1;
        for (int i = 0; i < count; i += rows * laneFrames)
        {
            const int n = count - i < rows * laneFrames ? count - i : rows * laneFrames;
            alignas (64) float v[rows][laneFrames];
            for (int r = 0; r < rows; ++r)
            {
                const int left = n - r * laneFrames;
                _mm512_store_ps (v[r], _mm512_maskz_loadu_ps (frameLanes (left < 0 ? 0 : left), x + i + r * laneFrames));
            }
            activateRows<rows> (v);
            for (int r = 0; r * laneFrames < n; ++r)
                _mm512_mask_storeu_ps (y + i + r * laneFrames, frameLanes (n - r * laneFrames), _mm512_load_ps (v[r]));
        }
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

    bool processorHasAvx512() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
            && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw")
            && __builtin_cpu_supports ("fma");
    }
}

const Implementation& avx512() noexcept
{
    static const Implementation implementation { "avx512", processorHasAvx512(), &compand, &features, &network,
                                                 &outputStage, &activate, &approximateCompand, compandMargin };
    return implementation;
}

} // namespace ostrawen::drive::kernels

#else

namespace ostrawen::drive::kernels
{

const Implementation& avx512() noexcept
{
    static const Implementation implementation { "avx512", false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0 };
    return implementation;
}

} // namespace ostrawen::drive::kernels

#endif
