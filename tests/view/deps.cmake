# The touching-element search is checked against GEOS (libgeos-dev), tests only.
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_include_directories(test_view PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(test_view PRIVATE ${GEOS_C_LIBRARY})
