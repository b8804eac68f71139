#include "app/import_shell_hooks.h"

#include "app/ShellHooks.h"
#include "database/layer_sets.h"
#include "foundation/CFolderUtils.h"
#include "foundation/messages.h"
#include "gerber_nc_import/file_kind.h"
#include "gerber_nc_import/import_dispatch.h"

#include <algorithm>

namespace {

int next_free_layer() { return std::max(1, highest_layer_in_use() + 1); }

bool import_files(const std::vector<CString>& files) {
    if (files.empty())
        return false;
    if (next_free_layer() + static_cast<int>(files.size()) - 1 > 255) {
        show_error("Too many files to import: %d files, layers above %d are free", int(files.size()),
                   next_free_layer() - 1);
        return false;
    }
    return import_gerber_files(files, next_free_layer()) == static_cast<int>(files.size());
}

} // namespace

std::vector<CString> importable_files_in_folder(const char* folder) {
    std::vector<CString> files;
    for_each_file(folder, "*", false, [&](const char* path) {
        if (has_gerber_format_directive(path))
            files.emplace_back(path);
        return true;
    });
    std::sort(files.begin(), files.end());
    return files;
}

void fill_import_shell_hooks(ShellHooks& hooks) {
    if (!hooks.import_file_by_type)
        hooks.import_file_by_type = [](const char* path) {
            if (!has_gerber_format_directive(path)) {
                show_error("Can't import \"%s\": it is not an extended Gerber (RS-274X) file", path);
                return false;
            }
            return import_files({CString(path)});
        };
    if (!hooks.import_folder)
        hooks.import_folder = [](const char* folder) {
            const std::vector<CString> files = importable_files_in_folder(folder);
            if (files.empty()) {
                show_error("No extended Gerber (RS-274X) files in \"%s\"", folder);
                return false;
            }
            return import_files(files);
        };
}
