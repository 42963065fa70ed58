#pragma once

// The per-sample loops are also compiled for AVX2 (x86-64-v3) and AVX-512
// (x86-64-v4) processors and the best version is chosen when the library
// loads. All compute the same values: no fused multiply-adds are formed (see
// CMakeLists.txt). A build configured with THRENNOX_PORTABLE_KERNELS has the
// portable version only.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && ! defined(__clang__) \
    && ! defined(THRENNOX_PORTABLE_KERNELS)
#define OSTRAWEN_WIDE_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define OSTRAWEN_WIDE_CLONES
#endif

// A step of such a loop, inlined into it (and so into each version).
#if defined(__GNUC__)
#define OSTRAWEN_SAMPLE_STEP __attribute__ ((always_inline)) inline
#else
#define OSTRAWEN_SAMPLE_STEP inline
#endif
