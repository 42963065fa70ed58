# Speed goals live here, not in the tests. Run build/thrennox_benchmarks; the
# x_realtime counter says how many seconds of audio one core processes per second.
file(GLOB thrennox_benchmark_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/benchmarks/*.cpp")
add_executable(thrennox_benchmarks ${thrennox_benchmark_sources})
target_link_libraries(thrennox_benchmarks PRIVATE thrennox_dsp benchmark::benchmark)
