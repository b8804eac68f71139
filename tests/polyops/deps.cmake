# Edge intersection is checked against CGAL's exact kernels (tests only).
find_package(CGAL REQUIRED)
target_link_libraries(test_polyops PRIVATE CGAL::CGAL)
# The inner points are checked against GEOS (libgeos-dev, tests only).
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_include_directories(test_polyops PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(test_polyops PRIVATE ${GEOS_C_LIBRARY})
# The Boolean engine is checked against Clipper (libpolyclipping-dev, tests only).
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(test_polyops PRIVATE ${POLYCLIPPING_LIBRARY})
# The merged areas of real layers are compared with gerbv's pictures through the export tests'
# PNG reader (libpng-dev).
target_sources(test_polyops PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/export/gerbv_render.cpp)
target_link_libraries(test_polyops PRIVATE png)
