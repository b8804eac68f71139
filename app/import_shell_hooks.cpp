/*
 * Supplies the shell's hooks for importing a single file or a whole folder. A path is first
 * classified by content as Gerber, NC or neither; the accepted files then go through import_files,
 * which checks that enough layers are left, reads them one after another and closes the run. Both
 * hooks share that road, so the layer limit and the stop at the first failure are the same for a
 * file and for a folder.
 */
#include "app/import_shell_hooks.h"

#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "database/ELEMENT_TABLE.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "foundation/CFolderUtils.h"
#include "foundation/messages.h"
#include "gerber_nc_import/NCToolData.h"
#include "gerber_nc_import/file_kind.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "view/view_window_ops.h"

#include <algorithm>

namespace {

enum class FileKind { none, gerber, nc };

// The Gerber test comes first, so a file that would pass both tests is read as Gerber.
FileKind file_kind(const char* path) {
    if (has_gerber_format_directive(path))
        return FileKind::gerber;
    if (looks_like_nc_program(path))
        return FileKind::nc;
    return FileKind::none;
}

struct ImportFile {
    CString path;
    FileKind kind;
};

// The importable files of a folder with their kinds, sorted by name (not recursive).
std::vector<ImportFile> classified_files(const char* folder) {
    std::vector<ImportFile> files;
    for_each_file(folder, "*", false, [&](const char* path) {
        const FileKind kind = file_kind(path);
        if (kind != FileKind::none)
            files.push_back({path, kind});
        return true;
    });
    // The order decides the layers: with 4 as the highest layer in use, the first name is read
    // into 5 and, once that holds data, the second into 6.
    std::sort(files.begin(), files.end(),
              [](const ImportFile& a, const ImportFile& b) { return a.path < b.path; });
    return files;
}

// Gives at least 1, also when the highest layer in use is reported as 0 or below.
int next_free_layer() {
    return std::max(1, highest_layer_in_use() + 1);
}

// The end of every run, whatever it read: the view fits the data (what a failed file left
// included) and the document hears of the new layers, which makes the view draw them.
void end_import_run() {
    zoom_to_imported_data();
    notify_data_changed(true, true);
}

int read_files(const std::vector<ImportFile>& files) {
    // Set once for the whole run, from the job as it stands before the first file is read.
    init_rout_path_numbering(largest_rout_path_number_in_job());
    int read = 0;
    for (const ImportFile& file : files) {
        // Asked again for each file, because the file before may have raised the highest layer in
        // use. If it did not, the next file gets the same layer.
        const int layer = next_free_layer();
        const bool ok = file.kind == FileKind::nc ? import_nc_file(file.path, layer)
                                                  : import_gerber_file(file.path, layer);
        if (!ok)
            break;
        ++read;
    }
    return read;
}

// Each file into the next layer above the layers in use; stops at the first that fails.
bool import_files(const std::vector<ImportFile>& files) {
    if (files.empty())
        return false;
    // Counts one layer per file and refuses before anything is read. Example: with 250 in use the
    // next free layer is 251; five files end at 251 + 5 - 1 = 255 and pass, six would end at 256
    // and are refused.
    if (next_free_layer() + static_cast<int>(files.size()) - 1 > 255) {
        show_error("Too many files to import: %d files, layers above %d are free",
                   int(files.size()), next_free_layer() - 1);
        return false;
    }
    int read = 0;
    try {
        read = read_files(files);
    } catch (...) {
        end_import_run();
        throw;
    }
    // After an early stop this still reports the files that were read before the failing one.
    if (files.size() > 1 && read > 0)
        show_status_text(count_found_text(read, "file", "imported"));
    end_import_run();
    // False when a file failed, yet the files read before it stay in the job: nothing here takes
    // them back.
    return read == static_cast<int>(files.size());
}

} // namespace

std::vector<CString> importable_files_in_folder(const char* folder) {
    std::vector<CString> paths;
    for (const ImportFile& file : classified_files(folder))
        paths.push_back(file.path);
    return paths;
}

void fill_import_shell_hooks(ShellHooks& hooks) {
    if (!hooks.import_file_by_type)
        hooks.import_file_by_type = [](const char* path) {
            const FileKind kind = file_kind(path);
            if (kind == FileKind::none) {
                show_error("Can't import \"%s\": it is neither extended Gerber (RS-274X) nor an NC "
                           "drill or rout program",
                           path);
                return false;
            }
            return import_files({{CString(path), kind}});
        };
    if (!hooks.import_folder)
        hooks.import_folder = [](const char* folder) {
            const std::vector<ImportFile> files = classified_files(folder);
            if (files.empty()) {
                show_error("No Gerber or NC files in \"%s\"", folder);
                return false;
            }
            return import_files(files);
        };
}
