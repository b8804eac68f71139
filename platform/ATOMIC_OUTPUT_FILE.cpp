/*
 * Builds a file's new content in a temporary file and renames it into place at the end. open()
 * creates the temporary, the caller writes through file(), and commit() closes and renames it.
 * file_ is non-null only between a successful open() and the commit() or discard() that follows; a
 * non-empty temp_ names a file still to be renamed or removed.
 */
#include "platform/ATOMIC_OUTPUT_FILE.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

ATOMIC_OUTPUT_FILE::~ATOMIC_OUTPUT_FILE() {
    discard();
}

bool ATOMIC_OUTPUT_FILE::open(const char* target_path) {
    discard();
    failed_ = false;
    std::error_code ec;
    fs::path target(target_path);
    // Writing through a symbolic link replaces the file it points to, not the link.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    fs::path folder = target.parent_path();
    // rename() works only within one file system, so the temporary goes into the target's own
    // folder.
    std::string pattern = (folder.empty() ? std::string(".") : folder.string()) + "/XXXtmpXX";
    pattern += "XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; the result gets the target's mode, or the usual one.
    struct stat st {};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, hence the second call that puts it back; a mask
        // of 022 gives a new file mode 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        int saved = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        errno = saved;
        return false;
    }
    target_ = target.string();
    temp_ = pattern;
    return true;
}

bool ATOMIC_OUTPUT_FILE::commit() {
    if (!file_)
        return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
    // fclose stands first so that it runs after an earlier failure too; its own result counts, as
    // it may still write.
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    if (ok)
        ok = std::rename(temp_, target_) == 0;
    if (!ok)
        ::unlink(temp_);
    temp_.Empty();
    return ok;
}

void ATOMIC_OUTPUT_FILE::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.IsEmpty()) {
        ::unlink(temp_);
        temp_.Empty();
    }
}

bool write_file_atomically(const char* path, const void* data, size_t size) {
    ATOMIC_OUTPUT_FILE out;
    if (!out.open(path))
        return false;
    if (size && std::fwrite(data, 1, size, out.file()) != size)
        out.set_failed();
    return out.commit();
}
