#pragma once

// Counts heap allocations and lock acquisitions made by the calling thread
// between begin() and end(). The test program replaces the global allocator
// (in a sanitized build it hooks the sanitizer's allocator instead) and wraps
// the pthread locking calls, so framework and library code are counted too,
// not only the plug-in's own.
namespace audit
{
struct Counts
{
    long allocations = 0;
    long locks = 0;
};

void begin() noexcept;
Counts end() noexcept;
}
