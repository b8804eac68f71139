#pragma once
// An aperture as the Gerber reader defines it, before the D-code table stores it: the shape code
// of the aperture record (ApertureShape; k_shape_none while nothing is defined yet),
// the X and Y fields, and for custom shapes the primitives in database units about the
// aperture's origin. The import sink turns it into the table's own record.

#include "database/APERTURE.h"
#include "geometry/lARC.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>


// Kinds of primitive records (the stored kinds of custom apertures, plus the thermal, whose
// pieces the D-code service builds).
enum : uint8_t {
    k_prim_circle = 1,      // size = diameter, p1 = centre
    k_prim_rect = 2,        // size = width, size2 = height, p1 = centre
    k_prim_line_square = 3, // size = width, p1 start, p2 end
    k_prim_line_round = 4,
    k_prim_ring = 5,     // size = outer diameter, size2 = thickness, p1 = centre
    k_prim_outline = 6,  // outline vertices
    k_prim_arc = 9,      // size = width, arc
    k_prim_thermal = 20, // size outer, size2 inner, size3 gap, p1 centre, rotation degrees
};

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
};

struct ReaderAperture {
    int shape = k_shape_undefined;
    int32_t x = 0;
    int32_t y = 0;
    double rotation = 0.0;
    CString name; // custom apertures: the definition name, at most 30 characters
    int32_t tool = 0;
    uint8_t non_plated = 0;
    std::vector<ReaderPrimitive> primitives;

    void make_zero_width() {
        shape = k_shape_fill;
        x = -1;
        y = 0;
        primitives.clear();
    }
};
