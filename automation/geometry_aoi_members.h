#pragma once
// The automation members of the geometry file and the CAMTEK AOI output: AddToFileList and
// Import (the file list read by the format its text names; "P" reads geometry files),
// CAMTEKParameters, CAMTEKINI and CAMTEKWriteReference. User-interface thread only.

#include <string>
#include <vector>

// The import file list that AddToFileList fills and Import empties.
extern std::vector<std::string> g_automation_import_files;

// Import: "P..." reads every listed file as a geometry file, the first into the current layer;
// other formats say they are not built. The list is emptied either way. True when all were read.
bool import_file_list(const std::string& format);

void install_geometry_aoi_automation_members();
