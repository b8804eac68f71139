#pragma once
// The NC drill writer: one drill program for a set of layers in the NC language of the export
// options (Excellon, Wessel, Sieb & Meyer, Tyco SmartRouter). The drill hits, slots (G85),
// drilled circles (G84) and matrix-font texts (M97/M98) of the layers are grouped by tool, the
// routing paths by runs of one tool (export/nc_rout_writer.h, Excellon and Sieb & Meyer only),
// and the groups written in layer and tool order (drill before rout) between the language's
// header (tool table) and trailer; step-and-repeat blocks are written with the language's
// pattern codes ("S&R codes"; a Format 2 program that uses them says "FMAT,2") or copy by copy,
// rout paths always with the pattern codes. Coordinates and codes go through g_coord_writer, set
// up here from the options' NC format; the text goes to the open output file
// (export/output_files.h), which the caller opens and closes.
//
// Elements of other apertures than drill tools are left out; the export driver asks about each
// layer that holds some (warning 21) before the file is written. Refused warnings (22 too many
// pattern ends) throw
// USER_CANCEL_EXCEPTION; a refused warning 26 (unmapped tool) ends the file with false; a number
// too wide for the format throws KRV_EXCEPTION. The caller then drops the partial file.
// User-interface thread only.

#include "export/NC_EXPORT_OPTIONS.h"
#include "foundation/geometry_types.h"

#include <vector>

// Whether the layer (shown tables, blocks entered) holds element groups of other apertures than
// drill tools, which a drill program leaves out.
bool nc_layer_has_other_shapes(int layer);

// Writes the program; false when the writing was refused part way (the file is then not
// complete and must not replace its target). `cursor` is the origin of the zero-set lines.
// Sieb & Meyer: options.sieb_meyer_code receives the format code of the file's header; the
// user's digit counts are left as they are.
bool write_nc_file(NC_EXPORT_OPTIONS& options, const std::vector<int>& layers, lPOINT cursor);
