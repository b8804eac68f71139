#pragma once
// The debug dump: a development aid that puts any geometric object of the program (point,
// segment, box, circle, edge, polygon, group, chain, polygon set, routing path, aperture,
// element) into the job as elements of table 0 on spare layers above the job's own, so that it
// can be looked at in the view.
//
// Process-wide state: the debug base layer `g_debug_base_layer` (0 = not chosen yet). The first
// dump after a reset chooses it as one above the highest layer with data (1 when none has any);
// each dump names a layer offset and lands on min(base + offset + 1, 255). Every dump keeps the
// walk cursor, the current element value and the two table selectors as they were, and leaves
// no empty group behind. An unusable object (a degenerate polygon, a zero-length trace) is
// simply not added; the dumps report nothing. User-interface thread only.

#include "foundation/geometry_types.h"
#include "geometry/LINE_ABC.h"

#include <functional>
#include <vector>

class EDGE_CHAIN;
class GRP_QT;
class lPOLY;
class lPOLYGROUP;
class lPOLYGROUP_CHAIN;
class ROUTING_PATH;
struct DBP;
struct GRP_QT_ENTRY;
struct GRP_QT_NODE;
struct lPOLY_EDGE;

extern int32_t g_debug_base_layer;

// Prepares the current region for a dump of an element of the kind (0 pad, 1 trace, 2 arc, 3
// polygon, 4 rout path) and size, choosing the base layer when none is chosen (then the target
// layer's scratch state follows the flag). For kinds 0 to 2 with size 10000 the aperture is
// D code 5000, or a fill aperture of size 5000 found or made; otherwise the size is the slot
// (the tool for rout paths). Returns the target layer, or 0 when no fill aperture can be made.
int debug_layer_place(int offset, int kind, int size, bool flag);
// Forgets the debug base layer: the next dump chooses it again.
void debug_reset_layer();

void debug_dump_point(lPOINT p, int offset);
// A zero-length segment is dumped as a point.
void debug_dump_segment(const END_PTS& segment, int offset);
// A proper box as the polygon of its outline; otherwise its first corner as a point.
void debug_dump_box(const lRECT& box, int offset);
// A full circle of the radius rounded half away from zero (nothing below one unit).
void debug_dump_circle(const CIRCLE& circle, int offset);
// A line-or-circle record in reals: a segment, or (is_circle) a circle.
struct REAL_LINE_OR_CIRCLE {
    dEND_PTS segment;
    CIRCLE circle;
    bool is_circle = false;
};
// The segment rounded to whole units as a straight edge (nothing when an end is not finite), or
// the circle as debug_dump_circle.
void debug_dump_line_or_circle(const REAL_LINE_OR_CIRCLE& record, int offset);
// Straight: a trace (a point when of zero length); arc: an arc in clockwise form.
void debug_dump_edge(const lPOLY_EDGE& edge, int offset);
// Nothing for null or empty; one vertex: a point; closed: a polygon of a one-polygon group;
// open: a rout path of tool 1.
void debug_dump_poly(const lPOLY* poly, int offset);
void debug_dump_polys(const std::vector<const lPOLY*>& polys, int offset);
// A polygon element holding a copy of the group (the flag as for debug_layer_place).
void debug_dump_group(const lPOLYGROUP* group, int offset, bool flag = false);
// Every group of a chain (linked through next).
void debug_dump_chain(const lPOLYGROUP* chain, int offset);
void debug_dump_chain(const lPOLYGROUP_CHAIN& chain, int offset);
void debug_dump_groups(const std::vector<lPOLYGROUP*>& groups, int offset);
// With a tool number a rout path of the chain's polygon with that tool; with 0 edge by edge.
void debug_dump_edge_chain(const EDGE_CHAIN& chain, int tool, int offset);
// A copy of the path, its tool number as the slot.
void debug_dump_routing_path(const ROUTING_PATH& path, int offset);
// The outline groups of the aperture in the D-code slot, each as a polygon element.
void debug_dump_aperture(int32_t slot, int offset);
// By its kind: pad, trace, arc or polygon (other kinds are not dumped).
void debug_dump_element(const DBP& element, int offset);
// Every group of the set; with a list of sets the offset grows by one per set.
void debug_dump_set(const GRP_QT& set, int offset);
void debug_dump_sets(const std::vector<const GRP_QT*>& sets, int offset);
// Every group stored in a tree of the polygon set (walk_bbnode_items).
void debug_dump_tree(GRP_QT_NODE* node, int offset);

// The recursive walk over a node of a polygon set's tree: the node's own entries head to tail,
// each stored in `current` before the callback is called, then children 3, 2, 1, 0; true as
// soon as a callback returns true (false for a null node).
bool walk_bbnode_items(GRP_QT_ENTRY*& current, GRP_QT_NODE* node,
                       const std::function<bool(GRP_QT_ENTRY*&)>& callback);
