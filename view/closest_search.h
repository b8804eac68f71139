#pragma once
// The closest-element search: every element of the operation layers at the smallest distance
// from a point is kept as a candidate, and a repeated pick at the same place steps through those
// ties in the order layer, sublayer number, kind, D-code slot. Pads are measured to their
// position, traces and arcs to their centre line, polygons, routing paths and components to
// their boundary (these only where their box meets the pick box). The pick box is the visible
// area of the view grown by half the group's aperture extent; while there is no view (an
// inverted visible box) it limits nothing. Process-wide state, UI thread only.

#include "database/DBP.h"
#include "foundation/geometry_types.h"
#include "geometry/distance.h"

#include <cstdint>
#include <vector>

struct ELEMENT_VALUE;
struct ITEM_LINK;
struct REGION;

struct CLOSEST_CANDIDATE {
    DBP element;
    lPOINT offset; // the step-and-repeat copy the element was met in
};
extern std::vector<CLOSEST_CANDIDATE> g_closest_candidates;
// The search reports through the process-wide nearest-query record of geometry/distance.h
// (g_nearest_distance, g_query_point).

// Tables: 4 unselected and selected, 0 unselected only, 1 selected only. Walk mode bits: 1 enter
// step-and-repeat and text blocks, 2 include scratch sublayers, 4 include negative layers.
// `limit` keeps farther candidates out (0xFFFFFFFF for none). With ends_only (the Align To
// Endpoints Only picking) a trace or arc is a candidate only when one of its ends lies in the
// pick box, measured to its nearer end (arcs: its ends and passed axis points); equal end
// distances are ranked by the line distance against the last candidate kept.
void find_closest_element(const lPOINT& point, uint32_t limit, int tables, bool ends_only,
                          int walk_mode);
// Loads one candidate into `out` (null when there is none): with a previous value of another
// kind than none, the candidate after the previous one in the tie order, else the first. The
// value keeps the copy's geometry and the copy offset in `offset`; a trace or arc records its
// end nearer to the query point, a polygon its edge nearest to it; an element inside a text
// block gives the block (kind text, its origin). g_active_index becomes -1.
const CLOSEST_CANDIDATE* choose_closest_candidate(ELEMENT_VALUE& out, const ELEMENT_VALUE* previous,
                                                  bool ends_only = false);
// The point of a chosen value nearest to the query point (absolute): with ends_only, or for a
// pad or text, its selected point; else the nearest point of the trace, arc or current edge.
lPOINT closest_point_of_value(const ELEMENT_VALUE& value, bool ends_only);
// The pick at the crosshair: find_closest_element at view_cursor() with walk mode 7, then
// choose_closest_candidate with `value` as the previous pick (repeated picks step through
// ties). With centre the picked point is brought into view. Null when nothing was found.
const CLOSEST_CANDIDATE* find_closest_to_cursor(ELEMENT_VALUE& value, int tables, bool ends_only,
                                                bool centre, uint32_t limit);
// The test every candidate passes first (default: the D-code filter, then the selection filter
// on the element loaded into g_element_value); candidate_has_net replaces it for a net pick.
extern bool (*g_candidate_filter)(REGION* region, ITEM_LINK* item);
bool candidate_passes_filter(REGION* region, ITEM_LINK* item);
// The D-code filter passes and the item carries a net.
bool candidate_has_net(REGION* region, ITEM_LINK* item);
// The position of the active element among the filtered elements (-1 unset).
extern int32_t g_active_index;
// Point to segment: the distance to the segment when the foot of the perpendicular lies on it
// (the point itself for a zero-length segment), else 0xFFFFFFFF.
uint32_t distance_to_segment(const END_PTS& segment, int32_t x, int32_t y);
// Point to arc: |distance to the centre - radius| when the point lies in the clockwise sweep (any
// point for a full circle), else 0xFFFFFFFF.
uint32_t distance_to_arc(const lARC& arc, int32_t x, int32_t y);
// The nearest of the arc's start, the axis points it passes and its end (a full circle: its four
// axis points).
uint32_t distance_to_arc_points(const lARC& arc, int32_t x, int32_t y);

// Go > Active Element: 0 First, > 0 Next, < 0 Previous, over the elements that pass the
// selection filter (both tables, into blocks, in walk order). Next past the last and Previous
// before the first wrap around with a warning beep; with no such element error 110 ("Nothing
// matches") is reported. The element becomes the only candidate, is loaded into
// g_picked_element (a polygon on its outline's first edge), taken over by the selection state,
// described in the status line and brought into view. False when nothing matched.
bool step_active_element(int direction);
