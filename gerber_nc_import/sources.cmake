# Zip archives are unpacked for an import with libzip.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
list(APPEND CORE_LIBS PkgConfig::LIBZIP)
