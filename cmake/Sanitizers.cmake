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
endif()
