# The triangles of the 3-D viewer data come from CGAL's constrained Delaunay triangulation. Only
# that one file is compiled with CGAL's settings, so that the rest of the core keeps its flags.
find_package(CGAL REQUIRED)
# The multiple-precision library's static archive ahead of CGAL's shared one where it is
# installed: the window program (linked --as-needed) then loads and binds no GMP at its start.
find_library(QUILLON_GMP_ARCHIVE NAMES libgmp.a)
if(QUILLON_GMP_ARCHIVE)
    list(APPEND CORE_LIBS ${QUILLON_GMP_ARCHIVE})
endif()
list(APPEND CORE_LIBS $<LINK_ONLY:CGAL::CGAL>)
set_source_files_properties(${CMAKE_SOURCE_DIR}/polyops/triangulate_polygon.cpp PROPERTIES
    COMPILE_OPTIONS "-frounding-math"
    COMPILE_DEFINITIONS "CGAL_USE_GMPXX=1;BOOST_ALL_NO_LIB")

# The routing paths' seam to the offsets and the crossing test is filled before main
# (polyops/routing_path_offset.cpp): every program that links this library keeps that object.
list(APPEND CORE_LINK_OPTIONS "LINKER:--undefined=quillon_routing_path_services_filled")
