# Edge intersection is checked against CGAL's exact kernels (tests only).
find_package(CGAL REQUIRED)
target_link_libraries(test_polyops PRIVATE CGAL::CGAL)
