# Barcode texts are encoded with zxing-cpp (Debian libzxing-dev), in a shared library of their
# own loaded at the first barcode text (database/barcode_library/barcode_encode.h), not linked:
# a program's start does not load zxing-cpp. Built before the core, whose programs look for it
# where the build puts it (and beside themselves, or in ../lib when installed).
find_package(ZXing REQUIRED)
list(FILTER CORE_SOURCES EXCLUDE REGEX "/database/barcode_library/")
if(NOT TARGET quillon_barcode)
    add_library(quillon_barcode SHARED ${CMAKE_SOURCE_DIR}/database/barcode_library/barcode_encode.cpp)
    target_include_directories(quillon_barcode PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(quillon_barcode PRIVATE ZXing::ZXing)
    set_target_properties(quillon_barcode PROPERTIES CXX_VISIBILITY_PRESET hidden)
endif()
list(APPEND CORE_DEPENDENCIES quillon_barcode)
list(APPEND CORE_LIBS ${CMAKE_DL_LIBS})
set_source_files_properties(${CMAKE_SOURCE_DIR}/database/barcode_outline.cpp PROPERTIES
    COMPILE_DEFINITIONS "QUILLON_BARCODE_LIBRARY=\"$<TARGET_FILE:quillon_barcode>\"")
