# DXF drawings are parsed with dxflib (Debian libdxflib-dev).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::DXFLIB)
    pkg_check_modules(DXFLIB REQUIRED IMPORTED_TARGET GLOBAL dxflib)
endif()
list(APPEND CORE_LIBS PkgConfig::DXFLIB)
