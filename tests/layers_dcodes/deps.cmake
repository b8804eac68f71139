# The swell of polygon-set primitives is checked against GEOS's buffer (libgeos-dev, tests only).
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_include_directories(test_layers_dcodes PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(test_layers_dcodes PRIVATE ${GEOS_C_LIBRARY})
