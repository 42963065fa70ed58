#include "dsp/DriveKernels.h"

#include "dsp/DriveActivation.h"
#include "dsp/DriveKernelMath.h"
#include "dsp/DriveWeights.h"

#include <algorithm>

namespace ostrawen::drive::kernels
{

namespace
{
    constexpr int numHidden1 = 24;
    constexpr int numHidden2 = 12;

    // Chosen once when the library loads: the widest the processor has.
    enum class Width { portable, avx2, avx512 };

    Width chooseWidth() noexcept
    {
        if (avx512::available())
            return Width::avx512;
        if (avx2::available())
            return Width::avx2;
        return Width::portable;
    }

    const Width width = chooseWidth();

    void activateLayer (const float* in, float* out, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
            out[j] = static_cast<float> (activation (in[j]));
    }

    // Every sum adds its terms in index order, in single precision.
    template <int models>
    void runNetworks (const float* const* features, float* outputs) noexcept
    {
        float sum1[models][numHidden1] {};

        for (int i = 0; i < numFeatures; ++i)
            for (int m = 0; m < models; ++m)
                for (int j = 0; j < numHidden1; ++j)
                    sum1[m][j] += features[m][i] * data::w0[i][j];

        for (int m = 0; m < models; ++m)
        {
            float h1[numHidden1];
            activateLayer (sum1[m], h1, numHidden1);

            float sum2[numHidden2] {};
            for (int j = 0; j < numHidden1; ++j)
                for (int k = 0; k < numHidden2; ++k)
                    sum2[k] += h1[j] * data::w1[j][k];

            float h2[numHidden2];
            activateLayer (sum2, h2, numHidden2);

            float o = 0.0f;
            for (int k = 0; k < numHidden2; ++k)
                o += h2[k] * data::outputWeights[k];
            outputs[m] = o;
        }
    }

    // The sample `delay` frames back; the newest is not in the ring yet.
    inline double sampleAt (const TapSource& s, std::int32_t delay) noexcept
    {
        return delay == 0 ? s.newest : s.history[-delay];
    }

    inline float companded (const TapSource& s, std::int32_t delay) noexcept
    {
        return delay == 0 ? s.newestCompanded : s.companded[-delay];
    }
}

void planTaps (TapPlan& plan, const std::int32_t* delays, const double* fractions) noexcept
{
    plan = TapPlan();
    for (int i = 0; i < numTaps; ++i)
    {
        plan.delays[i] = delays[i];
        plan.fractions[i] = fractions[i];
        plan.wholeTaps = plan.wholeTaps && fractions[i] == 0.0;
        plan.consecutive = plan.consecutive && (i >= 32 || (delays[i] == i && fractions[i] == 0.0));
    }

    for (int g = 0; g < 5; ++g)
    {
        const std::int32_t* d = plan.delays + 8 * g;
        const std::int32_t newestTap = *std::min_element (d, d + 8);
        const std::int32_t oldestTap = *std::max_element (d, d + 8);

        // Sixteen samples reach from the oldest tap's older neighbour to
        // the newest tap.
        plan.windowed[g] = oldestTap + 1 - newestTap < 16;
        plan.windowStart[g] = oldestTap + 1;
        for (int k = 0; k < 8; ++k)
        {
            plan.newerIndex[g][k] = oldestTap + 1 - d[k];
            plan.olderIndex[g][k] = oldestTap - d[k];
            if (d[k] == 0)
                plan.newestTaps[g] = static_cast<std::uint8_t> (plan.newestTaps[g] | (1u << k));
        }
    }
}

void interleave (const float* features0, const float* features1, float* paired) noexcept
{
    for (int i = 0; i < numFeatures; ++i)
    {
        paired[2 * i] = features0[i];
        paired[2 * i + 1] = features1[i];
    }
}

void deinterleave (const float* paired, float* features0, float* features1) noexcept
{
    for (int i = 0; i < numFeatures; ++i)
    {
        features0[i] = paired[2 * i];
        features1[i] = paired[2 * i + 1];
    }
}

void wholeFeatures (const TapSource& source, const TapPlan& plan, float* out, int stride) noexcept
{
    float* companded = out + stride * numTaps;
    out[0] = static_cast<float> (sampleAt (source, plan.delays[0]));
    companded[0] = kernels::companded (source, plan.delays[0]);

    if (plan.consecutive)
    {
        for (int i = 1; i < 32; ++i)
        {
            out[stride * i] = static_cast<float> (source.history[-i]);
            companded[stride * i] = source.companded[-i];
        }
    }

    for (int i = plan.consecutive ? 32 : 1; i < numTaps; ++i)
    {
        out[stride * i] = static_cast<float> (sampleAt (source, plan.delays[i]));
        companded[stride * i] = kernels::companded (source, plan.delays[i]);
    }
}

void interpolatedRaw (const TapSource& source, const TapPlan& plan, float* out, int stride, double* compandInputs) noexcept
{
    for (int i = 0; i < numTaps; ++i)
    {
        const std::int32_t d = plan.delays[i];
        const double a = sampleAt (source, d);
        const double b = source.history[-d - 1];
        const double raw = a + (b - a) * plan.fractions[i];
        out[stride * i] = static_cast<float> (raw);

        // A whole tap's companded input is its stored sample, as if read
        // from a companded history.
        compandInputs[i] = plan.fractions[i] == 0.0 ? a : raw;
    }
}

namespace portable
{
    namespace
    {
        void writeFeatures (const TapSource& source, const TapPlan& plan, float* out, int stride) noexcept
        {
            if (plan.wholeTaps)
            {
                wholeFeatures (source, plan, out, stride);
                return;
            }

            double inputs[numTaps];
            interpolatedRaw (source, plan, out, stride, inputs);
            for (int i = 0; i < numTaps; ++i)
                out[stride * (numTaps + i)] = math::compandedFeature (inputs[i]);
        }
    }

    void features (const TapSource& source, const TapPlan& plan, float* features) noexcept
    {
        writeFeatures (source, plan, features, 1);
    }

    void pairedFeatures (const TapSource& source0, const TapSource& source1, const TapPlan& plan, float* paired) noexcept
    {
        writeFeatures (source0, plan, paired, 2);
        writeFeatures (source1, plan, paired + 1, 2);
    }

    void compandPair (double v0, double v1, float& c0, float& c1) noexcept
    {
        c0 = math::compandedFeature (v0);
        c1 = math::compandedFeature (v1);
    }

    float network (const float* features) noexcept
    {
        float o = 0.0f;
        runNetworks<1> (&features, &o);
        return o;
    }

    void networkPaired (const float* paired, float& o0, float& o1) noexcept
    {
        float f[2][numFeatures];
        deinterleave (paired, f[0], f[1]);
        const float* features[2] = { f[0], f[1] };
        float o[2];
        runNetworks<2> (features, o);
        o0 = o[0];
        o1 = o[1];
    }

    void compand (const double* raw, float* feature, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            feature[i] = math::compandedFeature (raw[i]);
    }

    void activate (const float* x, float* y, int count) noexcept
    {
        activateLayer (x, y, count);
    }
}

void features (const TapSource& source, const TapPlan& plan, float* out) noexcept
{
    switch (width)
    {
        case Width::avx512: avx512::features (source, plan, out); break;
        case Width::avx2: avx2::features (source, plan, out); break;
        default: portable::features (source, plan, out); break;
    }
}

void pairedFeatures (const TapSource& source0, const TapSource& source1, const TapPlan& plan, float* paired) noexcept
{
    switch (width)
    {
        case Width::avx512: avx512::pairedFeatures (source0, source1, plan, paired); break;
        case Width::avx2: avx2::pairedFeatures (source0, source1, plan, paired); break;
        default: portable::pairedFeatures (source0, source1, plan, paired); break;
    }
}

void compandPair (double v0, double v1, float& c0, float& c1) noexcept
{
    switch (width)
    {
        case Width::avx512: avx512::compandPair (v0, v1, c0, c1); break;
        case Width::avx2: avx2::compandPair (v0, v1, c0, c1); break;
        default: portable::compandPair (v0, v1, c0, c1); break;
    }
}

float network (const float* features) noexcept
{
    switch (width)
    {
        case Width::avx512: return avx512::network (features);
        case Width::avx2: return avx2::network (features);
        default: return portable::network (features);
    }
}

void networkPaired (const float* paired, float& o0, float& o1) noexcept
{
    switch (width)
    {
        case Width::avx512: avx512::networkPaired (paired, o0, o1); break;
        case Width::avx2: avx2::networkPaired (paired, o0, o1); break;
        default: portable::networkPaired (paired, o0, o1); break;
    }
}

void compand (const double* raw, float* feature, int count) noexcept
{
    switch (width)
    {
        case Width::avx512: avx512::compand (raw, feature, count); break;
        case Width::avx2: avx2::compand (raw, feature, count); break;
        default: portable::compand (raw, feature, count); break;
    }
}

} // namespace ostrawen::drive::kernels
