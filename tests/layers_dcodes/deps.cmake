# The swell of polygon-set primitives is checked against GEOS's buffer (libgeos-dev, tests only).
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_include_directories(test_layers_dcodes PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(test_layers_dcodes PRIVATE ${GEOS_C_LIBRARY})
# The D-code operations' results are rendered by gerbv and read back through the export tests'
# PNG reader (libpng, Debian libpng-dev).
target_sources(test_layers_dcodes PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/export/gerbv_render.cpp)
target_link_libraries(test_layers_dcodes PRIVATE png)
