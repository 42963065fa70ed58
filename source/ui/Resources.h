#pragma once

#include <cstddef>

// Looks resource-table entries up by name at run time, so code that draws an
// image works (and draws nothing) while that image is not in the table.
namespace ui::resources
{
struct Data
{
    const void* data = nullptr;
    size_t size = 0;

    bool isEmpty() const noexcept { return data == nullptr || size == 0; }
};

Data named (const char* resourceName) noexcept;
}
