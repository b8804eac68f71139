/*
 * Decides whether one element covers a point and, as a walk callback, records the hits.
 * element_covers_cursor takes its input from g_element_value and the g_overlap globals, which must
 * be set before the walk. It passes them to element_outline_covers and touches the list and
 * counter only when that returns true.
 */
#include "view/element_covers_cursor.h"

#include "database/ELEMENT_VALUE.h"
#include "database/element_insert.h"
#include "foundation/ITEM_LIST.h"
#include "geometry/distance.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"
#include "view/element_descriptions.h"

#include <algorithm>

ITEM_LIST* g_overlap_list = nullptr;
int32_t g_hit_count = 0;
lPOINT g_overlap_point;
int32_t g_overlap_tolerance = 0;

namespace {

uint32_t arc_curve_distance(const lARC& arc, lPOINT p) {
    // When the arc gives no radial distance for the point, the nearer of its two ends counts
    // instead.
    const uint32_t radial = p.distance_to_arc(arc);
    if (radial != NO_DISTANCE)
        return radial;
    return std::min(arc.start_abs().distance_rounded(p), arc.end_abs().distance_rounded(p));
}

} // namespace

bool element_outline_covers(const ELEMENT_VALUE& v, lPOINT point, int32_t tolerance) {
    if (v.kind > KIND_PATH)
        return false;
    const lRECT box = v.bounding_box();
    if (box.is_inverted() || !box.contains(point))
        return false;
    lPOLYGROUP_CHAIN outline;
    element_value_outline_groups(v, outline);
    if (!outline.is_empty())
        return outline.contains_point(point);
    const lPOINT p{point.x - v.offset.x, point.y - v.offset.y};
    // A negative tolerance acts as 0.
    const double limit = double(std::max(tolerance, 0));
    switch (v.kind) {
    case KIND_PAD:
        return p.distance(v.point) <= limit;
    case KIND_TRACE:
        return v.seg.distance_to_point_real(p) <= limit;
    case KIND_ARC:
        return arc_curve_distance(v.arc, p) <= uint32_t(limit);
    default:
        return false;
    }
}

void element_covers_cursor() {
    if (!element_outline_covers(g_element_value, g_overlap_point, g_overlap_tolerance))
        return;
    // Set before the line is built, because describe_element_line prints the net from this field.
    g_element_value.attribute = current_item_net();
    if (g_overlap_list)
        g_overlap_list->add(describe_element_line(g_element_value).GetString());
    ++g_hit_count;
}
