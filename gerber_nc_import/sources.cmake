# Zip archives are unpacked for an import with libzip (the export's zip packer uses it too).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LIBZIP)
    pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
endif()
list(APPEND CORE_LIBS PkgConfig::LIBZIP)
