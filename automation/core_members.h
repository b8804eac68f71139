#pragma once
// The members of the automation interface whose work is done by the core's subsystems (the
// server's own properties, the last numbers, the messages mode, the import, export, layer and
// D-code operations, undo and the program's identity). install_core_automation_members joins
// their handlers to the member table; the shell joins its own (app/automation_shell_members.h).
// User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "gerber_nc_import/import_settings.h"

#include <string>

void install_core_automation_members();

// The base folder of the members' relative paths (`CurrentDirectory`): the process's working
// folder at start, changed only by the member; the process's own working folder never changes.
extern std::string g_automation_current_directory;
// A client's path made absolute against g_automation_current_directory (an empty text stays).
std::string automation_path(const std::string& path);

// The import options live in the readers' records while the program runs: a member reads them
// after copying them into the settings record and writes them by copying the record back.
template <typename T> T read_import_option(Setting<T> field) {
    keep_import_settings(g_app_settings);
    return g_app_settings.get(field);
}
template <typename T> void write_import_option(Setting<T> field, T value) {
    keep_import_settings(g_app_settings);
    g_app_settings.set(field, value);
    apply_import_settings(g_app_settings);
}
