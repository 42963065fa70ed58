# Hosting helpers shared by the command-line tools and the host tests: load the
# built bundle through the framework's VST3 hosting, simulate a transport.
file(GLOB thrennox_hosting_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/tools/hosting/*.cpp"
    "${PROJECT_SOURCE_DIR}/tools/hosting/*.h")
add_library(thrennox_hosting STATIC ${thrennox_hosting_sources})
thrennox_use_shared_code(thrennox_hosting)
target_include_directories(thrennox_hosting PUBLIC "${PROJECT_SOURCE_DIR}/tools")

# Renders every look of the editor's drawing layer into one PNG
# (tools/contact-sheet.sh builds and runs it).
add_executable(thrennox-contact-sheet "${PROJECT_SOURCE_DIR}/tools/contact-sheet/ContactSheet.cpp")
thrennox_use_shared_code(thrennox-contact-sheet)
