# The hosting library shared by the host programs and the host tests: load the
# built bundle through the framework's VST3 hosting, simulate a transport.
file(GLOB thrennox_hosting_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/host/hosting/*.cpp"
    "${PROJECT_SOURCE_DIR}/host/hosting/*.h")
add_library(thrennox_hosting STATIC ${thrennox_hosting_sources})
thrennox_use_shared_code(thrennox_hosting)
target_include_directories(thrennox_hosting PUBLIC "${PROJECT_SOURCE_DIR}/host")

# thrennox-render: renders audio through a Thrennox.vst3 bundle from the
# command line. Run from the build tree it defaults to the bundle this build
# makes, so it depends on it.
file(GLOB thrennox_render_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/host/render/*.cpp"
    "${PROJECT_SOURCE_DIR}/host/render/*.h")
add_executable(thrennox-render ${thrennox_render_sources})
thrennox_use_shared_code(thrennox-render)
target_link_libraries(thrennox-render PRIVATE thrennox_hosting PkgConfig::SNDFILE PkgConfig::SOXR)
target_compile_definitions(thrennox-render PRIVATE
    THRENNOX_RENDER_VERSION="${PROJECT_VERSION}"
    THRENNOX_RENDER_BUILD_FOLDER="$<TARGET_FILE_DIR:thrennox-render>"
    THRENNOX_RENDER_BUILT_BUNDLE="${thrennox_vst3_bundle}")
add_dependencies(thrennox-render Thrennox_VST3)

# Renders every look of the editor's drawing layer into one PNG
# (tools/contact-sheet.sh builds and runs it).
add_executable(thrennox-contact-sheet "${PROJECT_SOURCE_DIR}/tools/contact-sheet/ContactSheet.cpp")
thrennox_use_shared_code(thrennox-contact-sheet)

# thrennox-window: shows the bundle's editor in a real window through the VST3
# hosting, for checks on a display (tools/window-check.sh runs it under Xvfb).
add_executable(thrennox-window "${PROJECT_SOURCE_DIR}/host/window/WindowCheck.cpp")
thrennox_use_shared_code(thrennox-window)
target_link_libraries(thrennox-window PRIVATE thrennox_hosting)
target_compile_definitions(thrennox-window PRIVATE
    THRENNOX_WINDOW_DEFAULT_BUNDLE="${thrennox_vst3_dir}/Thrennox.vst3")
add_dependencies(thrennox-window Thrennox_VST3)
