# The Boolean engine is timed against Clipper (libpolyclipping-dev, benchmarks only).
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(bench_polyops PRIVATE ${POLYCLIPPING_LIBRARY})
# The polygon offset reads the largest real plane through the tests' collecting import sink.
target_sources(bench_polyops PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/gerber_collecting_sink.cpp)
target_include_directories(bench_polyops PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# The selection area is timed against shapely through a script beside the benchmark.
target_link_libraries(bench_polyops PRIVATE quillon_test_paths)
