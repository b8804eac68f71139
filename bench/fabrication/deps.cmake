# The fill benchmark compares with GEOS (libgeos-dev) subtracting the grown copper from the
# outline (benchmarks only).
find_library(GEOS_C_LIBRARY geos_c REQUIRED)
find_path(GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
target_include_directories(bench_fabrication PRIVATE ${GEOS_C_INCLUDE_DIR})
target_link_libraries(bench_fabrication PRIVATE ${GEOS_C_LIBRARY})
