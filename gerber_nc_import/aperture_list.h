#pragma once
// Aperture lists of other systems: the D-code tables that come beside RS-274D files (a
// "GAPFile", a Protel ".apr" list, a table of numbers, sizes and shape words). Each list is
// turned into the text of a version-3 environment file, which the environment reader
// (env_reader.h) loads into the job's D-code table: one way for every D code that does not come
// from a Gerber file.
//
// A line that defines a D code holds its number ("D10" or "10"), within its next three fields a
// shape word, and sizes in mils (a ',' may be the decimal point): after the shape word X and Y
// (a GAPFile writes each size in mils and millimetres, X first), or before it the size and the
// auxiliary size (tables of the number-size-shape form). Other lines are skipped. A number given
// twice keeps its first definition.
//
// Lists are untrusted input: sizes are range-checked, at most k_max_aperture_list_bytes are
// read. Pure functions apart from import_aperture_file (the job's D codes, messages); any thread
// for the conversion, user-interface thread for the import.

#include "platform/CString.h"

#include <cstddef>
#include <string>

inline constexpr size_t k_max_aperture_list_bytes = 4u << 20;

struct APERTURE_LIST_TEXT {
    std::string environment; // a version-3 environment text of the list's D codes
    int dcodes = 0;          // D codes it defines
    CString skipped;         // "D<n> <shape>" lines of shapes the conversion does not know
};

// Converts the list. False with `error` set when the text defines no D code or a size is out of
// range ("line <n>: ..."). `format` (three numbers: integer digits, decimal digits, flags) goes
// into the environment's header unchanged.
bool aperture_list_to_environment(const std::string& text, int integer_digits, int decimal_digits,
                                  int format_flags, APERTURE_LIST_TEXT& out, CString& error);

// Reads the aperture list at `path` into the job's D-code table (through the environment reader,
// the import settings' number format kept). A job that holds data is refused: a list's D codes
// replace the job's. False (reported, naming the file) when the file cannot be read or converted.
bool import_aperture_file(const CString& path, bool keep_tools);
