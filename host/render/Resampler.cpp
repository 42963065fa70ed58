/*
 * Runs soxr in pull mode: read asks the converter for output, and the converter calls supply when
 * it needs input. supply fills the one input buffer through the pull callback and hands soxr a
 * pointer to it, so each call overwrites the chunk before. The converter also holds the object's
 * address, so the object has to stay in place while it is in use.
 */
#include "render/Resampler.h"

#include <soxr.h>

namespace render
{

namespace
{
    constexpr int inputChunkFrames = 4096;
}

void Resampler::Delete::operator() (soxr* converter) const noexcept
{
    soxr_delete (converter);
}

// The buffer holds one full chunk of interleaved samples: 4096 frames in stereo are 8192 floats.
Resampler::Resampler (int numChannels, Pull pullInput)
    : pull (std::move (pullInput)), channels (numChannels), input (static_cast<size_t> (inputChunkFrames * numChannels))
{
}

Resampler::~Resampler() = default;

std::unique_ptr<Resampler> Resampler::create (double inputRate, double outputRate, int numChannels, Pull pull,
                                              juce::String& error)
{
    std::unique_ptr<Resampler> resampler (new Resampler (numChannels, std::move (pull)));

    const auto io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec (SOXR_HQ, 0);
    soxr_error_t failure = nullptr;
    resampler->converter.reset (soxr_create (inputRate, outputRate, static_cast<unsigned> (numChannels), &failure,
                                             &io, &quality, nullptr));

    if (resampler->converter == nullptr || failure != nullptr)
    {
        error = juce::String ("the resampler refused ") + juce::String (inputRate) + " to " + juce::String (outputRate)
              + " Hz (" + soxr_strerror (failure) + ")";
        return nullptr;
    }

    // The last argument caps a request at the frames the input buffer can hold.
    failure = soxr_set_input_fn (resampler->converter.get(), supply, resampler.get(), inputChunkFrames);

    if (failure != nullptr)
    {
        error = juce::String ("the resampler cannot be fed (") + soxr_strerror (failure) + ")";
        return nullptr;
    }

    return resampler;
}

size_t Resampler::supply (void* state, const void** data, size_t requestedFrames)
{
    auto& self = *static_cast<Resampler*> (state);
    // Caps the request again, since pull writes straight into the fixed buffer.
    const auto wanted = static_cast<int> (std::min<size_t> (requestedFrames, inputChunkFrames));
    const int got = wanted > 0 ? self.pull (self.input.data(), wanted) : 0;

    // A length of 0 with the data pointer set is the end of the input.
    *data = self.input.data();
    // A negative count from pull is turned into 0 and so ends the input, where a plain cast would
    // make it a huge size.
    return static_cast<size_t> (std::max (got, 0));
}

int Resampler::read (float* frames, int numFrames)
{
    int done = 0;

    // soxr_output may return less than asked before the end; keep asking
    // until it gives nothing at all.
    while (done < numFrames)
    {
        // The offset counts floats, not frames: after 100 stereo frames, writing goes on at float
        // 200.
        const auto made = soxr_output (converter.get(), frames + static_cast<size_t> (done * channels),
                                       static_cast<size_t> (numFrames - done));

        if (made == 0)
            break;

        done += static_cast<int> (made);
    }

    return done;
}

} // namespace render
