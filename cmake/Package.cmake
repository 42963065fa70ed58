# Installing and packaging. `cmake --install build` puts, under the prefix
# (/usr in the Debian package):
#   lib/vst3/Thrennox.vst3                 where Debian's VST3 plug-ins live and hosts look
#   bin/thrennox-render                    which finds that bundle in ../lib/vst3 by itself
#   share/man/man1/thrennox-render.1.gz    its man page, made from its --help
# `cmake --install build --component user-vst3 --prefix ~/.vst3` installs the
# bundle alone, for one user (tools/main-job.sh).
# `cpack -G DEB` (in the build folder) makes thrennox_<version>_<arch>.deb.
set(thrennox_install_bin_dir "bin")
set(thrennox_install_vst3_dir "lib/vst3")

file(RELATIVE_PATH thrennox_render_installed_bundle "/${thrennox_install_bin_dir}" "/${thrennox_install_vst3_dir}/Thrennox.vst3")
target_compile_definitions(thrennox-render PRIVATE
    THRENNOX_RENDER_INSTALLED_BUNDLE="${thrennox_render_installed_bundle}")

# The man page is help2man's reading of --help and --version, so it always
# says what the program says.
find_program(THRENNOX_HELP2MAN help2man REQUIRED)
find_program(THRENNOX_GZIP gzip REQUIRED)
set(thrennox_render_man "${CMAKE_CURRENT_BINARY_DIR}/thrennox-render.1")
add_custom_command(OUTPUT "${thrennox_render_man}.gz"
    COMMAND "${THRENNOX_HELP2MAN}" --no-info --section 1
            --name "render audio through the Thrennox VST3 plug-in"
            --output "${thrennox_render_man}" "$<TARGET_FILE:thrennox-render>"
    COMMAND "${THRENNOX_GZIP}" -9 -n -f "${thrennox_render_man}"
    DEPENDS thrennox-render
    COMMENT "Writing the thrennox-render man page"
    VERBATIM)
add_custom_target(thrennox-render-man ALL DEPENDS "${thrennox_render_man}.gz")

install(DIRECTORY "${thrennox_vst3_bundle}" DESTINATION "${thrennox_install_vst3_dir}"
        USE_SOURCE_PERMISSIONS COMPONENT thrennox)
install(TARGETS thrennox-render RUNTIME DESTINATION "${thrennox_install_bin_dir}" COMPONENT thrennox)
install(FILES "${thrennox_render_man}.gz" DESTINATION "share/man/man1" COMPONENT thrennox)
install(DIRECTORY "${thrennox_vst3_bundle}" DESTINATION "."
        USE_SOURCE_PERMISSIONS COMPONENT user-vst3 EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "thrennox")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Ostrawen")
set(CPACK_PACKAGE_CONTACT "Ostrawen")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tempo-locked rhythmic pulse effect (VST3) with a command-line renderer")
set(CPACK_PACKAGE_DESCRIPTION "Thrennox is a VST3 audio effect: a rhythmic volume pulse locked to the \
host's tempo and bar grid, a stereo stage and a Build section (drive, a sweeping filter and an \
excitement shelf). The plug-in is installed in /usr/lib/vst3, where hosts look for VST3 plug-ins. \
thrennox-render plays audio files through it from the command line under a transport of your \
choosing and writes WAV files.")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)    # Depends from dpkg-shlibdeps
set(CPACK_COMPONENTS_ALL thrennox)
set(CPACK_STRIP_FILES ON)
include(CPack)
