#pragma once
// The automation members of the export: Export (file name, format text, layer list text),
// ExportGBXOptions (the polygon option as "PolyHolesAsScratch=True|False") and ExportGDS_TXT,
// on the members' texts, for the automation interface to dispatch: the netlist ("N"), geometry
// file ("P") and GDS-TXT exports are handed to their writers. User-interface thread only.

#include "export/GERBER_OUTPUT_FORMAT.h"
#include "platform/CString.h"

// The kind a format text selects by its first letter (case-insensitive): B Basic Gerber; D
// followed by P DPF, by X DXF, else drill; G X2 when the whole text is "GerberX2", else RS-274X;
// H cutter code; M MDA. -1 for anything else (N and P are not kinds).
int export_kind_of_format(const char* format);

// Export: the layers of the list ("All" or numbers and ranges) are marked picked and written in
// the kind of the format text with the options of the settings, the cursor as the origin unless
// the options say absolute; an empty file name writes one file per layer into the current
// folder. Every failure and exception is reported and gives false.
// Files named by the layers (no file name given) are written into `folder`, or into the process's
// current folder when it is null or empty. A format naming no kind is error 136.
bool Export(const char* file_name, const char* format, const char* layers,
            const char* folder = nullptr);
// ExportGBXOptions: "PolyHolesAsScratch=True" (regions, holes in a scratch layer),
// "PolyHolesAsScratch=False" (regions decomposed into strips) or "" (filled with traces).
CString ExportGBXOptions();
// Sets it from key=value items separated by commas; a value starting with T or Y chooses
// scratch holes, any other strips; either way polygons are no longer filled with traces. An
// item that does not parse is reported as error 136 and nothing changes; false then.
bool SetExportGBXOptions(const char* text);
bool ExportGDS_TXT(const char* layers, const char* file_name);
