# THRENNOX_FUZZ builds the fuzz targets of tests/fuzz (tools/fuzz.sh
# configures a build tree of its own with it). The whole build, the framework
# included, is then compiled with clang's coverage instrumentation for
# libFuzzer and with AddressSanitizer and UndefinedBehaviorSanitizer, so a
# fault anywhere below the readers stops the run with the input that caused it.
# Included before any target is made, so that every target gets the flags.
option(THRENNOX_FUZZ "Build the fuzz targets (clang, libFuzzer, ASan and UBSan)" OFF)

if(THRENNOX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "THRENNOX_FUZZ needs clang (CC=clang CXX=clang++); tools/fuzz.sh sets it up")
    endif()

    set(thrennox_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(-fsanitize=fuzzer-no-link ${thrennox_fuzz_sanitizers})
    add_link_options(${thrennox_fuzz_sanitizers})

    # The signal path is not fuzzed; its compiler-vector lanes bind vector
    # elements to references, which clang refuses, so it takes the plain lanes.
    add_compile_definitions(OSTRAWEN_PLAIN_LANES)
endif()
