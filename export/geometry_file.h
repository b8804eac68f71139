#pragma once
// The program's own plain-text geometry file: pads, drill hits, traces, arcs, polygons with
// holes and rout paths, one record per line (polygons and paths over several lines), in a named
// unit. The writer takes the elements of layers as they are stored (blocks entered once, no
// copies); the reader puts every record of one file into one layer.
//
// "Korvath geometry file V2"
// "Units, <inch|mil|cm|mm|micron>"
// [-]Pad, D<n>, X<x>, Y<y>         [-]Hole, T<n>, X<x>, Y<y>
// [-]Straight, D<n>, X, Y, X, Y     [-]Arc, D<n>, start, middle, end, (X<cx>, Y<cy>)
// [-]Polygon, Start, X<w>, Y<h>, E<n>, H<n>   then TAB edge lines, "Polygon, Hole, ..." lines
//     with their edges, and "Polygon, End"
// [-]Path, T<n>, X<w>, Y<h>, P<n>             then TAB edge lines and "Path, End"
// An edge line is "\tStraight, start, end" or "\tArc, start, middle, end, (centre)". A "-"
// before the keyword puts the element on a clear sublayer. Lines end in CR LF; the reader takes
// either line end, ignores text from ";" on and blank lines.
// User-interface thread only.

#include "platform/CString.h"

#include <vector>

class LAYER_CHOOSER_BASE;
struct REGION;
struct ITEM_LINK;

inline constexpr int k_geometry_file_version = 2;
// The largest geometry file the reader takes.
inline constexpr size_t k_max_geometry_file_bytes = size_t(512) << 20;

// The Export "P" entry. The layer list is "All" or numbers and ranges. With an empty path every
// layer of the list that has a name and is active with data gets a file of its own: the name
// part of the layer's name (its folder dropped) with ".geo" in the job's folder; the first
// failure ends the run. Otherwise one file with all the layers. Unless quiet the status line
// says what was written.
bool export_geometry_files(const char* path, const char* layers, bool quiet);
// One file with the shown elements of the set's active layers (tables 0 and, when shown, 1).
// The file replaces an old one only when completely written. False after an error message.
bool write_geometry_file(const LAYER_CHOOSER_BASE& set, const char* path, bool quiet);
// The first record line of one element (no polarity sign, no edge lines, no line end); empty
// for kinds the file does not carry.
CString geometry_record_text(const REGION& group, const ITEM_LINK& item);

// The folder of the job for per-layer files; filled by the application shell. While empty the
// current folder is used.
extern CString (*g_geometry_job_folder)();

// Reads every file of the list, the first into the current layer, each further one into the
// next layer number; the first failure ends the import. True when all were read.
bool import_geometry_files(const std::vector<CString>& files);
// Reads one file into layer (current layer + index). False after an error message: error 158
// for a layer outside 1..255, error 159 with the line and the reason for a bad line (what the
// file added before that line stays).
bool read_geometry_file(const char* path, int index);
