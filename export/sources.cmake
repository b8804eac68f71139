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
# Its static archive first where it is installed (importers/sources.cmake says why).
find_library(QUILLON_DXFLIB_ARCHIVE NAMES libdxflib.a)
if(QUILLON_DXFLIB_ARCHIVE)
    list(APPEND CORE_LIBS ${QUILLON_DXFLIB_ARCHIVE})
endif()
list(APPEND CORE_LIBS PkgConfig::DXFLIB)
