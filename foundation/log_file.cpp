#include "foundation/log_file.h"

#include "foundation/messages.h"
#include "foundation/programs.h"
#include "foundation/time_texts.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FILE* g_log = nullptr;
CString g_log_path;
CString g_log_folder;
// Set once a path was chosen (or none could be): later calls never try again.
bool g_log_tried = false;

CString data_folder() {
    if (!g_log_folder.IsEmpty())
        return g_log_folder;
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return CString();
    const std::filesystem::path folder = base / "Quillon";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return CString();
    return CString(folder.string().c_str());
}

// The log is the user's own: made 0600, an existing log (of an older version, 0644) made so
// too; a link or anything but a regular file is never written through.
FILE* open_private_log(const CString& path) {
    const int fd = ::open(path.GetString(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "a");
    if (!f)
        ::close(fd);
    return f;
}

} // namespace

void set_log_folder(const CString& folder) {
    g_log_folder = folder;
}

CString log_file_path() {
    return g_log_path;
}

bool is_log_open() {
    return g_log != nullptr;
}

void close_log() {
    if (g_log)
        std::fclose(g_log);
    g_log = nullptr;
}

void forget_log() {
    close_log();
    g_log_tried = false;
    g_log_path.Empty();
    g_log_folder.Empty();
}

void show_log_file() {
    close_log();
    if (!g_log_path.IsEmpty())
        open_with_registered_program("TXTFILE", g_log_path, nullptr);
}

void write_log(const char* format, ...) {
    if (!g_log && !g_log_tried) {
        g_log_tried = true;
        const CString folder = data_folder();
        if (folder.IsEmpty()) {
            show_error("Can't find application data folder");
            return;
        }
        g_log_path =
            CString((std::filesystem::path(folder.str()) / "LogFile.txt").string().c_str());
        g_log = open_private_log(g_log_path);
        if (!g_log) {
            show_error("Can't open file \"%s\" for writing", g_log_path.GetString());
            return;
        }
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        const CString stamp = localtime_r(&now, &local) ? clock_time_text(local, true) : "";
        std::fprintf(g_log, "\n--- Start of logging at %s ---\n", stamp.GetString());
    }
    if (!g_log)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_log, format, args);
    va_end(args);
    std::fflush(g_log);
}

CString last_system_error_text() {
    const int code = errno;
    if (code == 0)
        return CString("Unknown error");
    return CString(std::strerror(code));
}
