#pragma once
// The automation members of the geometry file and the CAMTEK AOI output: AddToFileList and
// Import (the file list read by the format its text names; "P" reads geometry files),
// CAMTEKParameters, CAMTEKINI and CAMTEKWriteReference, and SelectClosestEx with the geometry
// record of the element it picks. User-interface thread only.

#include "platform/CString.h"

#include <string>
#include <vector>

// The import file list that AddToFileList fills and Import empties.
extern std::vector<std::string> g_automation_import_files;

// Import: "P..." reads every listed file as a geometry file, the first into the current layer;
// other formats say they are not built. The list is emptied either way. True when all were read.
bool import_file_list(const std::string& format);

// SelectClosestEx: the element nearest to (x, y) (display unit) is selected ("New" first clears
// the selection, "Add") or deselected ("Remove"; the selected elements are searched); with
// ends_only a trace or arc counts only by its ends. The answer is the element's geometry-file
// record line, or "?" when nothing was found or the mode is none of the three (error 136).
CString SelectClosestEx(const std::string& mode, double x, double y, bool ends_only);

void install_geometry_aoi_automation_members();
