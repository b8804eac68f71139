#pragma once
// Apertures as area: the outline of a flash (a standard shape directly, a custom aperture as the
// polarity stack of its primitives, later clear primitives cutting what earlier dark ones
// painted), the area covered by a draw and the area milled by a rout path. Coordinates are
// database units; outlines come counter-clockwise with clockwise holes.
//
// Process-wide state (user-interface thread only): the global aperture outline below, which
// build_aperture_outline replaces and callers read right after the call, and the collector the
// point callbacks feed. Nothing is reported: a shape that cannot be outlined gives false or null.
// Allocation failure throws std::bad_alloc; a user abort inside the polygon-set work
// USER_CANCEL_EXCEPTION, leaving the global outline empty.

#include "geometry/ROUTING_PATH.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"

#include <cstdint>
#include <memory>

struct APERTURE;
struct PRIM_TYPE;

// The outline of the last aperture outlined, about the origin, rotated by its angle; a point of
// its dark area.
extern lPOLYGROUP_CHAIN aperture_groups;
extern lPOINT aperture_inner_point;
// The collector the point callbacks feed (null outside an outline build).
extern lPOLY_COLLECTOR* g_aperture_collector;

// The aperture's outline groups: a list of one dark primitive directly, any other list through a
// polarity stack of its runs of equal polarity; with rotate, turned by the aperture's angle (the
// outline boxes recomputed). The chain is emptied first and stays empty without a list.
void group_chain_from_aperture(lPOLYGROUP_CHAIN& chain, const APERTURE& aperture, bool rotate);
// One primitive relative to the aperture centre as a cleaned group; null when it yields nothing.
std::unique_ptr<lPOLYGROUP> prim_to_group(const PRIM_TYPE& primitive);
// aperture_groups and aperture_inner_point of the aperture; true when the outline is not empty.
bool build_aperture_outline(const APERTURE& aperture);
// build_aperture_outline, then the outline normalised (1, 10); true when it stays non-empty.
bool build_aperture_outline_cleaned(const APERTURE& aperture);
// The union of the aperture's leading clear-free run of primitives (polarity byte 0 counts as
// clear here: the run of records whose byte is 0 from the start), into the chain; true when not
// empty.
bool aperture_dark_union(lPOLYGROUP_CHAIN& chain, const APERTURE& aperture);
// The area a draw of the aperture covers along the segment: the rotated box swept for squares and
// rectangles, else the round-ended band of the aperture's width. Null when degenerate.
std::unique_ptr<lPOLYGROUP> make_draw_group(const END_PTS& segment, const APERTURE& aperture);
// The area the path's tool mills (its compensated path and, with a lead, the lead edges, each
// swept by the tool diameter and united); the first group of the union, null for a tool of
// diameter 0 or an empty result.
std::unique_ptr<lPOLYGROUP> rout_path_swept_group(ROUTING_PATH& path);
// The round-ended band of the width around the edge (an arc stays an arc).
std::unique_ptr<lPOLYGROUP> edge_swept_group(const lPOLY_EDGE& edge, int32_t width);
// g_aperture_collector's polygon into the group as its outline (or, when the group has one, as a
// hole); a degenerate polygon is dropped.
void collector_to_group(lPOLYGROUP& group);
// Point callbacks into g_aperture_collector (shifted by the offset) or into the given collector.
void collect_point(lPOINT p);
void collect_point_offset(lPOINT p, lPOINT offset);
void collect_point_into(lPOINT p, lPOLY_COLLECTOR& collector);
