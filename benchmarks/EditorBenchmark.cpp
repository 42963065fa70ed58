// The editor's cost on the message thread: one idle refresh tick (nothing
// changed) and one full repaint of the window with every control, in software
// rendering into an image (no display needed). Goals: an idle tick under
// 20 us, a full repaint at 960 x 600 under 8 ms.
#include "Editor.h"
#include "Processor.h"
#include "helpers/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// An editor open on a fresh processor at the given width, the user folder in
// a temporary home (the preset box lists it).
struct OpenEditor
{
    explicit OpenEditor (int width)
    {
        editor.reset (dynamic_cast<ui::Editor*> (processor.createEditor()));
        editor->setSize (width, ui::Editor::heightForWidth (width));
    }

    TemporaryHome home;
    Processor processor;
    std::unique_ptr<ui::Editor> editor;
};

void BM_EditorIdleTick (benchmark::State& state)
{
    OpenEditor open (960);
    open.editor->timerCallback();

    for (auto _ : state)
        open.editor->timerCallback();

    state.counters["full_refreshes"] = open.editor->fullRefreshCount();
}
BENCHMARK (BM_EditorIdleTick)->Unit (benchmark::kMicrosecond);

void BM_EditorFullRepaint (benchmark::State& state)
{
    const int width = static_cast<int> (state.range (0));
    OpenEditor open (width);
    juce::Image image (juce::Image::ARGB, open.editor->getWidth(), open.editor->getHeight(), true,
                       juce::SoftwareImageType());

    // The first paint decodes the images and fills the caches; the window
    // then repaints from what they hold.
    {
        juce::Graphics g (image);
        open.editor->paintEntireComponent (g, true);
    }

    for (auto _ : state)
    {
        juce::Graphics g (image);
        open.editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    state.SetLabel (juce::String (open.editor->getWidth()).toStdString() + " x "
                    + juce::String (open.editor->getHeight()).toStdString());
}
BENCHMARK (BM_EditorFullRepaint)->Arg (960)->Arg (1520)->Unit (benchmark::kMillisecond);

} // namespace
