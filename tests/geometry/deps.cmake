# The geometry tests check the integer geometry against CGAL's exact kernel (tests only).
find_package(CGAL REQUIRED)
target_link_libraries(test_geometry PRIVATE CGAL::CGAL)
