/*
 * Holds the option flags and the remembered import and export folders, and reads and writes them
 * in the registry section of a profile. One flag decides whether these folders are handed out as
 * remembered and stored. The dialogs' own folders live elsewhere and are loaded and saved whatever
 * that flag says. Loading and both toggles also pass the flags on to the import reader, so its
 * copy stays in step.
 */
#include "app/remembered_folders.h"

#include "database/undo_recording.h"
#include "foundation/CFolderUtils.h"
#include "foundation/dialog_folders.h"
#include "foundation/paths.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "platform/CRegistry.h"

#include <cstdarg>

// Loaded and saved as a whole, and the toggles flip one option each, so other bits survive a round
// trip.
uint32_t g_settings_flags = 0;
CString g_startup_directory;

namespace {

CString g_import_folder;
CString g_export_folder;

bool remembering() {
    return (g_settings_flags & k_remember_directories) != 0;
}

// The import reader keeps its own copy of both options (bit 0: names from layers relative to the
// remembered folder; bit 1: relative to the current directory, From Layers asking for it).
void share_remember_option() {
    // Only the two low bits are rebuilt. For example, 0x0E is masked to 0x0C and becomes 0x0D when
    // only remembering is on.
    uint8_t options = uint8_t(g_gerber_import_settings.directory_options & ~3);
    if (remembering())
        options |= 1;
    if (g_settings_flags & k_from_layers_uses_current_directory)
        options |= 2;
    g_gerber_import_settings.directory_options = options;
}

CString settings_section(const char* profile_key) {
    return join_path(profile_key, "Settings", nullptr);
}

} // namespace

CString folder_without_separator(const char* folder) {
    const CString text = folder ? folder : "";
    // A single character is kept, because stripping a lone separator would leave an empty path.
    return text.GetLength() > 1 ? remove_trailing_slash(text) : text;
}

// The last argument must be a null pointer, since only that ends the loop. An empty first part
// adds no leading separator: "" and "Settings" give just "Settings".
CString join_path(const char* part, ...) {
    CString out = part ? part : "";
    va_list args;
    va_start(args, part);
    for (const char* p = va_arg(args, const char*); p; p = va_arg(args, const char*)) {
        if (!out.IsEmpty())
            out += '\\';
        out += p;
    }
    va_end(args);
    return out;
}

CString import_directory() {
    if (remembering())
        return g_import_folder;
    return current_directory(false);
}

// Null means that the option is off. Otherwise the pointer leads to the live variable, which may
// be empty and follows later changes.
const CString* import_directory_or_null() {
    return remembering() ? &g_import_folder : nullptr;
}

const CString& import_dialog_folder() {
    return g_import_folder.IsEmpty() ? dialog_folder(DIALOG_FOLDER::Import) : g_import_folder;
}

// Stored even when remembering is off, because import_dialog_folder reads this value without
// testing the option. The export folder below is stored only when the option is on.
void set_import_directory(const char* path) {
    g_import_folder = folder_without_separator(path);
    set_dialog_folder(DIALOG_FOLDER::Import, g_import_folder);
}

const CString* export_directory_or_null() {
    return remembering() ? &g_export_folder : nullptr;
}

void set_export_directory(const char* path) {
    set_dialog_folder(DIALOG_FOLDER::Export, folder_without_separator(path));
    if (remembering())
        g_export_folder = folder_without_separator(path);
}

void toggle_remember_directories() {
    g_settings_flags ^= k_remember_directories;
    share_remember_option();
}

void toggle_from_layers_uses_current_directory() {
    g_settings_flags ^= k_from_layers_uses_current_directory;
    share_remember_option();
}

void load_remembered_folders(const char* profile_key) {
    // Every value starts from its default, so that what a run read never leaks into the next.
    const CRegistry registry;
    const CString section = settings_section(profile_key);
    uint32_t value = 0;
    g_settings_flags = registry.GetDword(section, "Flags", value) ? value : 0;
    // Must follow the reading of the flags, from which the import reader's bits are derived.
    share_remember_option();
    g_startup_directory.Empty();
    registry.GetString(section, "StartupDirectory", g_startup_directory);
    // A missing value counts as off, whatever was left in value by the earlier read.
    g_undo_prompt_when_exceeded =
        registry.GetDword(section, "PromptWhenUndoExceeded", value) && value != 0;
    g_import_folder.Empty();
    g_export_folder.Empty();
    // The dialogs' own folders are kept whatever the option says.
    clear_dialog_folders();
    for (DIALOG_FOLDER kind : {DIALOG_FOLDER::Import, DIALOG_FOLDER::Export, DIALOG_FOLDER::Job}) {
        CString folder;
        if (registry.GetString(section, dialog_folder_key(kind), folder))
            set_dialog_folder(kind, folder);
    }
    // With the option off both folders stay empty, even if the registry still holds values for
    // them.
    if (!remembering())
        return;
    registry.GetString(section, "DirectoryForImport", g_import_folder);
    registry.GetString(section, "DirectoryForExport", g_export_folder);
}

bool save_remembered_folders(const char* profile_key) {
    CRegistry registry;
    const CString section = settings_section(profile_key);
    // The first failed write ends the chain, and the later steps test ok, so nothing more is
    // written after it. Values already written stay.
    bool ok =
        registry.SetDword(section, "Flags", g_settings_flags) &&
        registry.SetString(section, "StartupDirectory", g_startup_directory) &&
        registry.SetDword(section, "PromptWhenUndoExceeded", g_undo_prompt_when_exceeded ? 1 : 0);
    for (DIALOG_FOLDER kind : {DIALOG_FOLDER::Import, DIALOG_FOLDER::Export, DIALOG_FOLDER::Job})
        if (ok && !dialog_folder(kind).IsEmpty())
            ok = registry.SetString(section, dialog_folder_key(kind), dialog_folder(kind));
    // With the option off the stored import and export folders are left untouched.
    if (ok && remembering())
        ok = registry.SetString(section, "DirectoryForImport", g_import_folder) &&
             registry.SetString(section, "DirectoryForExport", g_export_folder);
    return ok;
}
