/*
 * Unpacks a job archive entry by entry into a folder, through a table of libarchive calls that is
 * loaded at run time. The byte budget is settled first; then the name and kind of each entry are
 * checked before a folder is made or a file opened for it. The name check and the target path
 * split names with the same helper, so the path written is built from the parts that were checked.
 * A fault throws at once and leaves the earlier entries on disk for remove_work_folder.
 */
#include "importers/odb/odb_archive.h"

#include "foundation/compression_libraries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The parts of an entry name split at both separators; "." parts and empty inner parts are
// dropped.
std::vector<std::string> name_parts(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    // The added "/" flushes the last part, so "a//b/./c" gives a, b, c. A ".." part is kept, as
    // odb_entry_name_fault has to see it.
    for (char c : name + "/") {
        if (c == '/' || c == '\\') {
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

[[noreturn]] void refuse(const fs::path& archive, const std::string& entry,
                         const std::string& why) {
    throw ODB_ARCHIVE_ERROR("Can't unpack ODB++ archive '" + archive.string() + "': entry '" +
                            entry + "' " + why);
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_calls()->archive_read_free(a); }
};

} // namespace

// Only the last extension counts: "job.tar.gz" passes because of ".gz", and a name without an
// extension fails.
bool is_odb_archive_name(const std::string& path) {
    const std::string ext = lower(fs::path(path).extension().string());
    return ext == ".tgz" || ext == ".tar" || ext == ".gz" || ext == ".bz2" || ext == ".zip";
}

std::string odb_entry_name_fault(const std::string& name) {
    // This test comes first because the tests below read name[0].
    if (name.empty())
        return "has an empty name";
    if (name.find('\0') != std::string::npos)
        return "has a NUL character in its name";
    if (name[0] == '/' || name[0] == '\\')
        return "has an absolute name";
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return "has an absolute name";
    for (const std::string& part : name_parts(name))
        if (part == "..")
            return "leaves the work folder (\"..\")";
    return {};
}

int64_t extract_odb_archive(const fs::path& archive_path, const fs::path& folder,
                            const ODB_ARCHIVE_LIMITS& limits) {
    std::string missing;
    const ARCHIVE_CALLS* loaded = archive_calls(&missing);
    if (!loaded)
        throw ODB_ARCHIVE_ERROR("Can't open ODB++ archive '" + archive_path.string() +
                                "': the archive library could not be loaded: " + missing);
    const ARCHIVE_CALLS& lib = *loaded;
    std::unique_ptr<archive, ArchiveCloser> a(lib.archive_read_new());
    lib.archive_read_support_filter_all(a.get());
    lib.archive_read_support_format_tar(a.get());
    lib.archive_read_support_format_gnutar(a.get());
    lib.archive_read_support_format_zip(a.get());
    if (lib.archive_read_open_filename(a.get(), archive_path.c_str(), 65536) != ARCHIVE_OK)
        throw ODB_ARCHIVE_ERROR("Can't open ODB++ archive '" + archive_path.string() + "': " +
                                (lib.archive_error_string(a.get())
                                     ? lib.archive_error_string(a.get())
                                     : "unknown format"));
    // What may be unpacked: the limit, and no more than a share of the disk's free space.
    int64_t room = limits.max_total_bytes;
    std::string room_text = std::to_string(limits.max_total_bytes) + " bytes";
    // When statvfs fails, the fixed limit alone applies.
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0) {
        // The product is formed in double so that a huge disk can't overflow an integer. With 6
        // GiB free and a share of 0.5 the room is 3 GiB, which is below the default 4 GiB and
        // replaces it.
        const double share =
            double(disk.f_bavail) * double(disk.f_frsize) * limits.free_space_share;
        if (share < double(room)) {
            room = int64_t(share);
            room_text = std::to_string(room) + " bytes (" +
                        std::to_string(int(std::lround(limits.free_space_share * 100))) +
                        " % of the space free on the disk of the work folder '" + folder.string() +
                        "')";
        }
    }
    int64_t entries = 0, total = 0, files = 0;
    archive_entry* entry = nullptr;
    std::vector<char> buffer(65536);
    for (;;) {
        const int r = lib.archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        // libarchive's status codes grow more negative with severity, so an entry that comes with
        // a mere warning is still unpacked and anything worse ends the run.
        if (r < ARCHIVE_WARN)
            throw ODB_ARCHIVE_ERROR("Can't read ODB++ archive '" + archive_path.string() +
                                    "' after " + std::to_string(entries) + " entries: " +
                                    (lib.archive_error_string(a.get())
                                         ? lib.archive_error_string(a.get())
                                         : "damaged data"));
        // The library may return a null name; it becomes the empty name, which the name check
        // below refuses.
        const char* raw_name = lib.archive_entry_pathname(entry);
        const std::string name = raw_name ? raw_name : "";
        // Folders count as well as files. With the default limit, entry 100000 passes and entry
        // 100001 is refused.
        if (++entries > limits.max_entries)
            refuse(archive_path, name,
                   "is one too many: the archive has more than " +
                       std::to_string(limits.max_entries) + " entries");
        if (const std::string fault = odb_entry_name_fault(name); !fault.empty())
            refuse(archive_path, name, fault);
        if (lib.archive_entry_hardlink(entry))
            refuse(archive_path, name, "is a hard link");
        const mode_t type = lib.archive_entry_filetype(entry);
        if (type == AE_IFLNK || lib.archive_entry_symlink(entry))
            refuse(archive_path, name, "is a symbolic link");
        if (type != AE_IFREG && type != AE_IFDIR)
            refuse(archive_path, name, "is a device, fifo or socket");
        // The path is put together from the parts, so a backslash in a name makes a folder level
        // just as a slash does.
        fs::path target = folder;
        for (const std::string& part : name_parts(name))
            target /= part;
        // A folder whose path an earlier entry holds as a file (an entry "a" and then "a/b")
        // cannot be made: the archive is refused at that entry.
        const auto make_folders = [&](const fs::path& path) {
            std::error_code error;
            fs::create_directories(path, error);
            if (error)
                refuse(archive_path, name,
                       "needs a folder that cannot be made where an earlier entry put a file (" +
                           error.message() + ")");
        };
        if (type == AE_IFDIR) {
            make_folders(target);
            continue;
        }
        // A regular file named "." or "./" has no parts left and would otherwise be opened as the
        // work folder itself.
        if (target == folder)
            refuse(archive_path, name, "has an empty name");
        // Comparing with room - total avoids the overflow that total plus a huge declared size
        // could cause; total is at most room here, so the difference is not negative.
        if (lib.archive_entry_size_is_set(entry) && lib.archive_entry_size(entry) > room - total)
            refuse(archive_path, name,
                   "declares " + std::to_string(lib.archive_entry_size(entry)) +
                       " bytes, which makes the unpacked size exceed " + room_text);
        make_folders(target.parent_path());
        // O_NOFOLLOW: a link already standing there is never written through.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
        if (fd < 0)
            throw ODB_ARCHIVE_ERROR("Can't write '" + target.string() + "' from ODB++ archive '" +
                                    archive_path.string() + "': " + std::strerror(errno));
        for (;;) {
            const la_ssize_t n = lib.archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0) {
                ::close(fd);
                throw ODB_ARCHIVE_ERROR("Can't read entry '" + name + "' of ODB++ archive '" +
                                        archive_path.string() + "': " +
                                        (lib.archive_error_string(a.get())
                                             ? lib.archive_error_string(a.get())
                                             : "damaged data"));
            }
            total += n;
            // The test stands before the write, so the bytes put on disk stay within the room even
            // when an entry holds more than it declares.
            if (total > room) {
                ::close(fd);
                refuse(archive_path, name, "makes the unpacked size exceed " + room_text);
            }
            // Anything but a full write ends the unpacking.
            if (::write(fd, buffer.data(), size_t(n)) != n) {
                ::close(fd);
                throw ODB_ARCHIVE_ERROR("Can't write '" + target.string() +
                                        "': " + std::strerror(errno));
            }
        }
        ::close(fd);
        ++files;
    }
    return files;
}

// A folder that is already gone counts as removed. The final check uses symlink_status so that a
// dangling link left at that path still counts as present.
bool remove_work_folder(const fs::path& folder) {
    std::error_code ec;
    // std::filesystem::remove_all removes a symbolic link itself and never descends into it.
    fs::remove_all(folder, ec);
    return !ec && !fs::exists(fs::symlink_status(folder, ec));
}
