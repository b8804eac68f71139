#pragma once
// Paths and file names. Paths are POSIX paths; a path read from a file may use '\' or '/', and
// every function here takes either as a separator. Paths built here use '/'. Folder texts end
// with exactly one separator. Nothing here throws: missing things give empty texts or false.

#include "platform/CString.h"

inline bool is_path_separator(char c) {
    return c == '/' || c == '\\';
}
// '\' turned into '/'.
CString normalise_separators(const char* path);

// File-name extensions (passed without the dot; a leading dot is accepted where names are
// built). The extension dot is the last '.' of the path's last component.
char* extension_ptr(char* path);
const char* extension_of(const char* path);
bool has_extension(const char* path, const char* ext);
// The extensions follow as const char* arguments, ended by nullptr.
bool has_any_extension(const char* path, ...);
bool has_dri_extension(const char* path);
CString dotted_extension(const char* ext);
void change_extension(CString& path, const char* ext);
CString with_extension(const char* path, const char* ext);
void ensure_extension(CString& path, const char* ext);

// Full path of the program's executable (module null), or of a loaded shared library whose
// file name is given; empty when that is not loaded.
CString module_file_name(const char* module);
CString program_folder();
CString folder_of(const char* path);
CString file_name_of(const char* path);
CString file_title_of(const char* path);
CString strip_extension(const char* path);
CString replace_folder(const char* path_a, const char* path_b);
const char* file_name_ptr(const char* path);
// Joins the parts (const char*, ended by nullptr) with one separator between them.
CString path_join(const char* part, ...);
CString full_path_name_based_on_model(const char* name, const char* model_path);
const char* path_relative_to(const char* path, const char* base);
bool same_file_name(const char* a, const char* b);
bool is_directory(const char* path);
// A file shipped with the program: looked up in the program's folder and its data folder
// (../share/quillon beside the executable's folder) only; empty when not found.
CString find_program_file(const char* name);
// The same for a folder shipped with the program ("Documentation").
CString find_program_folder(const char* name);

CString current_directory(bool trailing_separator);
void set_current_directory_to_folder_of(const char* path);
CString push_current_directory(const char* path);
void pop_current_directory(CString old);

// Shortens a path to max_length characters for display, keeping its name part where it can.
CString abbreviate_path(CString path, int max_length);

// A new, empty, uniquely named file "KRV<n>.<extension>" ("tmp" when none) in the private
// temporary root, created exclusively; its path. Empty when none could be made.
CString unique_temp_file_name(const char* extension);
void make_unique_temp_file_name(CString& out, const char* extension);
void remove_temp_file(CString& name);

// The program's version text comes from the build; other files have no version resource.
CString own_file_version();
CString own_product_name();
CString file_version(const char* path);
CString version_resource_value(const char* key, const char* path);
