/*
 * Keeps one remembered folder per dialog kind in a process-wide array indexed by the enum value.
 * set_dialog_folder tidies a path before storing it, and dialog_start_folder checks at the time of
 * use that the folder still exists, falling back to the caller's choice.
 */
#include "foundation/dialog_folders.h"

#include "foundation/CFolderUtils.h"
#include "foundation/paths.h"

#include <filesystem>
#include <system_error>

namespace {

// k_dialog_folder_kinds must grow with the enum, or index_of leaves the array.
CString g_folders[k_dialog_folder_kinds];

int index_of(DIALOG_FOLDER kind) {
    return int(kind);
}

} // namespace

const CString& dialog_folder(DIALOG_FOLDER kind) {
    return g_folders[index_of(kind)];
}

CString dialog_start_folder(DIALOG_FOLDER kind, const CString& otherwise) {
    const CString& folder = dialog_folder(kind);
    return !folder.IsEmpty() && is_directory(folder) ? folder : otherwise;
}

void set_dialog_folder(DIALOG_FOLDER kind, const char* folder_or_file) {
    CString folder = folder_or_file ? folder_or_file : "";
    if (folder.IsEmpty())
        return;
    // A file's path gives its folder; a folder's (existing or not yet) is taken as it is.
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder.GetString(), ec))
        folder = folder_of(folder);
    // A lone "/" is kept, as dropping its separator would leave nothing; "/jobs/" becomes "/jobs".
    if (folder.GetLength() > 1)
        folder = remove_trailing_slash(folder);
    if (!folder.IsEmpty())
        g_folders[index_of(kind)] = folder;
}

void clear_dialog_folders() {
    for (CString& folder : g_folders)
        folder.Empty();
}

const char* dialog_folder_key(DIALOG_FOLDER kind) {
    switch (kind) {
    case DIALOG_FOLDER::Import:
        return "LastImportFolder";
    case DIALOG_FOLDER::Export:
        return "LastExportFolder";
    default:
        return "LastJobFolder";
    }
}
