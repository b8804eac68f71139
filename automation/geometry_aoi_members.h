#pragma once
// The automation members of the geometry file and the CAMTEK AOI output: AddToFileList and
// Import (the file list read by the format its text names; "P" reads geometry files),
// CAMTEKParameters, CAMTEKINI and CAMTEKWriteReference, and SelectClosestEx with the geometry
// record of the element it picks. User-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <string>
#include <vector>

// The import file list that AddToFileList fills and Import empties.
extern std::vector<std::string> g_automation_import_files;

// The import type of a FileType text by its first letters ignoring case: B 5, DP 3, DR 1 (NC
// drill), DX 12, GD 15, H 2, I 14, O 4, GE Gerber (k_import_type_gerber); -1 for any other text.
inline constexpr int k_import_type_gerber = 0;
int import_type_from_text(const std::string& text);

// Import: "P..." reads every listed file as a geometry file; every other type reads them with
// the reader of that kind of file (Gerber, NC drill, HPGL, DPF, ODB++, bitmap, DXF, IPC-2581,
// GDS-TXT), the first file onto the current layer: Gerber and drill files each onto the next
// layer number, the files of the other readers (which may fill several layers) each from the
// first free layer above it. A type whose reader is not installed says so; a text that names
// no type reports error 136. The list is emptied either way. True when all were read.
bool import_file_list(const std::string& format);
// With the client's PolaritySeparateAfterImport, a layer that holds paint and scratch parts after
// an import is separated (Edit > Paint And Scratch > Separate All).
class CScriptServer;
void separate_polarity_after_import(const CScriptServer& server);
// import_file_list for the given files, the first onto layer `base`; with an origin other than
// (0, 0) (database units) what the files add is moved by it, so that the files' zero point lies
// there (false, nothing moved, when the moved data would leave the coordinate range).
bool import_files_as(const std::vector<CString>& files, const std::string& format, int base,
                     lPOINT origin = {});

// SelectClosestEx: the element nearest to (x, y) (display unit) is selected ("New" first clears
// the selection, "Add") or deselected ("Remove"; the selected elements are searched); with
// ends_only a trace or arc counts only by its ends. The answer is the element's geometry-file
// record line, or "?" when nothing was found or the mode is none of the three (error 136).
CString SelectClosestEx(const std::string& mode, double x, double y, bool ends_only);
// The pick of SelectClosestEx and SelectClosestAndInfo at a database point with the mode (0 new,
// > 0 add, < 0 remove): the picked element's geometry-file record line, or "?".
CString select_closest_record(int mode, lPOINT point, bool ends_only);

void install_geometry_aoi_automation_members();
