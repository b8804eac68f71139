#pragma once
// Unpacking an ODB++ job archive (tgz, tar, gz, bz2, zip) into the import's work folder. The
// archive is outside data: every entry name is checked before anything is written. Absolute
// names, names with a ".." part, symbolic and hard links, devices, fifos and sockets are
// refused; the number of entries and the total unpacked size are capped (ODB_ARCHIVE_LIMITS).
// A refusal throws
// ODB_ARCHIVE_ERROR naming the archive, the entry and the reason; what was written stays in
// the work folder, which the caller removes (remove_work_folder).

#include "gerber_nc_import/odb_job_root.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

// The unpacked size is held to the smaller of max_total_bytes and the share of the space free
// on the work folder's disk when unpacking starts. An entry that declares a size beyond what is
// left is refused before any of it is written; the bytes written are counted as they come, so
// an entry holding more than it declares stops at the limit too.
struct ODB_ARCHIVE_LIMITS {
    int64_t max_entries = 100000;
    int64_t max_total_bytes = int64_t(4) << 30; // 4 GiB unpacked
    double free_space_share = 0.5;              // of the work folder's free space
};

class ODB_ARCHIVE_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True for the file names the ODB++ import treats as archives ("tgz;tar;gz;bz2;zip", any case).
bool is_odb_archive_name(const std::string& path);

// Why an archive entry name may not be unpacked, or empty when it may: the name is relative,
// has no ".." part, no empty or drive-letter first part and no NUL. Both separators count.
std::string odb_entry_name_fault(const std::string& name);

// Unpacks every regular file and folder of the archive below `folder` (which must exist).
// Returns the number of regular files written.
int64_t extract_odb_archive(const std::filesystem::path& archive,
                            const std::filesystem::path& folder,
                            const ODB_ARCHIVE_LIMITS& limits = {});

// Removes a work folder tree without following symbolic links (a link is removed, never what
// it points to). False when something could not be removed.
bool remove_work_folder(const std::filesystem::path& folder);
