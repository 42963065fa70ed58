# THRENNOX_SANITIZE builds everything (the framework, the bundle and the
# tests) with AddressSanitizer and UndefinedBehaviorSanitizer. The whole build
# is instrumented, because the tests load the bundle and its shared code into
# one process with them. Keep such a build in a folder of its own
# (build-sanitize); tools/run-tests.sh runs the tests in both.
option(THRENNOX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(THRENNOX_SANITIZE)
    # Any report ends the test that caused it; line tables make the reports
    # name the source line.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=address,undefined)

    # The framework's FLAC reader widens every sample with a left shift of a
    # possibly negative int (juce_FlacAudioFormat.cpp), which C++17 leaves
    # undefined and C++20 defines as the arithmetic shift every compiler does.
    # That one check is off for that one framework module; it stays on for
    # everything else, the project's own code included.
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp"
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift-base)
endif()
