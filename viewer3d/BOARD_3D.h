#pragma once
// What the 3-D board viewer shows: the board's parameters and its material layers as read from
// the 3-D viewer data (a folder or a zip file of plain-text layer files). Lengths are in
// millimetres, whatever unit the data was written in. Plain data, no process-wide state.

#include <string>
#include <vector>

struct POINT_2D {
    double x = 0;
    double y = 0;
};

struct TRIANGLE_2D {
    POINT_2D p[3];
};

// One closed polygon of a layer's outline section: its corners in order (the closing edge back
// to the first corner is implied). `via` marks a hole framed by "VB" and "VE" (a drilled via).
struct LOOP_2D {
    std::vector<POINT_2D> points;
    bool via = false;
};

// One layer file: its abbreviation (the file's name without ".txt": "BOL", "CPU", ...), the
// triangles of its areas and the outlines and holes of those areas.
struct LAYER_3D {
    std::string name;
    std::vector<TRIANGLE_2D> triangles;
    std::vector<LOOP_2D> loops;
};

struct BOARD_3D {
    int version = 2;
    // The unit the data was written in ("inch", "mil", "cm", "mm" or "micron").
    std::string unit = "mm";
    double thickness = 0;
    double copper_thickness = 0;
    std::string title;
    // The size line as written ("2.7 X 2.1 inch").
    std::string size_text;
    // In the order of k_layer_names_3d, only the files that were present.
    std::vector<LAYER_3D> layers;

    // Null when the data held no such file.
    const LAYER_3D* layer(const char* name) const;
    // The box of every triangle and loop corner; false when there is none.
    bool bounds(double& xmin, double& ymin, double& xmax, double& ymax) const;
};

// The layer files the data may hold, board body first, then the upper side's layers, then the
// lower side's.
inline constexpr const char* k_layer_names_3d[] = {
    "BOL", "BOLU", "BOLL", "CPU", "SKU", "MSU", "SPU", "STU", "CPL", "SKL", "MSL", "SPL", "STL"};
