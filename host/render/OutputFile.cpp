#include "render/OutputFile.h"

namespace render
{

OutputFile::OutputFile (const juce::File& target)
    : targetFile (target),
      temporary (target, juce::TemporaryFile::useHiddenFile)
{
}

std::unique_ptr<OutputFile> OutputFile::create (const juce::File& target, Failure& failure)
{
    const auto name = target.getFullPathName();
    const auto folder = target.getParentDirectory();

    if (target.isDirectory())
    {
        failure = fail (Exit::output, "cannot write " + name + ": it is a folder");
        return nullptr;
    }

    if (! folder.isDirectory())
    {
        failure = fail (Exit::output, "cannot write " + name + ": the folder " + folder.getFullPathName() + " does not exist");
        return nullptr;
    }

    std::unique_ptr<OutputFile> output (new OutputFile (target));
    auto stream = std::make_unique<juce::FileOutputStream> (output->temporary.getFile());

    if (stream->failedToOpen())
    {
        failure = fail (Exit::output, "cannot write " + name + ": " + stream->getStatus().getErrorMessage());
        return nullptr;
    }

    output->stream = stream.get();
    output->pendingStream = std::move (stream);
    return output;
}

Failure OutputFile::writeFailure() const
{
    const auto reason = stream != nullptr ? stream->getStatus().getErrorMessage() : juce::String();
    return fail (Exit::output, "could not write " + targetFile.getFullPathName()
                                   + (reason.isNotEmpty() ? ": " + reason : juce::String (" (disk full?)")));
}

MaybeFailure OutputFile::start (double sampleRate, int numChannels, int bitDepth)
{
    juce::WavAudioFormat wav;

    // The framework writes 32-bit WAV data as IEEE float.
    writer.reset (wav.createWriterFor (pendingStream.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                       bitDepth, {}, 0));

    if (writer == nullptr)
        return fail (Exit::output, "cannot write a " + juce::String (bitDepth) + "-bit WAV file at "
                                       + juce::String (sampleRate) + " Hz");

    pendingStream.release();   // the writer owns the stream now
    return {};
}

MaybeFailure OutputFile::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples) || stream->getStatus().failed())
        return writeFailure();

    return {};
}

MaybeFailure OutputFile::commit()
{
    if (writer == nullptr)
        return fail (Exit::output, "nothing was written to " + targetFile.getFullPathName());

    const bool flushed = stream->getStatus().wasOk() && (stream->flush(), stream->getStatus().wasOk());

    if (! flushed)
        return writeFailure();

    // Closing the writer completes the header and closes the file.
    writer.reset();
    stream = nullptr;

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail (Exit::output, "could not move the finished file into place at " + targetFile.getFullPathName());

    return {};
}

} // namespace render
