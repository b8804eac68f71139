#pragma once
// Arcs drawn as rings: the band between an outer and an inner ellipse around the arc's centre,
// restricted to the quadrants and sectors the arc sweeps. A zero-width arc is the one-pixel
// outline of the outer ellipse. The disc primitive scan-converts the ring; while it runs, the
// ring-span slot holds arc_quadrant_spans, which cuts each row to what the arc covers.
//
// Quadrants are numbered clockwise on the screen: 0 upper right, 1 lower right, 2 lower left,
// 3 upper left. Quadrant coordinates of a pixel are (u, d) = (|x - centre x|, |y - centre y|);
// lPOINT holds them as (x = u, y = d).

#include "foundation/geometry_types.h"

#include <cstdint>

// The arc being drawn, set up by the arc drawer.
struct CurrentArc {
    lPOINT start_px; // window pixels
    lPOINT end_px;
    lPOINT centre_px;
    lPOINT start_rel; // relative to the centre, database units, y up
    lPOINT end_rel;
    int32_t radius = 0; // database units
    uint8_t quadrants = 0;
};
extern CurrentArc g_current_arc;

struct SECTOR_LINE {
    lPOINT a;
    lPOINT p;
    lPOINT b;
};
// Line 1 lies on the side of the horizontal axis, line 0 on the side of the vertical axis.
struct ARC_SECTOR {
    SECTOR_LINE line[2];
};
extern uint32_t g_arc_quadrant_mode[4]; // 0 not drawn, 1 one sector, 2 two sectors, 3 whole
extern ARC_SECTOR g_arc_sectors[4];

// Draws the current arc's ring with the arc pen; true when the caller is to add round caps.
bool draw_thick_arc();
// The quadrant writer of the ring slot; k is the hole's half width on the row.
void arc_quadrant_spans(int32_t y, int32_t x1, int32_t x2, int32_t k);
