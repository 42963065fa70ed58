#include "render/OutputFile.h"

#include <csignal>

namespace render
{

// What the WAV writer writes to. The writer deletes the stream it is given,
// so it gets this stand-in, which passes every call on to the file's stream
// and remembers any that failed: the header writes of the writer's own
// destructor report nothing otherwise.
class OutputFile::LentStream final : public juce::OutputStream
{
public:
    LentStream (juce::FileOutputStream& fileStream, bool& failedFlag)
        : file (fileStream), failed (failedFlag)
    {
    }

    void flush() override { file.flush(); }

    bool setPosition (juce::int64 position) override
    {
        return check (file.setPosition (position));
    }

    juce::int64 getPosition() override { return file.getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        return check (file.write (data, numBytes));
    }

private:
    bool check (bool ok)
    {
        failed = failed || ! ok;
        return ok;
    }

    juce::FileOutputStream& file;
    bool& failed;
};

OutputFile::OutputFile (const juce::File& target)
    : targetFile (target),
      temporary (target, juce::TemporaryFile::useHiddenFile)
{
}

OutputFile::~OutputFile() = default;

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

#ifdef SIGXFSZ
    // Past a file-size limit (ulimit -f) the system would end the tool with
    // this signal, half way through the temporary file. Ignored, the limit
    // fails the write like a full disk, which is reported and cleaned up.
    std::signal (SIGXFSZ, SIG_IGN);
#endif

    std::unique_ptr<OutputFile> output (new OutputFile (target));
    output->stream = std::make_unique<juce::FileOutputStream> (output->temporary.getFile(), 0);

    if (output->stream->failedToOpen())
    {
        failure = fail (Exit::output, "cannot write " + name + ": " + output->stream->getStatus().getErrorMessage());
        return nullptr;
    }

    return output;
}

juce::String OutputFile::streamError() const
{
    return stream != nullptr ? stream->getStatus().getErrorMessage() : juce::String();
}

Failure OutputFile::writeFailure (const juce::String& reason) const
{
    return fail (Exit::output, "could not write " + targetFile.getFullPathName()
                                   + (reason.isNotEmpty() ? ": " + reason : juce::String (" (disk full?)")));
}

MaybeFailure OutputFile::start (double sampleRate, int numChannels, int bitDepth)
{
    juce::WavAudioFormat wav;
    auto lent = std::make_unique<LentStream> (*stream, writeFailed);

    // The framework writes 32-bit WAV data as IEEE float.
    writer.reset (wav.createWriterFor (lent.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                       bitDepth, {}, 0));

    if (writer == nullptr)
        return fail (Exit::output, "cannot write a " + juce::String (bitDepth) + "-bit WAV file at "
                                       + juce::String (sampleRate) + " Hz");

    lent.release(); // the writer owns it now

    if (writeFailed)
        return writeFailure (streamError());

    return {};
}

MaybeFailure OutputFile::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples) || writeFailed)
        return writeFailure (streamError());

    return {};
}

MaybeFailure OutputFile::commit()
{
    if (writer == nullptr)
        return fail (Exit::output, "nothing was written to " + targetFile.getFullPathName());

    // Closing the writer completes the header; then everything is synced to
    // the disk and the file closed. The file must be at least as long as the
    // data the writer put into it.
    const auto dataEnd = stream->getPosition();
    writer.reset();
    stream->flush();

    const bool written = ! writeFailed && stream->getStatus().wasOk();
    const auto reason = streamError();
    stream.reset();

    if (! written || temporary.getFile().getSize() < dataEnd)
        return writeFailure (reason);

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail (Exit::output, "could not move the finished file into place at " + targetFile.getFullPathName());

    return {};
}

} // namespace render
