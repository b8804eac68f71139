# The copper compare is timed against Clipper (libpolyclipping-dev, benchmarks only) over the
# tests' chorded outlines.
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(bench_analyses PRIVATE ${POLYCLIPPING_LIBRARY})
target_include_directories(bench_analyses PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# The design-rule engines are timed beside GEOS's distance (libgeos-dev, benchmarks only); the
# panel is written by bench/export/make_panel.py.
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_link_libraries(bench_analyses PRIVATE ${GEOS_C_LIBRARY})
target_include_directories(bench_analyses PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(bench_analyses PRIVATE quillon_test_paths)
