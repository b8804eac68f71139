/*
 * Finds the user's folders from environment variables, tests what may be done with a path, and
 * makes GUID texts. The folder functions share one lookup that takes an absolute variable or a
 * place below HOME; only the documents folder is also created.
 */
#include "app/app_environment.h"

#include "foundation/CFolderUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CString with_slash(CString folder) {
    // Empty stays empty, so a folder that cannot be had does not turn into the root folder.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/')
        folder += '/';
    return folder;
}

CString env_or_home(const char* variable, const char* below_home) {
    const char* value = std::getenv(variable);
    // A relative value counts as unset: XDG_STATE_HOME=state gives $HOME/.local/state/, while
    // /var/state gives /var/state/.
    if (value && *value == '/')
        return with_slash(value);
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return CString();
    return with_slash(CString(home) + "/" + below_home);
}

// The folder with its parents, made when missing; false when it cannot be had.
bool make_folders(const CString& folder) {
    try {
        return CFolderUtils::EnsureFolder(folder);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

CString documents_folder() {
    CString folder = env_or_home("XDG_DOCUMENTS_DIR", "Documents");
    if (folder.IsEmpty())
        return folder;
    if (make_folders(folder))
        return folder;
    const char* home = std::getenv("HOME");
    return home ? with_slash(home) : CString();
}

CString application_data_folder() {
    CString base = env_or_home("XDG_DATA_HOME", ".local/share");
    return base.IsEmpty() ? base : base + "Korvath/Quillon/";
}

CString local_application_data_folder(const char* name) {
    CString base = env_or_home("XDG_STATE_HOME", ".local/state");
    return base.IsEmpty() ? base : with_slash(base + "Korvath/" + name);
}

int access_rights(const char* path) {
    struct stat st;
    if (::stat(path, &st) != 0) {
        // O_EXCL makes the open fail if the file has appeared since the stat, so the unlink below
        // removes only a file made here.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return 0;
        ::close(fd);
        ::unlink(path);
        return 4;
    }
    if (::access(path, R_OK) != 0)
        return 1;
    return ::access(path, W_OK) == 0 ? 7 : 3;
}

CString new_guid_text() {
    FILE* in = std::fopen("/proc/sys/kernel/random/uuid", "r");
    if (!in)
        return "x";
    char text[64] = {};
    const bool ok = std::fgets(text, sizeof text, in) != nullptr;
    std::fclose(in);
    CString uuid(text);
    uuid.Trim();
    // The kernel's line is 32 hex digits and 4 hyphens, 36 characters once its newline is trimmed;
    // other lengths are rejected.
    if (!ok || uuid.GetLength() != 36)
        return "x";
    uuid.MakeUpper();
    return "{" + uuid + "}";
}
