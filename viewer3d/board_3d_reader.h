#pragma once
// Reading the 3-D viewer data. The data is a folder, or a zip file of it, holding
// "Parameters.txt" (the format version "V1" or "V2", the unit name, the board and copper
// thicknesses, the job title and the board size, one per line) and one text file per material
// layer ("BOL.txt", "CPU.txt", ...; names compared ignoring case): lines of triangles
// "x1 y1, x2 y2, x3 y3", a line of 29 asterisks, edge lines "x1 y1, x2 y2" that join end to
// start into closed polygons (a hole holding a via framed by the lines "VB" and "VE"), and the
// asterisks again. Lines end with CR LF or LF; numbers are read in the "C" locale.
//
// The data is untrusted: every line is checked, sizes are bounded (k_max_layer_file_bytes per
// file, k_max_data_bytes_3d in all, k_max_zip_entries_3d entries), zip entries are read into memory
// only (nothing is unpacked to disk) with their checksums verified, and any fault throws
// BOARD_3D_ERROR naming the file, the line and what is wrong. Parameters.txt and BOL.txt must be
// there; other files are optional and files of other names are ignored. Any thread; no process-wide
// state.

#include "viewer3d/BOARD_3D.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

inline constexpr std::uint64_t k_max_layer_file_bytes = 512ull << 20;
inline constexpr std::uint64_t k_max_data_bytes_3d = 1ull << 30;
inline constexpr std::int64_t k_max_zip_entries_3d = 4096;

class BOARD_3D_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The files of the data by their names as found (only the names the data may hold).
using FILES_3D = std::map<std::string, std::string>;

// Millimetres per unit of the unit name; 0 for a name that is none of the five.
double unit_scale_3d(const std::string& unit);
// Parses one layer file whose lengths are in units of `scale` millimetres; `source` names it in
// errors (its path, or the zip file and the entry).
LAYER_3D parse_layer_file_3d(const std::string& name, const std::string& text,
                             const std::string& source, double scale);
// Parses Parameters.txt into the board's parameter fields.
void parse_parameters_3d(const std::string& text, const std::string& source, BOARD_3D& board);
// The board from the files; `where` (the folder or zip path) is named in errors.
BOARD_3D board_from_files_3d(const FILES_3D& files, const std::string& where);

// The board of a folder, a zip file, or the folder of a file inside the data.
BOARD_3D read_board_3d(const std::string& path);
