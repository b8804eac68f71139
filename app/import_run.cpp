/*
 * Wraps the import dispatcher so that a run closes through end_import_run on success, refusal and
 * exception alike.
 */
#include "app/import_run.h"

#include "app/document_services.h"
#include "database/element_counts.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "view/view_window_ops.h"

// Every road (command line, File > Open, drop, File > Import, folder, zip) comes here.
bool import_run(const char* path) {
    bool ok = false;
    try {
        ok = import_any_path(CString(path));
    } catch (...) {
        // What was read before the exception still gets shown; the caller then handles the
        // exception.
        end_import_run();
        throw;
    }
    end_import_run();
    return ok;
}

void end_import_run() {
    // The view is fitted before the notification that makes it draw.
    zoom_to_imported_data();
    notify_data_changed(true, true);
}

std::vector<CString> importable_files_in_folder(const char* folder) {
    std::vector<CString> paths;
    for (const IMPORT_ENTRY& entry : importable_entries(folder, false))
        paths.push_back(entry.path);
    return paths;
}
