#include "platform/AtomicOutputFile.h"

#include "platform/input_files.h"
#include "platform/output_temporaries.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The registry of temporary files in flight. A slot is claimed (0 -> 1) by one writer, filled,
// and published (1 -> 2); the signal handler reads only published slots, so it never sees a
// half-written path. Everything the handler touches is a plain array and lock-free atomics.
constexpr int k_temp_slots = 64;
constexpr size_t k_temp_path_max = 4096;
std::atomic<int> g_temp_state[k_temp_slots];
char g_temp_paths[k_temp_slots][k_temp_path_max];
static_assert(std::atomic<int>::is_always_lock_free);

int register_temporary(const char* path) {
    const size_t length = std::strlen(path);
    if (length >= k_temp_path_max)
        return -1;
    for (int i = 0; i < k_temp_slots; ++i) {
        int expected = 0;
        if (g_temp_state[i].compare_exchange_strong(expected, 1)) {
            std::memcpy(g_temp_paths[i], path, length + 1);
            g_temp_state[i].store(2, std::memory_order_release);
            return i;
        }
    }
    // A full table only means that this file is not removed on a signal.
    return -1;
}

// The process's start: a temporary older than it that nobody holds was left by a writer that
// was killed (SIGKILL runs no handler).
const std::time_t g_run_start = std::time(nullptr);

// The first write of the run into a folder removes such temporaries there, once per folder.
void sweep_folder_once(const std::string& folder) {
    static std::mutex swept_mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(swept_mutex);
        if (!swept.insert(folder).second)
            return;
    }
    remove_stale_output_temporaries(folder.c_str(), g_run_start);
}

void unregister_temporary(int slot) {
    if (slot >= 0 && slot < k_temp_slots)
        g_temp_state[slot].store(0, std::memory_order_release);
}

extern "C" void remove_temporaries_and_reraise(int sig) {
    const int saved = errno;
    for (int i = 0; i < k_temp_slots; ++i)
        if (g_temp_state[i].load(std::memory_order_acquire) == 2)
            ::unlink(g_temp_paths[i]);
    errno = saved;
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

void install_temporary_file_cleanup() {
    for (int sig : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0)
            continue;
        // Someone else's handler (or an ignored signal) stays as it is.
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = remove_temporaries_and_reraise;
        sigemptyset(&action.sa_mask);
        // Both signals wait while one is handled, so the table is walked once.
        sigaddset(&action.sa_mask, SIGTERM);
        sigaddset(&action.sa_mask, SIGINT);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &action, nullptr);
    }
}

int temporary_files_in_flight() {
    int n = 0;
    for (const auto& state : g_temp_state)
        if (state.load() == 2)
            ++n;
    return n;
}

AtomicOutputFile::~AtomicOutputFile() {
    discard();
}

bool AtomicOutputFile::open(const char* target_path) {
    discard();
    failed_ = false;
    // No writer replaces a file the job was read from (whatever name or link reaches it).
    if (!input_file_guard_allows(target_path))
        return false;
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
    const std::string folder_name = folder.empty() ? std::string(".") : folder.string();
    sweep_folder_once(folder_name);
    std::string pattern = folder_name + "/XXXtmpXX";
    pattern += "XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // Held while the file is written: a sweep takes only temporaries nobody holds (their writer
    // ended without removing them, as when it was killed).
    ::flock(fd, LOCK_EX | LOCK_NB);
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
    slot_ = register_temporary(pattern.c_str());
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
    unregister_temporary(slot_);
    slot_ = -1;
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
        unregister_temporary(slot_);
        slot_ = -1;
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

bool is_output_temporary_name(const char* name) {
    static const char prefix[] = "XXXtmpXX";
    const size_t n = std::strlen(name);
    return n == sizeof prefix - 1 + 6 && std::strncmp(name, prefix, sizeof prefix - 1) == 0;
}

int remove_stale_output_temporaries(const char* folder, time_t older_than) {
    const std::string dir = folder && *folder ? folder : ".";
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(d)) {
        if (!is_output_temporary_name(entry->d_name))
            continue;
        const std::string path = dir + "/" + entry->d_name;
        // Never follows a link, never waits for a writer, never touches anything not a file.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < older_than &&
            st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}
