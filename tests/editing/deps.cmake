# The stroke texts are checked against libhersheyfont (libhersheyfont-dev, tests only) and read
# the Hershey font files the build makes; the barcodes are decoded with zbarimg (zbar-tools) and
# ZXingReader (zxing-cpp-tools).
find_library(HERSHEYFONT_LIBRARY hersheyfont REQUIRED)
target_link_libraries(test_editing PRIVATE ${HERSHEYFONT_LIBRARY})
add_dependencies(test_editing hershey_fonts)
find_program(ZBARIMG_PROGRAM zbarimg REQUIRED)
find_program(ZXING_READER_PROGRAM ZXingReader REQUIRED)
target_compile_definitions(test_editing PRIVATE ZBARIMG_PROGRAM="${ZBARIMG_PROGRAM}"
                           ZXING_READER_PROGRAM="${ZXING_READER_PROGRAM}")
# The element outlines, merged polygons, layer Booleans and trace repair commands are checked
# against GEOS (libgeos-dev) and Clipper (libpolyclipping-dev), tests only.
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_include_directories(test_editing PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(test_editing PRIVATE ${GEOS_C_LIBRARY})
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(test_editing PRIVATE ${POLYCLIPPING_LIBRARY})
# The polygon commands' renders are compared with gerbv's through the export tests' PNG reader
# (libpng, Debian libpng-dev).
target_sources(test_editing PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/export/gerbv_render.cpp)
target_link_libraries(test_editing PRIVATE png)
