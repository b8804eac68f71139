#pragma once
// Files named inside data files (the layer names of an environment file, the paths of a Gerber
// job file): such a name is untrusted. It resolves against the folder of the file that names
// it; a name that is absolute, or whose resolved path (symbolic links followed) leaves that
// folder, is refused unless it lies under one of the folders of g_outside_data_folders (the
// setting "Outside Data Folders", empty unless the user lists folders there). Only regular
// files are accepted.
//
// Process-wide setting; user-interface thread only.

#include "platform/CString.h"

#include <vector>

// Folders outside a naming file's folder from which its names may still be read (empty by
// default).
extern std::vector<CString> g_outside_data_folders;

// Reads the setting from the registry profile: the text value "Outside Data Folders" of the
// key <profile_key>\Import, folders separated by ";" (none when the value is missing).
void load_outside_data_folders(const char* profile_key);

// The full path of `name` as named inside `naming_file`; false with *error set (a text naming
// both files) when it is refused or is no readable regular file.
bool resolve_named_data_file(const CString& naming_file, const CString& name, CString& path,
                             CString* error);

// The custom shape file of a custom aperture named inside `naming_file` (an environment file):
// the name must be a plain file name (no folder separator, no "..") and is looked up in the
// naming file's folder only; false with *error set when it is refused or no regular file is
// there.
bool resolve_custom_shape_file(const CString& naming_file, const CString& name, CString& path,
                               CString* error);
