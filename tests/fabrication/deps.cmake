# The contact finder is checked against GEOS (libgeos-dev), tests only.
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_include_directories(test_fabrication PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(test_fabrication PRIVATE ${GEOS_C_LIBRARY})
# The fill's Gerber export is drawn by gerbv and read back through the export tests' PNG reader
# (libpng).
target_sources(test_fabrication PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/export/gerbv_render.cpp)
target_link_libraries(test_fabrication PRIVATE png)
