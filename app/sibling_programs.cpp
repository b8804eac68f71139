/*
 * Locates, checks and starts programs lying in this program's own folder. Both start functions go
 * through start_beside, which reports its own failures, so callers need only the boolean. The menu
 * side uses enable_if_installed, which asks for execute permission, while a start asks only for a
 * regular file before trying to run it.
 */
#include "app/sibling_programs.h"

#include "app/CWaitCursor.h"
#include "app/CommandRouter.h"

#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/programs.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool start_beside(const char* file_name, const CString& argument) {
    CWaitCursor wait;
    const CString path = program_file_path(file_name);
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(path.GetString()), ec)) {
        show_error("Can't find \"%s\"", path.GetString());
        return false;
    }
    if (!run_detached(path, {argument})) {
        show_error("Cannot start %s", path.GetString());
        return false;
    }
    return true;
}

} // namespace

CString program_file_path(const char* name) {
    return path_join(program_folder().GetString(), name, nullptr);
}

bool is_program_installed(const char* file_name) {
    const CString path = program_file_path(file_name);
    // Execute permission on a folder means it may be searched, so access alone would accept a
    // folder of that name.
    return access(path.GetString(), X_OK) == 0 && !is_directory(path);
}

bool enable_if_installed(CCmdUI& ui, const char* file_name) {
    if (is_program_installed(file_name))
        return true;
    ui.Enable(false);
    ui.SetTip(format_string("%s is not installed (looked for %s)", file_name,
                            program_file_path(file_name).GetString())
                  .GetString());
    return false;
}

bool is_program_running(const char* file_name) {
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code link_error;
        // A process may end during the scan, or its link may be unreadable; such entries are
        // passed over and the scan goes on.
        const fs::path exe = fs::read_symlink(it->path() / "exe", link_error);
        if (!link_error && exe.filename() == file_name)
            return true;
    }
    return false;
}

bool start_sibling_program(const char* file_name, const char* module) {
    if (is_program_running(file_name)) {
        show_error_box("The application is already running.");
        return false;
    }
    // For the module "Ketterby" the single argument is "QuillonPro|Ketterby".
    return start_beside(file_name, CString("QuillonPro|") + module);
}

bool start_tool(const char* file_name) {
    return start_beside(file_name, "QuillonPro");
}
