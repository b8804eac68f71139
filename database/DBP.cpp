#include "database/DBP.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

lPOINT g_neutral_point;

namespace {

const PAD_ITEM* as_pad(const ITEM_LINK* i) {
    return static_cast<const PAD_ITEM*>(i);
}
const TRACE_ITEM* as_trace(const ITEM_LINK* i) {
    return static_cast<const TRACE_ITEM*>(i);
}
const ARC_ITEM* as_arc(const ITEM_LINK* i) {
    return static_cast<const ARC_ITEM*>(i);
}
const POLY_ITEM* as_poly(const ITEM_LINK* i) {
    return static_cast<const POLY_ITEM*>(i);
}

lPOINT offset_point(lPOINT p) {
    return {p.x + CURRENT_SR_OFFSET.x, p.y + CURRENT_SR_OFFSET.y};
}

int32_t rounded_distance(lPOINT a, lPOINT b) {
    return static_cast<int32_t>(hypot_rounded(int64_t{a.x} - b.x, int64_t{a.y} - b.y));
}

} // namespace

int DBP::kind() const {
    return empty() ? KIND_NONE : region->kind;
}

END_PTS DBP::segment() const {
    switch (kind()) {
    case KIND_PAD:
        return END_PTS::from_point(as_pad(item)->pos);
    case KIND_TRACE:
        return as_trace(item)->seg;
    case KIND_ARC: {
        const lARC& a = as_arc(item)->arc;
        return {a.start_abs(), a.end_abs()};
    }
    default:
        return {};
    }
}

END_PTS DBP::segment_offset() const {
    const END_PTS s = segment();
    return {offset_point(s.p1), offset_point(s.p2)};
}

lPOINT DBP::first_point() const {
    switch (kind()) {
    case KIND_PAD:
        return as_pad(item)->pos;
    case KIND_TRACE:
        return as_trace(item)->seg.p1;
    case KIND_ARC: {
        // Arcs are stored clockwise; one drawn counter-clockwise had its ends swapped.
        const lARC& a = as_arc(item)->arc;
        return (a.quadrants & ARC_FROM_CCW) ? a.end_abs() : a.start_abs();
    }
    case KIND_POLYGON: {
        const lPOLY* outline = as_poly(item)->group.outline();
        return outline && outline->count > 0 ? outline->vertex_point(0) : g_neutral_point;
    }
    case KIND_PATH:
    case KIND_COMPONENT:
        return item_reference_point(region->kind, item);
    default:
        return g_neutral_point;
    }
}

lPOINT DBP::reference_point_offset() const {
    if (empty() || !region->is_leaf())
        return g_neutral_point;
    return offset_point(item_reference_point(region->kind, item));
}

lPOINT DBP::center() const {
    switch (kind()) {
    case KIND_PAD:
        return as_pad(item)->pos;
    case KIND_TRACE: {
        const END_PTS& s = as_trace(item)->seg;
        return {static_cast<int32_t>((int64_t{s.p1.x} + s.p2.x) / 2),
                static_cast<int32_t>((int64_t{s.p1.y} + s.p2.y) / 2)};
    }
    case KIND_ARC:
        return as_arc(item)->arc.mid_point();
    case KIND_POLYGON:
    case KIND_PATH:
    case KIND_COMPONENT: {
        const lRECT box = item_extent(region->kind, item);
        if (box.is_inverted())
            return g_neutral_point;
        return {static_cast<int32_t>((int64_t{box.xmin} + box.xmax) / 2),
                static_cast<int32_t>((int64_t{box.ymin} + box.ymax) / 2)};
    }
    default:
        return g_neutral_point;
    }
}

lRECT DBP::extent(bool with_aperture) const {
    if (empty() || !region->is_leaf())
        return lRECT::empty();
    lRECT box = item_extent(region->kind, item);
    if (with_aperture && !box.is_inverted()) {
        int32_t hx = 0, hy = 0;
        if (region->kind <= KIND_ARC)
            g_db_services.aperture_half_size(region->slot, &hx, &hy);
        else if (region->kind == KIND_PATH)
            hx = hy = g_db_services.tool_half_diameter(region->slot);
        box.inflate_xy(hx, hy);
    }
    return box;
}

void DBP::translate_by_offset() const {
    if (empty() || !region->is_leaf())
        return;
    translate_item(region->kind, item, transform_offset);
    region->include_item_extent(item);
}

int32_t DBP::distance_to(lPOINT p, lPOINT* nearest) const {
    lPOINT q;
    switch (kind()) {
    case KIND_PAD:
        q = as_pad(item)->pos;
        break;
    case KIND_TRACE:
        q = closest_point_on_segment(as_trace(item)->seg, p.x, p.y);
        break;
    case KIND_ARC:
        q = arc_closest_point(as_arc(item)->arc, p.x, p.y);
        break;
    default:
        return -1;
    }
    if (nearest)
        *nearest = q;
    return rounded_distance(p, q);
}

const APERTURE* DBP::aperture() const {
    return empty() ? nullptr : aperture_of_slot(region->slot);
}

int32_t DBP::aperture_min_size() const {
    const APERTURE* a = aperture();
    if (!a)
        return 0;
    const lPOINT size = a->get_size(false);
    return std::min(size.x, size.y);
}

bool DBP::uses_drill_tool() const {
    const int k = kind();
    if (k != KIND_PAD && k != KIND_TRACE && k != KIND_ARC && k != KIND_TEXT)
        return false;
    const APERTURE* a = aperture();
    return a && a->shape == k_shape_drill;
}

const char* DBP::kind_name() const {
    if (!region)
        return "?";
    return region->kind < 8 ? g_region_kind_names[region->kind] : g_region_kind_names[8];
}

CString DBP::coordinates_text(const LENGTH_FORMATTER& format) const {
    ITEM_LIST list(", ");
    const auto add = [&](lPOINT p) {
        list.add(format(p.x));
        list.add(format(p.y));
    };
    switch (kind()) {
    case KIND_PAD:
        add(as_pad(item)->pos);
        break;
    case KIND_TRACE:
        add(as_trace(item)->seg.p1);
        add(as_trace(item)->seg.p2);
        break;
    case KIND_ARC: {
        const lARC& a = as_arc(item)->arc;
        add(a.start_abs());
        add(a.end_abs());
        add(a.centre);
        break;
    }
    case KIND_POLYGON:
    case KIND_PATH:
        add(first_point());
        break;
    default:
        break;
    }
    return list.text;
}

CString DBP::description() const {
    if (empty())
        return "<Null>";
    CString text = kind_name();
    text += ": ";
    text += coordinates_text(format_user_length);
    if (region->is_scratch())
        text += " (scratch)";
    return text;
}

CString format_user_length(int32_t length) {
    const double factor = g_user_unit_factor > 0 ? g_user_unit_factor : 1.0;
    return format_real_trimmed(length / factor, g_user_unit_decimals);
}

PAD_SHAPE_BOX pad_round_or_core_box(const REGION* region, lPOINT position) {
    PAD_SHAPE_BOX out;
    out.centre = position;
    const APERTURE* a = region ? aperture_of_slot(region->slot) : nullptr;
    if (!a)
        return out;
    const lPOINT size = a->get_size(false);
    if (a->shape == k_shape_circle || a->shape == k_shape_drill) {
        out.circular = true;
        out.radius = (double(size.x) + 1) / 2;
        return out;
    }
    lRECT box = a->bounding_box(false);
    if ((a->shape == k_shape_obround || a->shape == k_shape_bullet) && size.x != size.y) {
        // The straight middle part: the larger size reduced by the smaller.
        const int32_t hx = size.x > size.y ? (size.x - size.y) / 2 : 0;
        const int32_t hy = size.y > size.x ? (size.y - size.x) / 2 : 0;
        box = lRECT(-hx, -hy, hx, hy);
    }
    out.box = lRECT(box.xmin + position.x, box.ymin + position.y, box.xmax + position.x,
                    box.ymax + position.y);
    return out;
}

PAD_SHAPE_BOX pad_round_or_core_box(const DBP& pad) {
    if (pad.kind() != KIND_PAD)
        return {};
    return pad_round_or_core_box(pad.region, as_pad(pad.item)->pos);
}
