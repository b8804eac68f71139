#pragma once
// Unpacking a zip archive for an import. The archive is untrusted: every entry is checked
// before anything is written, and an archive with an entry that is absolute, holds "..", is a
// symbolic link or another special file, is encrypted, or passes the count and size limits
// below is refused as a whole. Entries are written only into the given folder (which the caller
// makes inside the program's private temporary root and removes afterwards), each file created
// new (never through an existing name or link); an entry whose data end early or differ from
// its stated size or checksum fails the unpacking.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

inline constexpr int64_t k_max_zip_entries = 4096;
inline constexpr uint64_t k_max_zip_entry_bytes = 256ull << 20; // 256 MiB unpacked per entry
inline constexpr uint64_t k_max_zip_total_bytes = 1ull << 30;   // 1 GiB unpacked in all
inline constexpr size_t k_max_zip_name_length = 1024;

// An entry's name as stored, checked: false when it is absolute (a leading separator or a drive
// letter), names a parent ("..") or is empty. Backslashes count as separators.
bool zip_entry_name_is_safe(const char* name);

// The names of the archive's entries (folders end with "/"), checked as above. False with
// *error set when the archive cannot be opened or is refused.
bool list_zip_entries(const CString& archive, std::vector<CString>& names, CString* error);

// Unpacks every entry into `folder` (which must exist). The files written, in archive order
// (full paths). False with *error set (the archive and the entry named) on any failure; what
// was written so far stays in `folder` for the caller to remove.
bool unpack_zip(const CString& archive, const CString& folder, std::vector<CString>& files,
                CString* error);
