#pragma once
// The Gerber export driver: one export run of picked layers as Basic Gerber (RS-274-D),
// RS-274X or X2 files in a chosen folder. Layers that share a file name (ignoring case) go into
// one file, whether or not they are neighbours; a file's name is the file-name part of the
// layer's name (or of the given name), so nothing is ever written outside the folder. Every
// file replaces its target only when it was written completely. X2 runs of one layer per file
// also write a Gerber job file (".gbrjob") listing the files written.

#include "export/EXPORT_LAYER.h"
#include "export/GERBER_OUTPUT_FORMAT.h"
#include "foundation/geometry_types.h"

#include <vector>

struct GERBER_EXPORT_REQUEST {
    CString name; // one file with all layers; empty: one file per layer name
    EXPORT_KIND kind = EXPORT_RS274X;
    lPOINT origin{0, 0}; // subtracted from every coordinate unless the settings say absolute
    bool quiet = false;
    CString folder;                       // where the files go
    CString job_name;                     // the .gbrjob file's name ("job" when empty)
    std::vector<EXPORT_LAYER> layers;     // the picked layers, ascending
    std::vector<EXPORT_LAYER> all_layers; // every layer of the job (file functions); may be empty
    GERBER_EXPORT_SETTINGS settings;
};

struct GERBER_EXPORT_RESULT {
    bool ok = false;
    std::vector<CString> files; // full paths of the files written, in order
    CString job_file;           // the .gbrjob written, empty when none
    // Drill & Rout layers whose non-drill elements the user refused: not written.
    std::vector<int> left_out_layers;
};

GERBER_EXPORT_RESULT export_layers(const GERBER_EXPORT_REQUEST& request);

// The document's output guard (`output_allowed`): false, after saying why, while the job may not
// be written out (the connectivity tool holds a computation). The application fills it at
// start; empty means no such guard in this run and every export is allowed.
extern bool (*g_export_output_allowed)();

// The export offset point of the last run: the point subtracted from every database coordinate
// written ((0, 0) for an absolute export). Kept until the next run.
extern lPOINT g_export_offset_point;

// What the tools of a layer's holes say of their plating: plated (plated and via tools),
// non-plated (non-plated and tooling tools), mixed, or unknown (no holes, or a tool of unknown
// plating or a rout tool among them). A tool whose Plated is only the reader's default (a drill
// file that named no plating, TOOL_TABLE::type_known) is of unknown plating.
HOLE_PLATING hole_plating_of(int layer);
// The export record of a layer from its descriptor: the name without its via span, the type,
// the board-layer number, the negative state, the via span and, for drill and rout layers, the
// plating of their holes.
EXPORT_LAYER export_layer_of(int layer);
// The picked layers of the layer table (descriptor state bit LAYER_PICKED), ascending.
std::vector<EXPORT_LAYER> picked_export_layers();
// Every layer that holds elements or has a name, ascending.
std::vector<EXPORT_LAYER> job_export_layers();

// The output file name of a layer name: its file-name part ('/' and '\' both separate), with
// the via span suffix left as it is; empty when nothing usable remains ("", ".", "..").
CString output_file_name(const char* layer_name);
