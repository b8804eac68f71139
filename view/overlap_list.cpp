#include "view/overlap_list.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/element_walks.h"
#include "foundation/coord_text.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/orientation.h"
#include "view/closest_search.h"
#include "view/element_covers_cursor.h"
#include "view/element_descriptions.h"

#include <cmath>
#include <cstdlib>

namespace {

COVERAGE covered(bool yes) {
    return yes ? COVERAGE::yes : COVERAGE::no;
}

// Distance from a point to the arc's curve: radial inside the clockwise sweep, else the nearer
// end.
uint32_t arc_curve_distance(const lARC& arc, int32_t x, int32_t y) {
    const uint32_t radial = distance_to_arc(arc, x, y);
    if (radial != NO_DISTANCE)
        return radial;
    return std::min(arc.start_abs().distance_rounded(x, y), arc.end_abs().distance_rounded(x, y));
}

} // namespace

COVERAGE element_covers_point(const ELEMENT_VALUE& v, lPOINT point, int32_t tolerance) {
    const lRECT box = v.bounding_box();
    if (v.kind > KIND_PATH || box.is_inverted() || !box.contains(point))
        return COVERAGE::no;
    // In the coordinates of the element's own copy.
    const int32_t x = point.x - v.offset.x, y = point.y - v.offset.y;
    if (v.kind == KIND_POLYGON)
        return covered(v.polygon && v.polygon->contains_point(x, y));
    if (v.kind == KIND_PATH) {
        if (!v.record)
            return COVERAGE::no;
        auto& path = static_cast<PATH_ITEM*>(v.record)->path;
        const int64_t d = path.distance_to_point(lPOINT(x, y), 2, true);
        return covered(d >= 0 && d <= (path.tool_diameter() + 1) / 2);
    }
    const APERTURE* a = aperture_of_slot(v.slot);
    const bool zero = !a || (a->x == 0 && (a->y == 0 || a->shape == k_shape_circle));
    if (zero) {
        switch (v.kind) {
        case KIND_PAD:
            return COVERAGE::yes;
        case KIND_TRACE:
            return covered(point_side_of_line(lPOINT(x, y), v.seg.p1, v.seg.p2) == 0);
        default:
            // On the curve itself, within the tolerance: a pie-sector test would list points
            // the arc never passes over.
            return covered(arc_curve_distance(v.arc, x, y) <= uint32_t(std::max(tolerance, 0)));
        }
    }
    if (a->shape == k_shape_circle) {
        const double r = a->x / 2.0;
        double d = 0;
        if (v.kind == KIND_PAD)
            d = std::hypot(double(x) - v.point.x, double(y) - v.point.y);
        else if (v.kind == KIND_TRACE)
            d = v.seg.distance_to_point_real(lPOINT(x, y));
        else
            d = arc_curve_distance(v.arc, x, y);
        return covered(d <= r);
    }
    if (v.kind == KIND_PAD && a->rotation == 0.0 &&
        (a->shape == k_shape_square || a->shape == k_shape_rectangle)) {
        const int64_t w = a->x, h = a->shape == k_shape_square || a->y == 0 ? a->x : a->y;
        return covered(2 * std::llabs(int64_t(x) - v.point.x) <= w &&
                       2 * std::llabs(int64_t(y) - v.point.y) <= h);
    }
    return covered(element_outline_covers(v, point, tolerance));
}

namespace {

struct OVERLAP_WALK {
    lPOINT point;
    int32_t tolerance = 0;
    CString lines;
    int found = 0;
};

bool overlap_leaf(REGION* region, void* context) {
    auto* walk = static_cast<OVERLAP_WALK*>(context);
    if (region->kind > KIND_PATH)
        return true;
    const EL_PLACE place = EL_PLACE::of_region(region);
    for (ITEM_LINK* item = region->items.next; item; item = item->next) {
        ELEMENT_VALUE v;
        v.load(DBP{region, item});
        v.table = place.table;
        v.offset = lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y);
        if (element_covers_point(v, walk->point, walk->tolerance) == COVERAGE::yes) {
            walk->lines += "\n" + describe_element_line(v);
            ++walk->found;
        }
    }
    return true;
}

} // namespace

CString overlapping_elements_text(lPOINT point, int32_t tolerance) {
    const CString where = point_to_text(point.x, point.y, " ", false);
    OVERLAP_WALK walk;
    walk.point = point;
    walk.tolerance = tolerance;
    for (int t : {0, 1}) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        if (!table.is_shown())
            continue;
        for (int l = 1; l <= table.highest_layer; ++l) {
            LAYER_DATA& data = table.layers[l];
            if (!data.is_shown())
                continue;
            for (SUBLAYER* s = data.head; s; s = s->next)
                walk_regions(s, true, true, SR_EXPAND, overlap_leaf, &walk);
        }
    }
    CString text = "Crosshair center at: " + where + "\nElements that overlap (cover) it:\n";
    text += walk.lines;
    if (walk.found == 0)
        text += "\nNo visible elements overlap " + where;
    return text;
}
