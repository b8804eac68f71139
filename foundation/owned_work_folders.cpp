#include "foundation/owned_work_folders.h"

#include "foundation/CFolderUtils.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Field 22 of /proc/<pid>/stat; 0 when the process is not there. The command name (field 2)
// may hold blanks and parentheses, so the fields are counted after its last ')'.
uint64_t start_time_of(int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!in || !std::getline(in, text))
        return 0;
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // Fields 3 (state) to 21 come before the start time.
    for (int i = 3; i <= 21; ++i)
        if (!(fields >> field))
            return 0;
    uint64_t start = 0;
    fields >> start;
    return fields ? start : 0;
}

// Digits up to the next '-' as a number; false when there are none or something else stands.
bool read_number(const std::string& text, size_t& pos, uint64_t& value) {
    const size_t end = text.find('-', pos);
    if (end == std::string::npos || end == pos || end - pos > 19)
        return false;
    value = 0;
    for (size_t i = pos; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + uint64_t(text[i] - '0');
    }
    pos = end + 1;
    return true;
}

} // namespace

PROCESS_IDENTITY current_process_identity() {
    PROCESS_IDENTITY me;
    me.pid = int64_t(::getpid());
    me.start_time = start_time_of(me.pid);
    return me;
}

bool process_is_running(const PROCESS_IDENTITY& process) {
    if (process.pid <= 0)
        return false;
    // No start time was recorded: the process id alone decides, erring on the side of keeping.
    if (process.start_time == 0)
        return ::kill(pid_t(process.pid), 0) == 0 || errno == EPERM;
    const uint64_t start = start_time_of(process.pid);
    return start != 0 && start == process.start_time;
}

CString make_owned_work_folder(const char* prefix) {
    const PROCESS_IDENTITY me = current_process_identity();
    char owner[64];
    std::snprintf(owner, sizeof owner, "-%lld-%llu-", static_cast<long long>(me.pid),
                  static_cast<unsigned long long>(me.start_time));
    return CFolderUtils::MakeUniqueFolder((CString(prefix ? prefix : "") + owner).GetString());
}

bool owner_of_work_folder(const char* folder_name, const char* prefix, PROCESS_IDENTITY& owner) {
    const std::string name = folder_name ? folder_name : "";
    const std::string head = std::string(prefix ? prefix : "") + "-";
    if (name.compare(0, head.size(), head) != 0)
        return false;
    size_t pos = head.size();
    uint64_t pid = 0, start = 0;
    if (!read_number(name, pos, pid) || !read_number(name, pos, start) || pos >= name.size() ||
        pid == 0 || pid > uint64_t(INT32_MAX))
        return false;
    owner.pid = int64_t(pid);
    owner.start_time = start;
    return true;
}

int sweep_abandoned_work_folders(const char* prefix) {
    // Looked into, not made: a start that finds no root has nothing to sweep.
    const fs::path root = CFolderUtils::TempRootPath();
    if (root.empty())
        return 0;
    std::vector<fs::path> abandoned;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_error;
        // A symbolic link is never followed or removed here.
        if (!it->is_directory(type_error) || it->is_symlink(type_error))
            continue;
        PROCESS_IDENTITY owner;
        if (!owner_of_work_folder(it->path().filename().string().c_str(), prefix, owner))
            continue;
        if (!process_is_running(owner))
            abandoned.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& folder : abandoned)
        if (CFolderUtils::RemoveAll(folder.string().c_str()))
            ++removed;
    return removed;
}
