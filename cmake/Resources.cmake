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
