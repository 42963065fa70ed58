# The resource table: every file in resources/ becomes one BinaryData entry
# whose resource name the framework derives from the file name
# ("Frantic Pulse.thrennox" -> Frantic_Pulse_thrennox).
file(GLOB thrennox_resources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/resources/*.thrennox"
    "${PROJECT_SOURCE_DIR}/resources/*.png"
    "${PROJECT_SOURCE_DIR}/resources/*.svg"
    "${PROJECT_SOURCE_DIR}/resources/*.ttf"
    "${PROJECT_SOURCE_DIR}/resources/*.pdf")
list(SORT thrennox_resources)

juce_add_binary_data(ThrennoxResources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${thrennox_resources})
set_target_properties(ThrennoxResources PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The framework's rule regenerates the table only when the list of resource
# files changes; make it follow the content of every resource as well, so an
# edited preset or image is rebuilt into the plug-in.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_ThrennoxResources/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${thrennox_resources})
