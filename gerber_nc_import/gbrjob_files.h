#pragma once
// Gerber job files (".gbrjob", JSON): the data files a board's job file lists, in the order of
// its "FilesAttributes" entries ("Path" of each). The job file is untrusted: at most
// k_max_gbrjob_bytes are read, and every listed path goes through resolve_named_data_file
// (relative to the job file's folder, never leaving it unless allowed).

#include "platform/CString.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr size_t k_max_gbrjob_bytes = 16u << 20;
inline constexpr size_t k_max_gbrjob_files = 255;

// What a job file says of one of its data files: the layer type its "FileFunction" gives (as the
// file's own attribute would, FILE_FUNCTION.h; 255 when it has none) and its "FilePolarity"
// (-1 not stated, 0 "Positive", 1 "Negative").
struct GBRJOB_LAYER_ROLE {
    uint8_t type = 255;
    int8_t negative = -1;
};

struct GBRJOB_ENTRY {
    CString path; // as written in the job file
    GBRJOB_LAYER_ROLE role;
};

// The entries of a job file's text in file order; false with *error set as for
// gbrjob_paths_from_text.
bool gbrjob_entries_from_text(const std::string& text, std::vector<GBRJOB_ENTRY>& entries,
                              CString* error);

// The roles the Gerber job files directly in `folder` give their data files, by the data file's
// full path (resolved as gbrjob_file_list resolves it). Job files that cannot be read or name a
// refused file give nothing and no message: the data files are then typed by their names.
std::map<std::string, GBRJOB_LAYER_ROLE> gbrjob_roles_in_folder(const CString& folder);

// The listed paths of a job file's text, as written (no resolving). False with *error set when
// the text is no JSON object, its "FilesAttributes" is not a list of objects with a text
// "Path", or it lists more than k_max_gbrjob_files files.
bool gbrjob_paths_from_text(const std::string& text, std::vector<CString>& paths, CString* error);

// The full paths of the data files a job file lists (gbrjob_file_list). False with the problem
// reported (the job file named) when the file cannot be read, is no job file, or names a file
// that is refused; nothing is then listed.
bool gbrjob_file_list(const CString& path, std::vector<CString>& files);
