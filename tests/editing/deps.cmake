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
