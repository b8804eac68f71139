#pragma once
// The program's own binary polygons file: polygon groups sorted by board layer number, handed
// to the netlist and design-rule code and taken back from it.
//
// Layout (all integers 32-bit little-endian): the text "Korvath polygons file V1\r\n", a 0x00
// byte, the writer's user unit byte (0 inch, 1 mil, 2 cm, 3 mm, 4 micron); then layer blocks
// {board layer 0..255, group count, groups}; then -1. A group is {polygon count >= 1, polygon
// records (used words, vertex count, flags with bits 0 and 4 only, the vertex array), tag}.
//
// Reading checks everything the file says before it is used: board layer numbers, counts and
// lengths against the bytes that are left, every vertex array (arc records included) and the
// unit byte. A file that does not read leaves the container empty, and the current coordinate
// transform and file scale are always what they were before the read.
// User-interface thread only.

#include "platform/CString.h"

#include <cstdint>

class lPOLYGROUP;

inline constexpr int k_polygons_file_version = 1;
inline constexpr const char* k_polygons_file_header = "Korvath polygons file V%d\r\n";
// The largest polygons file the reader takes.
inline constexpr size_t k_max_polygons_file_bytes = size_t(1) << 30;

// One group of a board layer; the three spare words are not stored in the file.
struct POLYGON_ENTRY {
    lPOLYGROUP* group = nullptr; // owned
    int32_t spare[3] = {0, 0, 0};
};

class POLYGONS_BY_BOARD_LAYER {
public:
    struct ENTRY {
        POLYGON_ENTRY* array = nullptr; // owned; null when the board layer is unused
        int32_t count = 0;
    };

    POLYGONS_BY_BOARD_LAYER() = default;
    POLYGONS_BY_BOARD_LAYER(const POLYGONS_BY_BOARD_LAYER&) = delete;
    POLYGONS_BY_BOARD_LAYER& operator=(const POLYGONS_BY_BOARD_LAYER&) = delete;
    ~POLYGONS_BY_BOARD_LAYER() { clear(); }

    // Frees every group and array.
    void clear();
    // Takes the group (owned from now on) as the next record of board layer b (0..255).
    void add_group(int b, lPOLYGROUP* group);

    // Writes the file through a temporary file beside it; false (error 25 reported) when it
    // could not be written, the old file then unchanged. With copper_only, board layers whose
    // job layer (layer 0 when none carries the number) is no copper layer are left out.
    bool write_polygons_file(const char* path, bool copper_only) const;
    // The copper layers into a new file in the user's private temporary folder, whose name is
    // kept in g_polygons_temp_file; on failure the file is removed and the name cleared.
    bool write_polygons_temp_file() const;
    // Replaces the contents with the file's groups, converted to the database's unit system.
    // False with the container empty when the file cannot be opened, has no version-1 header,
    // or holds anything malformed (a message names the file, the fault and its byte offset).
    // A file that ends early reports error 100 and throws KRV_EXCEPTION, the container empty.
    bool read_polygons_file(const char* path);
    // read_polygons_file of g_polygons_temp_file; "Import failed" when it returns false.
    bool import_polygons_temp_file();
    // Entries with an array and a count above 0.
    int count_polygon_layers() const;

    ENTRY entries[256];
};

extern CString g_polygons_temp_file;
