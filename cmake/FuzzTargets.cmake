# The fuzz targets, one per reader of bytes from outside (see cmake/Fuzz.cmake):
#   thrennox_fuzz_state_block   a state block as a host or a preset file hands it over
#   thrennox_fuzz_render_state  a file given to thrennox-render with --state
file(GLOB thrennox_fuzz_helpers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/fuzz/*.h")

function(thrennox_add_fuzz_target target)
    add_executable(${target} ${ARGN} ${thrennox_fuzz_helpers})
    thrennox_use_shared_code(${target})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

thrennox_add_fuzz_target(thrennox_fuzz_state_block "${PROJECT_SOURCE_DIR}/tests/fuzz/StateBlockFuzz.cpp")

# The render tool's own code without its main(), linked as the tool links it.
file(GLOB thrennox_fuzz_render_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/host/render/*.cpp")
list(REMOVE_ITEM thrennox_fuzz_render_sources "${PROJECT_SOURCE_DIR}/host/render/Main.cpp")
thrennox_add_fuzz_target(thrennox_fuzz_render_state
    "${PROJECT_SOURCE_DIR}/tests/fuzz/RenderStateFuzz.cpp" ${thrennox_fuzz_render_sources})
target_link_libraries(thrennox_fuzz_render_state PRIVATE $<TARGET_PROPERTY:thrennox-render,LINK_LIBRARIES>)
target_compile_definitions(thrennox_fuzz_render_state PRIVATE $<TARGET_PROPERTY:thrennox-render,COMPILE_DEFINITIONS>)
