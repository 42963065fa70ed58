#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

struct soxr;

namespace render
{

// Sample-rate conversion of a stream of interleaved float frames through
// libsoxr at its high-quality setting: linear phase, 20-bit precision, the
// lower rate's band kept to 91 % of its Nyquist frequency. Output sample n is
// input time n / outputRate: the converter's own delay is taken out.
class Resampler
{
public:
    // Fills `frames` with up to `maxFrames` interleaved input frames and
    // returns how many; 0 means the input has ended.
    using Pull = std::function<int (float* frames, int maxFrames)>;

    // Null with `error` set when the converter cannot be made.
    static std::unique_ptr<Resampler> create (double inputRate, double outputRate, int numChannels, Pull pull,
                                              juce::String& error);
    ~Resampler();

    // Writes up to `numFrames` converted interleaved frames and returns how
    // many; fewer only once the input has ended and everything is out.
    int read (float* frames, int numFrames);

private:
    Resampler (int numChannels, Pull pull);

    static size_t supply (void* self, const void** data, size_t requestedFrames);

    struct Delete
    {
        void operator() (soxr*) const noexcept;
    };

    std::unique_ptr<soxr, Delete> converter;
    Pull pull;
    int channels;
    std::vector<float> input;
};

} // namespace render
