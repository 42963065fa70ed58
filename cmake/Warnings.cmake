# Warnings for the project's own code: every source file in this repository,
# in every target defined so far, builds at -Wall -Wextra (the level the signal
# path was first built at), and with THRENNOX_WARNINGS_AS_ERRORS (which
# tools/run-tests.sh turns on) any warning fails the build. The framework's
# modules, compiled inside the shared-code target, and generated files in the
# build tree keep their own flags and never fail it. Include this file last.
option(THRENNOX_WARNINGS_AS_ERRORS "Treat warnings in Thrennox's own code as errors" OFF)

set(thrennox_warning_flags -Wall -Wextra)
if(THRENNOX_WARNINGS_AS_ERRORS)
    list(APPEND thrennox_warning_flags -Werror)
endif()

function(thrennox_own_warnings directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)

    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()

        get_target_property(sources ${target} SOURCES)
        get_target_property(target_source_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_source_dir}")
            string(FIND "${path}" "${PROJECT_SOURCE_DIR}/" in_repository)
            string(FIND "${path}" "${PROJECT_BINARY_DIR}/" in_build_tree)
            if(in_repository EQUAL 0 AND NOT in_build_tree EQUAL 0 AND path MATCHES "\\.(c|cpp)$")
                # A file shared by several targets gets the flags once.
                get_property(done SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY THRENNOX_OWN_WARNINGS)
                if(NOT done)
                    set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${thrennox_warning_flags})
                    set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY THRENNOX_OWN_WARNINGS TRUE)
                endif()
            endif()
        endforeach()
    endforeach()

    foreach(subdirectory IN LISTS subdirectories)
        thrennox_own_warnings("${subdirectory}")
    endforeach()
endfunction()

thrennox_own_warnings("${PROJECT_SOURCE_DIR}")
