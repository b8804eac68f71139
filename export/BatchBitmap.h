#pragma once
// The unattended conversion of one extended Gerber file into a bitmap, driven by a parameter
// file (the /makebmp command line). Every outcome ends up in a report file beside the output:
// "OK\nOutput in <output>" or "Error\n<text>", so a calling program only has to read it.
//
// Parameter file: one "key=value" line per setting (keys ignoring case, blank lines skipped):
//   Gerber  the input file (relative to the parameter file's folder)
//   output  the bitmap to write (relative as Gerber)
//   dpi     dots per inch, 1 to 200000        dpcm  dots per centimetre, 1 to 200000
//   units   the display unit of the frame text ("inch", "mil", "mm", ...)
//   frame   the area to render, "(x1,y1)(x2,y2)" in the display unit
// The bitmap covers the frame, or the data's extent without one, at the resolution (300 dots
// per inch by default), black elements on white, and carries its resolution.
//
// Hostile input: the run refuses, before anything is read or written, an output that is the
// Gerber or the parameter file (also through a link), an output that is a folder, inputs that
// are no readable regular files (folders, devices, pipes), a parameter file over 1 MB, and a
// frame whose bitmap would exceed k_bmp_max_raster_bytes; without a frame the size is checked
// after the import, before any raster is made. The report names the reason in printable text
// (control bytes appear as \xNN); a run that succeeded with reader warnings lists them after
// the two "OK" lines. The limits are listed in docs/reader_limits.md. A run that was killed
// while it wrote leaves its temporary ("XXXtmpXX...") beside the output; the next run in that
// folder removes such temporaries that are older than itself and that no live writer holds.
//
// The Gerber reading itself belongs to the import code, which installs its entry here.
// User-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <functional>
#include <vector>

struct BATCH_IMPORT_RESULT {
    bool imported = false;     // the file was read to its end
    bool format_found = false; // the reader met a format directive (FS)
    // The reader's errors and warnings, each with file and line: the report lists them.
    std::vector<CString> problems;
};
// Reads a Gerber file into the cleared job, starting from the reader's default state and import
// options. May throw; exceptions count as a failed import.
using BatchGerberImporter = std::function<BATCH_IMPORT_RESULT(const CString& path)>;
extern BatchGerberImporter g_batch_gerber_importer;

// The Gerber import of this program as the batch importer: the reader's options at their
// defaults, the file into layer 1 of the cleared job, a negative image made the layer's state.
// The format directive is looked for as an extended "%FS" parameter of the file.
BATCH_IMPORT_RESULT import_gerber_for_batch(const CString& path);
void install_gerber_batch_importer();

// The report path: the output with the extension "txt", or the parameter file's when no output
// is known; ".rep" is appended when that would be one of the input files or the output.
CString bmp_report_path(const CString& output, const CString& gerber, const CString& parameters);

// Runs the parameter file at path (double quotes in it are dropped) and writes the report; true
// when the bitmap was written. The job must have been cleared before.
bool run_bmp_parameter_file(const char* path);
