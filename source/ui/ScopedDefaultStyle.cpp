#include "ui/ScopedDefaultStyle.h"

#include <algorithm>
#include <vector>

namespace ui
{
namespace
{
    // The installed styles, oldest first, and the default that was in force
    // before the first of them. Weak references, because a host or another
    // plug-in may delete its own look-and-feel at any time.
    struct Installed
    {
        std::vector<const ScopedDefaultStyle*> owners;
        std::vector<juce::WeakReference<juce::LookAndFeel>> styles;
        juce::WeakReference<juce::LookAndFeel> previous;
    };

    Installed& installed()
    {
        static Installed list;
        return list;
    }

    void makeDefault (juce::LookAndFeel* lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }
}

ScopedDefaultStyle::ScopedDefaultStyle (juce::LookAndFeel& styleToInstall)
    : style (styleToInstall)
{
    auto& list = installed();

    if (list.owners.empty())
        list.previous = &juce::LookAndFeel::getDefaultLookAndFeel();

    list.owners.push_back (this);
    list.styles.emplace_back (&style);
    makeDefault (&style);
}

ScopedDefaultStyle::~ScopedDefaultStyle()
{
    auto& list = installed();
    const auto position = std::find (list.owners.begin(), list.owners.end(), this);

    if (position == list.owners.end())
        return;

    const bool wasTop = position + 1 == list.owners.end();
    list.styles.erase (list.styles.begin() + (position - list.owners.begin()));
    list.owners.erase (position);

    // Leave the default alone unless this style provides it: a host may have
    // installed one of its own in the meantime.
    if (! wasTop || &juce::LookAndFeel::getDefaultLookAndFeel() != &style)
        return;

    juce::LookAndFeel* next = nullptr;

    while (next == nullptr && ! list.styles.empty())
    {
        next = list.styles.back().get();

        if (next == nullptr)
        {
            list.styles.pop_back();
            list.owners.pop_back();
        }
    }

    if (next == nullptr)
        next = list.previous.get();

    makeDefault (next);
}
}
