/*
 * Renders the plug-in's editor off screen and saves it as a PNG. The processor is prepared and run
 * for one silent block before the editor exists, so the editor opens on transport values that are
 * already in place. The picture goes to a temporary file first and reaches the target only once it
 * has been written without error.
 */
#include "render/EditorPicture.h"

#include "Processor.h"

#include <memory>

namespace render
{

MaybeFailure writeEditorPicture (Processor& processor, juce::AudioPlayHead& playHead, double sampleRate,
                                 std::optional<int> width, const juce::File& target)
{
    constexpr int blockSize = 512;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi);
    // The play head belongs to the caller, so the processor lets go of it once the block has been
    // played.
    processor.setPlayHead (nullptr);

    // Has to be stored before createEditor(), because the editor opens at the width held here.
    if (width)
        processor.editorWidth.store (*width);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    if (editor == nullptr)
        return fail (Exit::renderFailed, "the plug-in made no editor");

    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    juce::TemporaryFile temporary (target);
    bool written = false;

    {
        // The enclosing scope closes the stream before the file is moved over the target.
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        written = stream.openedOk() && png.writeImageToStream (picture, stream);
        // Flushing pushes out buffered bytes, so a late failure such as a full disk shows in the
        // status checked next.
        stream.flush();
        written = written && ! stream.getStatus().failed();
    }

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        return fail (Exit::output, "cannot write the picture to " + target.getFullPathName());

    return {};
}

} // namespace render
