# The copper-layer union is timed against Clipper (libpolyclipping-dev, benchmarks only) and
# reads its board through the tests' collecting import sink.
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(bench_polysets PRIVATE ${POLYCLIPPING_LIBRARY})
target_sources(bench_polysets PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/gerber_collecting_sink.cpp)
target_include_directories(bench_polysets PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# The whole-layer union and grow are also timed against GEOS (libgeos-dev, benchmarks only).
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_include_directories(bench_polysets PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(bench_polysets PRIVATE ${GEOS_C_LIBRARY})
