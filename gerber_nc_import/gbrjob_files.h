#pragma once
// Gerber job files (".gbrjob", JSON): the data files a board's job file lists, in the order of
// its "FilesAttributes" entries ("Path" of each). The job file is untrusted: at most
// k_max_gbrjob_bytes are read, and every listed path goes through resolve_named_data_file
// (relative to the job file's folder, never leaving it unless allowed).

#include "platform/CString.h"

#include <cstddef>
#include <vector>

inline constexpr size_t k_max_gbrjob_bytes = 16u << 20;
inline constexpr size_t k_max_gbrjob_files = 255;

// The listed paths of a job file's text, as written (no resolving). False with *error set when
// the text is no JSON object, its "FilesAttributes" is not a list of objects with a text
// "Path", or it lists more than k_max_gbrjob_files files.
bool gbrjob_paths_from_text(const std::string& text, std::vector<CString>& paths, CString* error);

// The full paths of the data files a job file lists (gbrjob_file_list). False with the problem
// reported (the job file named) when the file cannot be read, is no job file, or names a file
// that is refused; nothing is then listed.
bool gbrjob_file_list(const CString& path, std::vector<CString>& files);
