/*
 * A zip archive is opened through a library loaded at run time, and all its entries are checked
 * before names are listed or a file is written. list_zip_entries stops after the check, while
 * unpack_zip goes on to create folders and files below the target folder. The checks rely on the
 * sizes the archive states, so unpacking also compares the bytes really read with them. Failures
 * return false and put a message in *error when the caller passed one.
 */
#include "gerber_nc_import/zip_unpack.h"

#include "foundation/c_number.h"
#include "foundation/compression_libraries.h"
#include "foundation/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Discarding closes the archive without writing changes. The call table exists here, because a
// zip_t can only have come from it.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_calls()->zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_calls()->zip_fclose(f); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// The name check and the target path both use this form, so a backslash cannot mean one thing to
// the check and another to the unpacking.
std::string normalised_name(const char* name) {
    std::string text(name);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// The archive opened, or null with *error set.
ZipPtr open_archive(const CString& archive, CString* error) {
    auto fail = [&](const char* why) {
        if (error)
            *error = c_format("Can't read zip file '%s': %s", archive.GetString(), why);
        return ZipPtr();
    };
    const CString problem = input_file_problem(archive.GetString());
    if (!problem.IsEmpty())
        return fail(problem.GetString());
    std::string missing;
    const ZIP_CALLS* zip = zip_calls(&missing);
    if (!zip)
        return fail(("the zip library could not be loaded: " + missing).c_str());
    int code = 0;
    ZipPtr z(zip->zip_open(archive.GetString(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!z) {
        zip_error_t e;
        zip->zip_error_init_with_code(&e, code);
        // The text is copied before zip_error_fini, which may free the memory it points to.
        const std::string why = zip->zip_error_strerror(&e);
        zip->zip_error_fini(&e);
        return fail(why.c_str());
    }
    return z;
}

struct Entry {
    std::string name; // normalised
    uint64_t size = 0;
    bool folder = false;
};

// Every entry checked before anything is written.
bool checked_entries(zip_t* z, const CString& archive, std::vector<Entry>& entries,
                     CString* error) {
    auto fail = [&](const std::string& name, const char* why) {
        if (error)
            *error = c_format("Can't import zip file '%s': entry '%s' %s", archive.GetString(),
                              name.c_str(), why);
        return false;
    };
    const ZIP_CALLS& zip = *zip_calls(); // loaded: the archive is open
    const zip_int64_t count = zip.zip_get_num_entries(z, 0);
    if (count < 0 || count > k_max_zip_entries) {
        if (error)
            *error = c_format("Can't import zip file '%s': more than %lld entries",
                              archive.GetString(), (long long)k_max_zip_entries);
        return false;
    }
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip.zip_stat_init(&st);
        if (zip.zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(std::to_string(i), "cannot be read");
        // The name is read only after ZIP_STAT_NAME has shown that the field is filled in.
        const std::string raw = st.name;
        if (raw.size() > k_max_zip_name_length)
            return fail(raw.substr(0, 80) + "...", "has too long a name");
        if (!zip_entry_name_is_safe(raw.c_str()))
            return fail(raw, "lies outside the archive's folder (absolute or \"..\")");
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return fail(raw, "is encrypted");
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip.zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &system, &attributes) ==
                0 &&
            system == ZIP_OPSYS_UNIX) {
            // For Unix entries the upper 16 bits hold the file mode. Attributes 0xA1FF0000 give
            // 0xA1FF, octal 120777, a symbolic link, which is refused. A mode of 0 tells nothing
            // about the type and is let through.
            const mode_t mode = mode_t(attributes >> 16);
            if (mode != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
                return fail(raw, "is a link or a special file");
        }
        Entry e;
        e.name = normalised_name(raw.c_str());
        e.folder = !e.name.empty() && e.name.back() == '/';
        // An entry without a stated size counts as 0, so unpack_zip refuses it as soon as it
        // yields a byte.
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (e.size > k_max_zip_entry_bytes)
            return fail(raw, "is larger than 256 MiB unpacked");
        // Each size is limited before it is added and the sum is tested after every step, so total
        // cannot overflow. With the limits named in the messages, four entries of 256 MiB just fit
        // and a fifth does not.
        total += e.size;
        if (total > k_max_zip_total_bytes)
            return fail(raw, "takes the archive beyond 1 GiB unpacked");
        entries.push_back(std::move(e));
    }
    return true;
}

// The archive opened with every entry checked, or null with *error set.
ZipPtr open_checked(const CString& archive, std::vector<Entry>& entries, CString* error) {
    ZipPtr z = open_archive(archive, error);
    // Resetting the pointer closes the archive, so callers need only test for null. entries may be
    // partly filled by then.
    if (z && !checked_entries(z.get(), archive, entries, error))
        z.reset();
    return z;
}

} // namespace

bool zip_entry_name_is_safe(const char* name) {
    if (!name || !*name)
        return false;
    const std::string text = normalised_name(name);
    if (text.front() == '/')
        return false;
    if (text.size() >= 2 && text[1] == ':')
        return false; // a drive letter
    size_t start = 0;
    // Whole path components are compared, so "a/../b" is refused but "a..b" is not. The <= also
    // admits the empty component after a trailing slash; without a further slash end becomes the
    // text's size, and the next start ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        if (text.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool list_zip_entries(const CString& archive, std::vector<CString>& names, CString* error) {
    names.clear();
    std::vector<Entry> entries;
    if (!open_checked(archive, entries, error))
        return false;
    for (const Entry& e : entries)
        names.emplace_back(e.name.c_str());
    return true;
}

bool unpack_zip(const CString& archive, const CString& folder, std::vector<CString>& files,
                CString* error) {
    namespace fs = std::filesystem;
    // After a failure this list names the files created so far, including an incomplete one.
    // Nothing here deletes them.
    files.clear();
    std::vector<Entry> entries;
    ZipPtr z = open_checked(archive, entries, error);
    if (!z)
        return false;
    auto fail = [&](const std::string& name, const std::string& why) {
        if (error)
            *error = c_format("Can't unpack '%s' of zip file '%s': %s", name.c_str(),
                              archive.GetString(), why.c_str());
        return false;
    };
    const ZIP_CALLS& zip = *zip_calls(); // loaded: the archive is open
    const fs::path root(folder.GetString());
    std::vector<char> buffer(1 << 16);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const fs::path target = root / fs::path(e.name).relative_path();
        std::error_code ec;
        if (e.folder) {
            fs::create_directories(target, ec);
            if (ec)
                return fail(e.name, ec.message());
            continue;
        }
        // An archive may hold "a/b.txt" without an entry for "a/", so the parent folders are made
        // for each file. Existing folders are no error.
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return fail(e.name, ec.message());
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip.zip_fopen_index(z.get(), i, 0));
        if (!in)
            return fail(e.name, zip.zip_strerror(z.get()));
        // A new file only: a name met twice or a link placed there is never written through.
        const int fd =
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return fail(e.name, "the file cannot be created (a name met twice?)");
        // Listed as soon as it exists, so that a file whose writing fails further down is in the
        // list as well.
        files.emplace_back(target.string().c_str());
        uint64_t written = 0;
        bool ok = true;
        std::string why;
        for (;;) {
            const zip_int64_t n = zip.zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0) {
                why = c_format("the archive is damaged or truncated (%s)",
                               zip.zip_file_strerror(in.get()))
                          .GetString();
                ok = false;
                break;
            }
            if (n == 0)
                break;
            written += uint64_t(n);
            // Tested before the write, so no more than the stated size reaches the disk, and the
            // limits checked earlier hold for the real data too.
            if (written > e.size) {
                why = "the entry holds more than its stated size";
                ok = false;
                break;
            }
            // A short write, for example on a full disk, counts as a failure and is not resumed.
            if (::write(fd, buffer.data(), size_t(n)) != n) {
                why = "the unpacked file cannot be written";
                ok = false;
                break;
            }
        }
        // The close comes first in the condition, so it runs after a failure too and the
        // descriptor is not leaked. Testing ok keeps the earlier reason from being overwritten.
        if (::close(fd) != 0 && ok) {
            why = "the unpacked file cannot be written";
            ok = false;
        }
        // Catches data that ends early: 90 bytes read for a stated 100 fails here, while 101
        // already failed in the loop.
        if (ok && written != e.size) {
            why = "the archive is damaged or truncated";
            ok = false;
        }
        if (!ok)
            return fail(e.name, why);
    }
    return true;
}
