# Three test programs, grouped so that a failure points at a subsystem:
#   thrennox_dsp_tests     the signal path alone (no framework at all)
#   thrennox_plugin_tests  processor, state, presets and editor, on the shared code
#   thrennox_host_tests    the built Thrennox.vst3 loaded the way a host loads it
# and two scripts: tests/package/ for the Debian package and tests/window/ for
# the bundle's editor in a real window.
include(GoogleTest)

file(GLOB dsp_test_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/dsp/*.cpp")
add_executable(thrennox_dsp_tests ${dsp_test_sources})
target_link_libraries(thrennox_dsp_tests PRIVATE thrennox_dsp GTest::gtest GTest::gtest_main)
target_include_directories(thrennox_dsp_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
gtest_discover_tests(thrennox_dsp_tests DISCOVERY_TIMEOUT 60)

file(GLOB plugin_test_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/tests/processor/*.cpp"
    "${PROJECT_SOURCE_DIR}/tests/state/*.cpp"
    "${PROJECT_SOURCE_DIR}/tests/presets/*.cpp"
    "${PROJECT_SOURCE_DIR}/tests/ui/*.cpp")
add_executable(thrennox_plugin_tests ${plugin_test_sources}
    "${PROJECT_SOURCE_DIR}/tests/helpers/JuceTestMain.cpp"
    "${PROJECT_SOURCE_DIR}/tests/helpers/RealtimeAudit.cpp")
thrennox_use_shared_code(thrennox_plugin_tests)
target_link_libraries(thrennox_plugin_tests PRIVATE thrennox_hosting GTest::gtest dl)
target_include_directories(thrennox_plugin_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
# Stored blocks: fixtures/ (every schema version, every factory preset) and
# regressions/ (inputs the fuzz targets found faults with).
target_compile_definitions(thrennox_plugin_tests PRIVATE THRENNOX_STATE_FILES="${PROJECT_SOURCE_DIR}/tests/state")
gtest_discover_tests(thrennox_plugin_tests DISCOVERY_TIMEOUT 60)

file(GLOB host_test_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/host/*.cpp")
add_executable(thrennox_host_tests ${host_test_sources}
    "${PROJECT_SOURCE_DIR}/tests/helpers/JuceTestMain.cpp")
thrennox_use_shared_code(thrennox_host_tests)
target_link_libraries(thrennox_host_tests PRIVATE thrennox_hosting GTest::gtest PkgConfig::FFTW PkgConfig::SNDFILE)
target_include_directories(thrennox_host_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
add_dependencies(thrennox_host_tests Thrennox_VST3 thrennox-render)
target_compile_definitions(thrennox_host_tests PRIVATE
    THRENNOX_TEST_BUNDLE="${thrennox_vst3_dir}/Thrennox.vst3"
    THRENNOX_RENDER_TOOL="$<TARGET_FILE:thrennox-render>"
    THRENNOX_PROJECT_VERSION="${PROJECT_VERSION}")
gtest_discover_tests(thrennox_host_tests DISCOVERY_TIMEOUT 60)

# The two scripts, which a sanitized build (THRENNOX_SANITIZE) leaves out: it
# builds only the three test programs, and is never packaged or opened in a
# window.
if(NOT THRENNOX_SANITIZE)
    # The Debian package: made, checked, unpacked into a temporary root and run there.
    add_test(NAME DebianPackage.BuildsInstallsAndRenders
        COMMAND bash "${PROJECT_SOURCE_DIR}/tests/package/DebianPackageTest.sh"
                "${CMAKE_BINARY_DIR}" "${PROJECT_VERSION}" "$<TARGET_FILE:thrennox-render>" "${thrennox_vst3_bundle}")

    # The preset browser in a real window on a virtual display, driven by mouse
    # and keyboard events; registered when Xvfb (xvfb-run) and xdotool are
    # installed. It runs alone, so the events it sends are not slowed by the
    # other tests.
    find_program(THRENNOX_XVFB_RUN xvfb-run)
    find_program(THRENNOX_XDOTOOL xdotool)
    if(THRENNOX_XVFB_RUN AND THRENNOX_XDOTOOL)
        add_test(NAME PresetBrowserWindow.TypingAndChoosingAgain
            COMMAND bash "${PROJECT_SOURCE_DIR}/tests/window/PresetBrowserWindowTest.sh"
                "$<TARGET_FILE:thrennox-window>" "$<TARGET_FILE:thrennox-render>")
        set_tests_properties(PresetBrowserWindow.TypingAndChoosingAgain PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
    endif()
endif()
