# The polygon-set union uses CGAL's exact Boolean operations. Its one source is compiled as an
# object library of its own, so that CGAL's compile options and headers reach no other file.
find_package(CGAL REQUIRED)
set(quillon_cgal_sources ${CMAKE_SOURCE_DIR}/polysets/cgal/unite_group_chain.cpp)
list(REMOVE_ITEM CORE_SOURCES ${quillon_cgal_sources})
add_library(quillon_polysets_cgal OBJECT ${quillon_cgal_sources})
target_include_directories(quillon_polysets_cgal PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(quillon_polysets_cgal PRIVATE CGAL::CGAL)
list(APPEND CORE_LIBS quillon_polysets_cgal)
