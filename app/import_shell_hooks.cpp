#include "app/import_shell_hooks.h"

#include "app/ShellHooks.h"
#include "database/ELEMENT_TABLE.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "foundation/CFolderUtils.h"
#include "foundation/messages.h"
#include "gerber_nc_import/NCToolData.h"
#include "gerber_nc_import/file_kind.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"

#include <algorithm>

namespace {

enum class FileKind { none, gerber, nc };

FileKind file_kind(const char* path) {
    if (has_gerber_format_directive(path))
        return FileKind::gerber;
    if (looks_like_nc_program(path))
        return FileKind::nc;
    return FileKind::none;
}

int next_free_layer() {
    return std::max(1, highest_layer_in_use() + 1);
}

// Each file into the next layer above the layers in use; stops at the first that fails.
bool import_files(const std::vector<CString>& files) {
    if (files.empty())
        return false;
    if (next_free_layer() + static_cast<int>(files.size()) - 1 > 255) {
        show_error("Too many files to import: %d files, layers above %d are free",
                   int(files.size()), next_free_layer() - 1);
        return false;
    }
    init_rout_path_numbering();
    int read = 0;
    for (const CString& path : files) {
        const int layer = next_free_layer();
        const bool ok = file_kind(path) == FileKind::nc ? import_nc_file(path, layer)
                                                        : import_gerber_file(path, layer);
        if (!ok)
            break;
        ++read;
    }
    if (files.size() > 1 && read > 0)
        show_status_text(count_found_text(read, "file", "imported"));
    return read == static_cast<int>(files.size());
}

} // namespace

std::vector<CString> importable_files_in_folder(const char* folder) {
    std::vector<CString> files;
    for_each_file(folder, "*", false, [&](const char* path) {
        if (file_kind(path) != FileKind::none)
            files.emplace_back(path);
        return true;
    });
    std::sort(files.begin(), files.end());
    return files;
}

void fill_import_shell_hooks(ShellHooks& hooks) {
    if (!hooks.import_file_by_type)
        hooks.import_file_by_type = [](const char* path) {
            if (file_kind(path) == FileKind::none) {
                show_error("Can't import \"%s\": it is neither extended Gerber (RS-274X) nor an NC "
                           "drill or rout program",
                           path);
                return false;
            }
            return import_files({CString(path)});
        };
    if (!hooks.import_folder)
        hooks.import_folder = [](const char* folder) {
            const std::vector<CString> files = importable_files_in_folder(folder);
            if (files.empty()) {
                show_error("No Gerber or NC files in \"%s\"", folder);
                return false;
            }
            return import_files(files);
        };
}
