#pragma once
// The folders the program remembers for its dialogs between runs: the import folder, the export
// folder and the start-up folder chosen in Setup > Startup Directory > Choose, with the flags word
// of Setup > Remember Directories (bit 0: the import and export dialogs start in the remembered
// folders; bit 1: names from layers are taken in the current directory). They are read from the
// profile's "Settings" section when the main window is made ("Flags", "StartupDirectory", and
// "DirectoryForImport"/"DirectoryForExport" while bit 0 is set) and written back when it goes
// after a run with a window. The folders the file and folder dialogs start in
// (foundation/dialog_folders.h) are read and written whatever the option says
// ("LastImportFolder", "LastExportFolder", "LastJobFolder"). Also keeps the undo prompt option
// ("PromptWhenUndoExceeded"), which the option store has no field for. Process-wide state;
// user-interface thread only. No window system here.

#include "platform/CString.h"

#include <cstdint>

// Setup > Remember Directories (a switch over bit 0).
constexpr unsigned k_cmd_remember_directories = 33319;
// Setup > "From Layers" Uses Current Directory (a switch over bit 1).
constexpr unsigned k_cmd_from_layers_uses_current_directory = 33583;
// The flags word of Remember Directories and "From Layers" Uses Current Directory.
extern uint32_t g_settings_flags;
constexpr uint32_t k_remember_directories = 1u << 0;
constexpr uint32_t k_from_layers_uses_current_directory = 1u << 1;
// The folder of Setup > Startup Directory > Choose (empty: none chosen).
extern CString g_startup_directory;

// Joins registry key parts ("Software\\Maker", "Settings", ...; ended by nullptr) with '\'; no
// separator before the first part, so an empty first part gives no leading '\'. File paths are
// joined by path_join (foundation/paths.h).
CString join_path(const char* part, ...);

// A folder as the profile keeps it: without its final separator (a root keeps its one).
CString folder_without_separator(const char* folder);

// The remembered import folder when the option is on, else the current directory (without a
// final separator).
CString import_directory();
// The remembered import folder while the option is on; null when it is off.
const CString* import_directory_or_null();
// The folder the import dialogs start in: the import folder recorded in this run, else the
// import dialogs' folder of an earlier run (empty when none yet).
const CString& import_dialog_folder();
// Records the import folder (without its final separator) whether or not the option is on; it
// is also the import dialogs' folder.
void set_import_directory(const char* path);
// The remembered export folder while the option is on; null when it is off.
const CString* export_directory_or_null();
// Records the export folder (without its final separator), only while the option is on; it
// becomes the export dialogs' folder either way.
void set_export_directory(const char* path);
// Setup > Remember Directories: flips bit 0 and gives the import reader's copy of the option the
// same value.
void toggle_remember_directories();
// Setup > "From Layers" Uses Current Directory: flips bit 1 (From Layers then asks for the base
// folder of relative layer names) and gives the import reader's copy the same value.
void toggle_from_layers_uses_current_directory();

// Reads "<profile>\Settings": "Flags", "StartupDirectory", "PromptWhenUndoExceeded", and the two
// remembered folders while bit 0 of the flags is set. Missing values keep their defaults.
void load_remembered_folders(const char* profile_key);
// Writes the same values back (the two folders only while bit 0 is set); false when the
// registry could not be written.
bool save_remembered_folders(const char* profile_key);
