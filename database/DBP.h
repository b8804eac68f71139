#pragma once
// One element: the group and the item in it. An empty DBP has a null region (or item). The
// queries dispatch on the group's kind and answer a neutral value for an empty handle or a kind
// they do not cover: a zero segment, the neutral point, the empty box, distance -1, no aperture.
// They read the D-code table and the walk's copy offset; main thread only; nothing throws.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>

struct REGION;
struct ITEM_LINK;
struct APERTURE;
struct ELEMENT_TABLE;

// The point that point queries answer for an empty handle or an uncovered kind.
extern lPOINT g_neutral_point;

// Turns one database length into text.
using LENGTH_FORMATTER = std::function<CString(int32_t length)>;

struct DBP {
    REGION* region = nullptr;
    ITEM_LINK* item = nullptr;
    bool operator==(const DBP&) const = default;

    bool empty() const { return region == nullptr || item == nullptr; }
    int kind() const;

    // Pad: its position twice; trace: both ends; arc: its two end points (absolute); else zero.
    END_PTS segment() const;
    // segment() moved by the copy offset of the walk (CURRENT_SR_OFFSET).
    END_PTS segment_offset() const;
    // Pad or trace: the first point; arc: its start in drawing order; polygon: its first vertex;
    // other kinds through the kind's reference point; else the neutral point.
    lPOINT first_point() const;
    // The reference point plus the walk's copy offset; the neutral point for an empty handle.
    lPOINT reference_point_offset() const;
    // Pad position, trace midpoint, arc midpoint, polygon box centre; else the neutral point.
    lPOINT center() const;
    // The element's box, grown by its aperture (or tool) when asked; empty for an empty handle.
    lRECT extent(bool with_aperture) const;
    // Moves the item by transform_offset (geometry/transform.h); the group's box grows to it.
    void translate_by_offset() const;
    // Adds a copy of a pad, trace, arc or polygon to a table (0 to 3) and layer (1 to 255), in the
    // group of the same kind and slot under the same sublayer number (pads, traces and arcs by
    // their geometry, polygons with their tag; no net, no properties). The walk cursor and the
    // use counter's binding are put back, so a walk may copy the element it visits. False for
    // other kinds, an empty handle or a table or layer out of range.
    bool copy_to(int table, int layer) const;
    // Distance from p to a pad's position (rounded); to a trace's or arc's centre line; to the
    // nearest edge of a polygon's boundary (outline and holes: 0 only on it), of a routing
    // path's drawn path (an open path without its closing edge) or of a component's footprint
    // outline polygons; with the nearest point in *nearest when given. -1 for other kinds, an
    // empty handle, or a path or footprint without vertices.
    int32_t distance_to(lPOINT p, lPOINT* nearest) const;
    // The aperture of the group's D-code slot; null for none.
    const APERTURE* aperture() const;
    // The smaller of the aperture's X and Y size; 0 for an empty handle or no aperture.
    int32_t aperture_min_size() const;
    // A pad, trace, arc or text block whose aperture is a drill tool.
    bool uses_drill_tool() const;
    // "Pad", "Trace", ... by kind; "?" for an empty handle.
    const char* kind_name() const;
    // The defining numbers, ", " between them, each through the formatter: pad x, y; trace x1, y1,
    // x2, y2; arc its two end points and its centre; polygon and routing path one point.
    // Components and blocks give nothing.
    CString coordinates_text(const LENGTH_FORMATTER& format) const;
    // "<Null>", or the kind name, ": ", the coordinates in the user unit, and " (scratch)" for an
    // element of a scratch sublayer.
    CString description() const;
};

// A database length in the current user unit with its decimals, trailing zeros removed.
CString format_user_length(int32_t length);

// The round or core box of a pad: a circular or drill-tool aperture gives a circle of radius
// (size + 1) / 2 at the position; an obround with different sizes the box of its straight middle
// part; any other shape the aperture box, each moved to the position.
struct PAD_SHAPE_BOX {
    bool circular = false;
    lPOINT centre;
    double radius = 0;
    lRECT box;
};
PAD_SHAPE_BOX pad_round_or_core_box(const DBP& pad);
PAD_SHAPE_BOX pad_round_or_core_box(const REGION* region, lPOINT position);
