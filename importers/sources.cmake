# DXF drawings are parsed with dxflib (Debian libdxflib-dev).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::DXFLIB)
    pkg_check_modules(DXFLIB REQUIRED IMPORTED_TARGET GLOBAL dxflib)
endif()
list(APPEND CORE_LIBS PkgConfig::DXFLIB)

# ODB++ archives (tgz, tar, gz, bz2, zip) are unpacked into the import's work folder with
# libarchive.
if(NOT TARGET PkgConfig::LIBARCHIVE)
    pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET GLOBAL libarchive)
endif()
list(APPEND CORE_LIBS PkgConfig::LIBARCHIVE)

# IPC-2581 files are XML, read with pugixml (Debian libpugixml-dev).
if(NOT TARGET PkgConfig::PUGIXML)
    pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET GLOBAL pugixml)
endif()
list(APPEND CORE_LIBS PkgConfig::PUGIXML)
