# The point-in-polygon walks are checked against GEOS (libgeos-dev, tests only).
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_include_directories(test_polysets PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(test_polysets PRIVATE ${GEOS_C_LIBRARY})
# The polygon set's union and difference are checked against Clipper (libpolyclipping-dev,
# tests only).
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(test_polysets PRIVATE ${POLYCLIPPING_LIBRARY})
