# The Boolean engine is timed against Clipper (libpolyclipping-dev, benchmarks only).
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(bench_polyops PRIVATE ${POLYCLIPPING_LIBRARY})
