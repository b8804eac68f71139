#pragma once
// A routing path: the path a routing tool follows, the tool that cuts it, the side of the drawn
// path the tool runs on (cutter compensation) and how the tool enters the cut (the lead).
// This is the part of the element that the NC readers build; the path is held by value and the
// record owns it. Coordinates are database units.

#include "geometry/lPOLY.h"

#include <cstdint>

class lPOLY_COLLECTOR;

// How the tool enters and leaves the cut: mode 0 none, 1 straight lead lines, 2 tangent lead
// arcs; value is the mode's parameter (the NC readers store the overlap there).
struct ROUTING_LEAD {
    int32_t mode = 0;
    double position = 0.0;
    double overlap = 0.0;
    double along = 0.0;
    double left = 0.0;
};

enum : uint8_t {
    k_rout_compensated = 0x2,   // the tool runs beside the path, not on it
    k_rout_positive_side = 0x4, // with compensation: the right-hand side
    k_rout_open_offsets = 0x8,  // closed paths offset as polylines
};

class ROUTING_PATH {
public:
    ROUTING_PATH() = default;

    lPOLY path;
    int32_t net = -64;
    uint8_t compensation = 0;
    ROUTING_LEAD lead;
    int32_t tool = 0;
    int32_t path_number = 0;
    // The straight lead-in from its start to where it meets the path (mode 1 and 2 leads).
    lPOINT lead_start, lead_end;
    lPOINT entry_direction;

    // 0 none, 1 left, 2 right.
    int compensation_side() const;
    void set_compensation_side(int side);
    bool is_closed() const { return !path.is_open(); }
    // Length of the drawn path (arcs by radius and sweep) plus the straight lead-in.
    double length() const;
    int32_t vertex_count() const { return path.count; }
    // The direction in which the tool starts along the path, from its first edge.
    void update_entry_direction();
};

// A path from the collected outline with the tool and compensation side (0 none, 1 left, 2
// right). closed: the outline is a ring (its last vertex equals its first); else a polyline.
// False, target untouched, when nothing was collected.
bool make_routing_path(lPOLY_COLLECTOR& collector, int32_t tool, int side, bool closed,
                       ROUTING_PATH& target);
