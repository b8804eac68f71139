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
