#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace ui
{
// Writes the bytes as the file's whole content (creating it, or replacing
// what it held) and reports any shortfall: a failed or short write, a failed
// flush, or a size on disk that is not the size written. The framework's own
// File::replaceWithData drops the result of its buffer flush, so a full disk
// could pass a truncated file off as written. On failure the file may hold
// part of the bytes: write into a temporary file and move it into place only
// when this returns true.
bool writeWholeFile (const juce::File& file, const void* bytes, std::size_t numBytes);
} // namespace ui
