# Speed goals live here, not in the tests. Run build/thrennox_benchmarks
# (--benchmark_filter=... picks some); for the signal path the x_realtime
# counter says how many seconds of audio one core processes per second.
file(GLOB thrennox_benchmark_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/benchmarks/*.cpp")
add_executable(thrennox_benchmarks ${thrennox_benchmark_sources})
thrennox_use_shared_code(thrennox_benchmarks)
target_link_libraries(thrennox_benchmarks PRIVATE benchmark::benchmark)
target_include_directories(thrennox_benchmarks PRIVATE "${PROJECT_SOURCE_DIR}/tests")
