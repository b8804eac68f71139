# ODB++ archives (tgz, tar, gz, bz2, zip) are unpacked into the import's work folder with
# libarchive.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LIBARCHIVE)
    pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET GLOBAL libarchive)
endif()
list(APPEND CORE_LIBS PkgConfig::LIBARCHIVE)
