# The zip packer of the export uses libzip.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LIBZIP)
    pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
endif()
list(APPEND CORE_LIBS PkgConfig::LIBZIP)
# The DXF writer uses dxflib (Debian libdxflib-dev).
if(NOT TARGET PkgConfig::DXFLIB)
    pkg_check_modules(DXFLIB REQUIRED IMPORTED_TARGET GLOBAL dxflib)
endif()
list(APPEND CORE_LIBS PkgConfig::DXFLIB)
# The triangles of the 3-D viewer data come from CGAL's constrained Delaunay triangulation. Only
# that one file is compiled with CGAL's settings, so that the rest of the core keeps its flags.
find_package(CGAL REQUIRED)
list(APPEND CORE_LIBS $<LINK_ONLY:CGAL::CGAL>)
set_source_files_properties(${CMAKE_SOURCE_DIR}/polyops/triangulate_polygon.cpp PROPERTIES
    COMPILE_OPTIONS "-frounding-math"
    COMPILE_DEFINITIONS "CGAL_USE_GMPXX=1;BOOST_ALL_NO_LIB")
