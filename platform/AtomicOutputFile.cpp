#include "platform/AtomicOutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

AtomicOutputFile::~AtomicOutputFile() {
    discard();
}

bool AtomicOutputFile::open(const char* target_path) {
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
    // A device, pipe or socket (a terminal, /dev/null) is written in place: there is nothing
    // to keep, and renaming over it would replace the device.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISDIR(existing.st_mode)) {
        file_ = std::fopen(target.c_str(), "wb");
        target_ = target.string();
        return file_ != nullptr;
    }
    fs::path folder = target.parent_path();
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

bool AtomicOutputFile::commit() {
    if (!file_)
        return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    if (temp_.IsEmpty())
        return ok;
    if (ok)
        ok = std::rename(temp_, target_) == 0;
    if (!ok)
        ::unlink(temp_);
    temp_.Empty();
    return ok;
}

void AtomicOutputFile::discard() {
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
    AtomicOutputFile out;
    if (!out.open(path))
        return false;
    if (size && std::fwrite(data, 1, size, out.file()) != size)
        out.set_failed();
    return out.commit();
}
