# The copper-layer union is timed against Clipper (libpolyclipping-dev, benchmarks only) and
# reads its board through the tests' collecting import sink.
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(bench_polysets PRIVATE ${POLYCLIPPING_LIBRARY})
target_sources(bench_polysets PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/gerber_collecting_sink.cpp)
target_include_directories(bench_polysets PRIVATE ${CMAKE_SOURCE_DIR}/tests)
