/*
 * Plans where the taps read, supplies the portable versions of the model's inner loops and picks
 * the implementation that runs. A group's inputs come either from wholeTapRows, which points into
 * the rings, or from the features kernel by way of rowsOf; the network kernel turns them into one
 * sum per frame, and outputStage turns the sums into audio. Both row builders return bare
 * pointers, so the rings or the Features must outlive the rows.
 */
#include "dsp/DriveKernels.h"

#include "dsp/DriveActivation.h"
#include "dsp/DriveKernelMath.h"
#include "dsp/DriveWeights.h"

namespace ostrawen::drive::kernels
{

void planTaps (TapPlan& plan, const std::int32_t* delays, const double* fractions) noexcept
{
    // Starting from a fresh plan puts wholeTaps back to true, so an earlier rate's fractions
    // cannot linger in it.
    plan = TapPlan();
    for (int i = 0; i < numTaps; ++i)
    {
        plan.delays[i] = delays[i];
        plan.fractions[i] = fractions[i];
        plan.wholeTaps = plan.wholeTaps && fractions[i] == 0.0;
    }
}

FeatureRows rowsOf (const Features& features) noexcept
{
    FeatureRows rows;
    for (int i = 0; i < numFeatures; ++i)
        rows.row[i] = features.value[i];
    return rows;
}

FeatureRows wholeTapRows (const float* raw, const float* companded, const TapPlan& plan) noexcept
{
    FeatureRows rows;
    for (int i = 0; i < numTaps; ++i)
    {
        // Row entry l is then raw[l - delay]: with a delay of 5, lane 2 reads raw[-3], so older
        // samples must lie in front of the pointer.
        rows.row[i] = raw - plan.delays[i];
        rows.row[numTaps + i] = companded - plan.delays[i];
    }
    return rows;
}

// The plain C++ kernels: each loop over the lanes is written so that the
// compiler can vectorise it, and each lane does the scalar arithmetic of one
// frame in its order.
namespace
{
    constexpr int numHidden1 = 24;
    constexpr int numHidden2 = 12;

    void compand (const double* v, float* c, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            c[i] = math::compandedFeature (v[i]);
    }

    void features (const double* history, const TapPlan& plan, int frames, Features& out) noexcept
    {
        for (int i = 0; i < numTaps; ++i)
        {
            // A whole tap's companded input is its stored sample, as if read
            // from a companded history.
            const double* newer = history - plan.delays[i];
            const double f = plan.fractions[i];
            float* raw = out.value[i];
            double inputs[laneFrames];
            for (int l = 0; l < frames; ++l)
            {
                const double a = newer[l];
                // newer[l - 1] is the next older sample: with a = 1, an older neighbour of 3 and f
                // = 0.25 the tap reads 1.5.
                const double interpolated = a + (newer[l - 1] - a) * f;
                raw[l] = static_cast<float> (interpolated);
                // With f = 0 the formula can still differ from a: it turns -0.0 into +0.0, and an
                // infinite neighbour into NaN.
                inputs[l] = f == 0.0 ? a : interpolated;
            }

            float* companded = out.value[numTaps + i];
            compand (inputs, companded, frames);
            for (int l = frames; l < laneFrames; ++l)
                raw[l] = companded[l] = 0.0f;
        }
    }

    void activate (const float* x, float* y, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            y[i] = static_cast<float> (activation (x[i]));
    }

    void network (const FeatureRows& in, int frames, float* sums) noexcept
    {
        float sum1[numHidden1][laneFrames] {};
        for (int i = 0; i < numFeatures; ++i)
        {
            float f[laneFrames];
            // Lanes past the group's frames are zeroed here, so the inner loops can run a fixed 16
            // lanes whatever the rows hold there.
            for (int l = 0; l < laneFrames; ++l)
                f[l] = l < frames ? in.row[i][l] : 0.0f;
            for (int j = 0; j < numHidden1; ++j)
            {
                const float w = data::w0[i][j];
                // Float sums depend on their order. With the features outermost, a lane adds its
                // terms in index order, which the other versions must repeat to match bit for bit.
                for (int l = 0; l < laneFrames; ++l)
                    sum1[j][l] += f[l] * w;
            }
        }

        float h1[numHidden1][laneFrames];
        activate (sum1[0], h1[0], numHidden1 * laneFrames);

        float sum2[numHidden2][laneFrames] {};
        for (int j = 0; j < numHidden1; ++j)
            for (int k = 0; k < numHidden2; ++k)
            {
                const float w = data::w1[j][k];
                for (int l = 0; l < laneFrames; ++l)
                    sum2[k][l] += h1[j][l] * w;
            }

        float h2[numHidden2][laneFrames];
        activate (sum2[0], h2[0], numHidden2 * laneFrames);

        float o[laneFrames] {};
        for (int k = 0; k < numHidden2; ++k)
            for (int l = 0; l < laneFrames; ++l)
                o[l] += h2[k][l] * data::outputWeights[k];

        for (int l = 0; l < frames; ++l)
            sums[l] = o[l];
    }

    void outputStage (const float* sums, double* parts, int frames) noexcept
    {
        for (int l = 0; l < frames; ++l)
            parts[l] = drive::outputStage (sums[l]);
    }
}

const Implementation& portable() noexcept
{
    static const Implementation implementation { "portable", true, &compand, &features, &network, &outputStage,
                                                 &activate, nullptr, 0 };
    return implementation;
}

const Implementation& chosen() noexcept
{
    // Chosen once, on the first call, and then kept. The order of the tests matters, because a
    // processor with AVX-512 normally passes the AVX2 test too.
    static const Implementation& widest = []() -> const Implementation& {
#if ! defined(THRENNOX_PORTABLE_KERNELS)
        if (avx512().available)
            return avx512();
        if (avx2().available)
            return avx2();
#endif
        return portable();
    }();

    return widest;
}

} // namespace ostrawen::drive::kernels
