#include "dsp/DriveKernels.h"

#include "dsp/DriveActivation.h"
#include "dsp/DriveKernelMath.h"
#include "dsp/DriveWeights.h"

namespace ostrawen::drive::kernels
{

namespace
{
    constexpr int numInputs = 76;
    constexpr int numHidden1 = 24;
    constexpr int numHidden2 = 12;

    // Chosen once when the library loads.
    const bool useAvx2 = avx2::available();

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

        for (int i = 0; i < numInputs; ++i)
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
}

namespace portable
{
    float network (const float* features) noexcept
    {
        float o = 0.0f;
        runNetworks<1> (&features, &o);
        return o;
    }

    void networkPair (const float* features0, const float* features1, float& o0, float& o1) noexcept
    {
        const float* features[2] = { features0, features1 };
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
}

float network (const float* features) noexcept
{
    return useAvx2 ? avx2::network (features) : portable::network (features);
}

void networkPair (const float* features0, const float* features1, float& o0, float& o1) noexcept
{
    if (useAvx2)
        avx2::networkPair (features0, features1, o0, o1);
    else
        portable::networkPair (features0, features1, o0, o1);
}

void compand (const double* raw, float* feature, int count) noexcept
{
    if (useAvx2)
        avx2::compand (raw, feature, count);
    else
        portable::compand (raw, feature, count);
}

} // namespace ostrawen::drive::kernels
