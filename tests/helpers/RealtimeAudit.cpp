/*
 * Replaces the C and C++ allocation functions and the pthread locking calls for the whole test
 * program, each replacement counting the call and then passing it on to the real implementation.
 * The counters and the switch that arms them belong to one thread, so begin, the audited code and
 * end must run on the same thread. Outside that span calls are forwarded uncounted. An
 * address-sanitized build keeps the sanitizer's allocator and counts through its hook, while the
 * lock wrappers stay the same.
 */
#include "RealtimeAudit.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

extern "C"
{
    // The C library's own entry points, declared here so that the replacements can reach the real
    // allocator directly. Calling malloc by name would come straight back into the replacement,
    // and looking it up with dlsym could itself allocate.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// Per thread, so work on other threads never enters the count and counting needs no lock of its
// own.
thread_local bool active = false;
thread_local long allocations = 0;
thread_local long locks = 0;

inline void countAllocation() noexcept
{
    if (active)
        ++allocations;
}

inline void countLock() noexcept
{
    if (active)
        ++locks;
}

template <typename Function>
Function next (const char* name) noexcept
{
    // RTLD_NEXT searches the objects after this one, which finds the library's function and not
    // the wrapper of the same name.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
}

namespace audit
{
void begin() noexcept
{
    // Counting starts from zero each time, so spans do not nest: a second begin discards what the
    // first had counted.
    allocations = 0;
    locks = 0;
    active = true;
}

Counts end() noexcept
{
    active = false;
    return { allocations, locks };
}
}

//==============================================================================
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator must stay in place; it calls this hook for every
// allocation (malloc, new and the aligned forms alike) on the allocating thread.
extern "C" void __sanitizer_malloc_hook (const volatile void*, size_t)
{
    countAllocation();
}
#else
extern "C"
{
    void* malloc (size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }
    void* calloc (size_t n, size_t size)
    {
        countAllocation();
        return __libc_calloc (n, size);
    }
    void* realloc (void* p, size_t size)
    {
        // Counts one for each call, whether or not the block has to move.
        countAllocation();
        return __libc_realloc (p, size);
    }
    // Releases are passed on uncounted.
    void free (void* p) { __libc_free (p); }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        countAllocation();
        *out = __libc_memalign (alignment, size);
        return *out != nullptr ? 0 : 12;
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }
}

//==============================================================================
void* operator new (size_t size)
{
    countAllocation();
    // A request for zero bytes becomes one byte, because operator new must return a non-null
    // pointer, while an allocator may answer a size of zero with null, which would be taken here
    // for exhausted memory.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Counted once, inside the single-object form it forwards to.
void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    // Counted before the attempt, so a request that fails and returns null is included.
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new (size_t size, std::align_val_t alignment)
{
    countAllocation();
    if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

// Every form of delete can share one release call, since each matching new takes its block from
// the same C library heap, aligned blocks included; size and alignment are not needed.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
#endif

//==============================================================================
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        // The real function is looked up on the first call and kept for later ones.
        static const auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        countLock();
        return real (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        static const auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
        // An attempt counts even when the mutex is busy and the call returns without it.
        countLock();
        return real (m);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
        countLock();
        return real (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
        countLock();
        return real (l);
    }

    int pthread_spin_lock (pthread_spinlock_t* l)
    {
        static const auto real = next<int (*) (pthread_spinlock_t*)> ("pthread_spin_lock");
        countLock();
        return real (l);
    }
}
