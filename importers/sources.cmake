# DXF drawings are parsed with dxflib (Debian libdxflib-dev).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::DXFLIB)
    pkg_check_modules(DXFLIB REQUIRED IMPORTED_TARGET GLOBAL dxflib)
endif()
# Its static archive where it is installed, ahead of the shared library: the window program
# (linked --as-needed) then loads and binds no DXF library at its start.
find_library(QUILLON_DXFLIB_ARCHIVE NAMES libdxflib.a)
if(QUILLON_DXFLIB_ARCHIVE)
    list(APPEND CORE_LIBS ${QUILLON_DXFLIB_ARCHIVE})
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
# Its static archive first, as dxflib's.
find_library(QUILLON_PUGIXML_ARCHIVE NAMES libpugixml.a)
if(QUILLON_PUGIXML_ARCHIVE)
    list(APPEND CORE_LIBS ${QUILLON_PUGIXML_ARCHIVE})
endif()
list(APPEND CORE_LIBS PkgConfig::PUGIXML)

# PDF pages are read with MuPDF (Debian libmupdf-dev, a static library with its fonts). It lives
# in a shared library of its own, so that the program and every test executable do not each
# carry a copy; MuPDF's symbols stay inside it.
list(FILTER CORE_SOURCES EXCLUDE REGEX "/importers/pdf/")
if(NOT TARGET quillon_pdf)
    pkg_check_modules(MUPDF REQUIRED mupdf)
    pkg_check_modules(HARFBUZZ REQUIRED harfbuzz)
    add_library(quillon_pdf SHARED ${CMAKE_SOURCE_DIR}/importers/pdf/pdf_pages.cpp)
    target_include_directories(quillon_pdf PRIVATE ${CMAKE_SOURCE_DIR} ${MUPDF_INCLUDE_DIRS})
    target_link_libraries(quillon_pdf PRIVATE ${MUPDF_STATIC_LDFLAGS} ${HARFBUZZ_LDFLAGS})
    target_link_options(quillon_pdf PRIVATE -Wl,--exclude-libs,ALL)
endif()
# Loaded at the first PDF read (importers/pdf_library.cpp), not linked: a program's start does not
# load MuPDF and the libraries it brings. Built before the core, whose programs look for it where
# the build puts it (and beside themselves, or in ../lib when installed).
list(APPEND CORE_DEPENDENCIES quillon_pdf)
list(APPEND CORE_LIBS ${CMAKE_DL_LIBS})
set_source_files_properties(${CMAKE_SOURCE_DIR}/importers/pdf_library.cpp PROPERTIES
    COMPILE_DEFINITIONS "QUILLON_PDF_LIBRARY=\"$<TARGET_FILE:quillon_pdf>\"")
