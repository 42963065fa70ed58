# Thrennox.vst3 and its shared code. The shared code target (`Thrennox`) holds
# the framework modules compiled once; the VST3 bundle, the tools and the tests
# all link it, so the framework is never compiled twice.
juce_add_plugin(Thrennox
    PRODUCT_NAME "Thrennox"
    COMPANY_NAME "Ostrawen"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Ostw
    PLUGIN_CODE Thrx
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx Modulation
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB thrennox_plugin_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/*.cpp"
    "${PROJECT_SOURCE_DIR}/source/*.h"
    "${PROJECT_SOURCE_DIR}/source/ui/*.cpp"
    "${PROJECT_SOURCE_DIR}/source/ui/*.h")
target_sources(Thrennox PRIVATE ${thrennox_plugin_sources})
target_include_directories(Thrennox PUBLIC "${PROJECT_SOURCE_DIR}/source")

# The release, written once in the top-level project(); the editor, the manual's
# folder and the host programs read it from here.
target_compile_definitions(Thrennox PUBLIC THRENNOX_VERSION="${PROJECT_VERSION}")

target_compile_definitions(Thrennox PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0              # the render tool reads audio files through libsndfile
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_PLUGINHOST_VST3=1       # lets the tools and tests host the built bundle
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_link_libraries(Thrennox
    PRIVATE
        ThrennoxResources
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        thrennox_dsp
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Thrennox.so exports the VST3 entry points only, and a host that unloads it
# really unloads it. The plug-in's own code and its static libraries are
# compiled with hidden visibility; the standard library's template instances
# (which its headers keep visible) stay local through the export list; and
# g++ emits no unique symbols, which the dynamic loader would keep loaded for
# the rest of the process.
set_target_properties(Thrennox thrennox_dsp ThrennoxResources PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(target Thrennox Thrennox_VST3 thrennox_dsp ThrennoxResources)
        target_compile_options(${target} PRIVATE -fno-gnu-unique)
    endforeach()
endif()
set(thrennox_exports "${PROJECT_SOURCE_DIR}/cmake/ThrennoxExports.map")
target_link_options(Thrennox_VST3 PRIVATE "LINKER:--version-script=${thrennox_exports}")
set_property(TARGET Thrennox_VST3 APPEND PROPERTY LINK_DEPENDS "${thrennox_exports}")

# Lets another target compile against the shared code and link it, with the
# same framework configuration, without compiling any framework module again.
function(thrennox_use_shared_code target)
    target_link_libraries(${target} PRIVATE Thrennox)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Thrennox,INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:ThrennoxResources,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Thrennox,COMPILE_DEFINITIONS>)
endfunction()

# Where the framework puts the bundle in a single-configuration build tree;
# thrennox_vst3_dir is the folder that holds it. cmake/Package.cmake installs it.
set(thrennox_vst3_dir "${CMAKE_CURRENT_BINARY_DIR}/Thrennox_artefacts/${CMAKE_BUILD_TYPE}/VST3")
set(thrennox_vst3_bundle "${thrennox_vst3_dir}/Thrennox.vst3")
