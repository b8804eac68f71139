#pragma once
// An aperture as the Gerber reader defines it, before the D-code table stores it: the shape code
// of the aperture record (ApertureShape; k_shape_none while nothing is defined yet),
// the X and Y fields, and for custom shapes the primitives in database units about the
// aperture's origin. The import sink turns it into the table's own record.

#include "database/APERTURE.h"
#include "database/aperture_primitives.h"
#include "geometry/lARC.h"
#include "platform/CString.h"

#include <cstdint>
#include <memory>
#include <vector>

class lPOLY;

// Primitive kinds are those of the stored primitive lists (k_prim_circle .. k_prim_arc2), plus
// the thermal, whose pieces the thermal service builds:
//   k_prim_circle      size = diameter, p1 = centre
//   k_prim_rect        size = width, size2 = height, p1 = centre
//   k_prim_line_square size = width, p1 start, p2 end (k_prim_line_round likewise)
//   k_prim_ring        size = outer diameter, size2 = ring thickness, p1 = centre
//   k_prim_outline     outline vertices
//   k_prim_arc         size = width, arc (square ends; k_prim_arc2 round ends)
//   k_prim_polyset     ring: one outline that may hold arc edges
//   k_reader_prim_thermal size outer, size2 inner, size3 gap, p1 centre, rotation in degrees
inline constexpr uint8_t k_reader_prim_thermal = 20;

struct ReaderPrimitive {
    uint8_t kind = k_prim_circle;
    uint8_t polarity = 1; // 1 paint, 0 scratch
    int32_t size = 0;
    int32_t size2 = 0;
    int32_t size3 = 0;
    double rotation = 0.0;
    lPOINT p1;
    lPOINT p2;
    std::vector<lPOINT> outline;
    lARC arc;
    std::shared_ptr<const lPOLY> ring;
};

struct ReaderAperture {
    int shape = k_shape_undefined;
    int32_t x = 0;
    int32_t y = 0;
    double rotation = 0.0;
    CString name; // custom apertures: the definition name, at most 30 characters
    int32_t tool = 0;
    uint8_t non_plated = 0;
    // A subfigure the plotter draws from a sub-file of its own (MDA "SUBF"): the sub-file's
    // number, with the name the sub-file's name; -1 for every other aperture.
    int sub_file = -1;
    std::vector<ReaderPrimitive> primitives;

    void make_zero_width() {
        shape = k_shape_fill;
        x = -1;
        y = 0;
        primitives.clear();
    }
};
