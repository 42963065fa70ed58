#pragma once

#include <juce_core/juce_core.h>

namespace ui
{
// Moves `from` to `to` only if nothing exists at `to`, in one step: of two
// instances saving under the same name at the same moment, one wins and the
// other finds the name taken, so neither preset replaces the other. Returns
// false, with both paths as they were, when `to` exists or the move fails.
bool moveWithoutReplacing (const juce::File& from, const juce::File& to);
} // namespace ui
