/*
 * Turns a resource name into a pointer and byte count, empty if nothing is found.
 */
#include "ui/Resources.h"

#include "BinaryData.h"

namespace ui::resources
{
Data named (const char* resourceName) noexcept
{
    int size = 0;

    if (auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return { data, static_cast<size_t> (size) };

    return {};
}
}
