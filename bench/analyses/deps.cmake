# The copper compare is timed against Clipper (libpolyclipping-dev, benchmarks only) over the
# tests' chorded outlines.
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(bench_analyses PRIVATE ${POLYCLIPPING_LIBRARY})
target_include_directories(bench_analyses PRIVATE ${CMAKE_SOURCE_DIR}/tests)
