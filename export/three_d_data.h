#pragma once
// The 3-D viewer data: a folder of plain-text layer files (board body, copper, silkscreen,
// soldermask, paste, stencil per side) and a parameters file, which the 3-D board viewer reads
// and 3DView > Save Image To File packs into a zip archive.
//
// A layer file holds, in lengths of the current display unit (CR LF line ends): one line per
// triangle of the areas ("x1 y1, x2 y2, x3 y3"), a line of 29 asterisks, then per group the
// outline's edges ("x1 y1, x2 y2", one line each) and its holes' edges, a hole holding a via point
// framed by "VB" and "VE", then the asterisks again. Arcs become chords first.
//
// User-interface thread only; files go through AtomicOutputFile.

#include "polyops/triangulate_polygon.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/CString.h"

#include <memory>
#include <string>
#include <vector>

class lPOLY;

// The two errors of generate_3d_data, thrown as the integer itself.
enum : int {
    k_3d_error_no_board_outline = 1,
    k_3d_error_no_copper = 2,
};

// The edge lines of one polygon appended to `out`.
void write_polygon_edges(const lPOLY& polygon, std::string& out);
// One layer file. With a board outline, groups apart from the board are dropped first; false
// (no file) when nothing is left. The chain is changed (arcs to chords, groups dropped). Throws
// KRV_EXCEPTION when the file cannot be written.
bool write_3d_file(const char* path, lPOLYGROUP_CHAIN& chain, const lPOLY* board_outline,
                   const std::vector<lPOINT>* via_points);
// The cut-outs of the rout layers (types RPI, RNI, ROU): their traces and arcs linked into closed
// polygons, and the areas their routing paths mill, regrouped.
void rout_cutouts(lPOLYGROUP_CHAIN& out);
// The via-type layers whose span starts at the upper outer copper layer (upper) or ends at the
// lower one.
std::vector<int> blind_via_layers(bool upper);
// The board outline: the largest polygon element of the board-outline layers (type BOL), else
// their traces and arcs linked into the largest closed polygon; null when there is none.
std::unique_ptr<lPOLY> board_outline_for_3d();
// The name prefix of the data folders: each is an owned work folder (foundation/
// owned_work_folders.h) that a later start removes when the run that made it has ended.
inline constexpr const char k_3d_data_folder_prefix[] = "3D";
// Builds the folder (a new folder of the private temporary root) and returns its path. Throws
// k_3d_error_no_board_outline or k_3d_error_no_copper (the folder is removed then).
CString generate_3d_data(const char* job_title);
// The text that explains an error code of generate_3d_data to the user.
const char* three_d_error_text(int code);
