#pragma once
// The edge of a draw or arc element as the trace operations (breaking, trimming, merging,
// contours) see it: the element's geometry as an `lPOLY_EDGE` (a straight segment with flags 0,
// or the element's clockwise arc with flags EDGE_ARC | EDGE_CW_FORM = 17), the element's group
// and item (null for an edge that no element owns yet) and a state word that each operation uses
// for its own marks. Pads and other kinds give an edge whose coordinates are all invalid, which
// never meets anything. Plain value; the group and item are the database's.

#include "database/DBP.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY_EDGE.h"

#include <cstdint>
#include <list>
#include <vector>

struct REGION;
struct ITEM_LINK;

inline constexpr uint32_t EDGE_FLAGS_STRAIGHT = 0;
inline constexpr uint32_t EDGE_FLAGS_ARC = EDGE_ARC | EDGE_CW_FORM; // 17

struct EDGE {
    lPOLY_EDGE edge;
    REGION* region = nullptr;
    ITEM_LINK* item = nullptr;
    uint32_t state = 0;

    EDGE() = default;
    // The edge of a trace or arc element (see above).
    explicit EDGE(const DBP& element);
    // A straight edge or a clockwise arc owned by a group and item (either may be null).
    static EDGE straight(const END_PTS& s, REGION* region, ITEM_LINK* item);
    static EDGE arc(const lARC& a, REGION* region, ITEM_LINK* item);

    DBP element() const { return DBP{region, item}; }
    bool is_arc() const { return edge.is_arc(); }
    bool is_circle() const { return edge.is_circle(); }
    bool is_invalid() const { return edge.start.is_invalid(); }
    // Absolute ends: traversal start and end of a straight edge, the clockwise start and end of
    // an arc (equal for a full circle).
    lPOINT start_point() const;
    lPOINT end_point() const;
    bool has_end(lPOINT p) const { return p == start_point() || p == end_point(); }
    // The arc of an arc edge, clockwise with relative ends (as the database stores it).
    lARC as_arc() const;
    END_PTS segment() const { return END_PTS(start_point(), end_point()); }
    lRECT box() const;
    double length() const;
};

// The points where two edges meet (geometry/edge_intersection.h, rounded), none, one or two
// distinct ones; degenerate edges meet nothing.
std::vector<lPOINT> edge_meeting_points(const lPOLY_EDGE& a, const lPOLY_EDGE& b);
// The box grown by d on every side, clamped to the coordinate range.
lRECT grown_box(const lRECT& box, int64_t d);

// Adds each edge as a trace or an arc element to the pending table `table` (2 or 3) at its
// group's layer and sublayer number and D-code slot, keeping the net word of the item it came
// from (so call it before those items are deleted). Edges without a group are skipped. Returns the
// number of elements added (degenerate geometry is refused by the store and not counted).
int add_edges_as_elements(const std::list<EDGE>& edges, int table);
