# The drill-order benchmark compares the nearest-neighbour chain with one built on CGAL's k-d tree
# (benchmarks only).
find_package(CGAL REQUIRED)
target_link_libraries(bench_database PRIVATE CGAL::CGAL)
