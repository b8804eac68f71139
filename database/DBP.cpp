#include "database/DBP.h"

#include "database/APERTURE.h"
#include "database/COMP_ITEM_BASE.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/sr_blocks.h"
#include "database/text_geometry.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"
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

// Distances are the true distance rounded once, so that they are within half a unit of the exact
// value; the nearest point is the rounded foot, which may lie a little farther.
double segment_real_distance(const END_PTS& s, lPOINT p) {
    const dPOINT q = closest_dpoint_on_segment(s, p.x, p.y);
    return std::hypot(q.x - p.x, q.y - p.y);
}

// An arc in clockwise form: to its circle where the point's direction from the centre lies in the
// sweep (the centre itself is a radius away), else to the nearer end. The sweep is the arc's own:
// an arc of a half turn or more does not reach every direction.
double arc_real_distance(const lARC& arc, lPOINT p) {
    const lPOINT q = p - arc.centre;
    if (q == lPOINT(0, 0) || arc.is_full_circle() || arc.arc_covers_direction(q.x, q.y))
        return std::fabs(std::hypot(double(p.x) - arc.centre.x, double(p.y) - arc.centre.y) -
                         arc.radius);
    const lPOINT a = arc.start_abs(), b = arc.end_abs();
    return std::min(std::hypot(double(p.x) - a.x, double(p.y) - a.y),
                    std::hypot(double(p.x) - b.x, double(p.y) - b.y));
}

// The nearest point to p over the edges of a polygon chain (an open polyline without its closing
// edge; a polygon of one vertex is that vertex). `best` holds the real distance so far.
void nearest_on_edges(const lPOLY* polygons, lPOINT p, double& best, lPOINT& at) {
    const auto consider = [&](double d, const lPOINT& q) {
        if (d < best) {
            best = d;
            at = q;
        }
    };
    for (const lPOLY* poly = polygons; poly; poly = poly->next) {
        if (poly->count == 1) {
            const lPOINT v = poly->vertex_point(0);
            consider(std::hypot(double(p.x) - v.x, double(p.y) - v.y), v);
            continue;
        }
        poly->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
            if (e.is_arc()) {
                const lARC cw = edge_clockwise_arc(e, e.flags);
                consider(arc_real_distance(cw, p), arc_closest_point(cw, p.x, p.y));
            } else {
                const END_PTS s(e.start, e.end);
                consider(segment_real_distance(s, p), closest_point_on_segment(s, p.x, p.y));
            }
        });
    }
}

int32_t rounded_length(double d) {
    return static_cast<int32_t>(std::min<long long>(std::llround(d), INT32_MAX));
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
    case KIND_COMPONENT:
        return static_cast<const COMP_ITEM_BASE*>(item)->center();
    case KIND_PATH: {
        // The point halfway along the path (a closed path from its start round the ring).
        const lPOLY& path = static_cast<const PATH_ITEM*>(item)->path.path;
        const double half = path.perimeter() / 2;
        if (path.count >= 2 && half > 0) {
            double run = 0;
            const int32_t last = path.last_vertex_index();
            for (int32_t i = 0;;) {
                if (path.is_open() && i == last)
                    break;
                const lPOLY_EDGE e = path.get_edge(i);
                const double l = e.length();
                if (run + l >= half && l > 0)
                    return e.point_at_length(half - run);
                run += l;
                i = path.next_vertex_index(i);
                if (i == 0)
                    break;
            }
        }
        [[fallthrough]];
    }
    case KIND_POLYGON: {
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
            aperture_half_size(region->slot, &hx, &hy);
        else if (region->kind == KIND_PATH)
            hx = hy = tool_half_diameter(region->slot);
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
    double d = -1;
    switch (kind()) {
    case KIND_PAD:
        q = as_pad(item)->pos;
        d = std::hypot(double(p.x) - q.x, double(p.y) - q.y);
        break;
    case KIND_TRACE:
        q = closest_point_on_segment(as_trace(item)->seg, p.x, p.y);
        d = segment_real_distance(as_trace(item)->seg, p);
        break;
    case KIND_ARC:
        // Arcs are stored in clockwise form.
        q = arc_closest_point(as_arc(item)->arc, p.x, p.y);
        d = arc_real_distance(as_arc(item)->arc, p);
        break;
    case KIND_POLYGON:
    case KIND_PATH:
    case KIND_COMPONENT: {
        double best = HUGE_VAL;
        if (region->kind == KIND_POLYGON) {
            // To the boundary: the outline and the holes.
            nearest_on_edges(as_poly(item)->group.polygons, p, best, q);
        } else if (region->kind == KIND_PATH) {
            nearest_on_edges(&static_cast<const PATH_ITEM*>(item)->path.path, p, best, q);
        } else if (const auto chain = static_cast<const COMP_ITEM_BASE*>(item)->package()) {
            for (const lPOLYGROUP* g = chain->head; g; g = g->next)
                nearest_on_edges(g->polygons, p, best, q);
        }
        if (best != HUGE_VAL)
            d = best;
        break;
    }
    default:
        break;
    }
    if (d < 0)
        return -1;
    if (nearest)
        *nearest = q;
    return rounded_length(d);
}

bool DBP::copy_to(int table, int layer) const {
    const int k = kind();
    if (k != KIND_PAD && k != KIND_TRACE && k != KIND_ARC && k != KIND_POLYGON)
        return false;
    if (table < 0 || table > 3 || layer < 1 || layer > 255)
        return false;
    const DBP source = *this; // may be g_walk_cursor itself
    const DBP cursor = g_walk_cursor;
    const EL_COUNTER counter = g_el_counter;
    EL_PLACE{table, layer, source.region->sublayer_number()}.add_region(k, source.region->slot);
    bool added = false;
    try {
        added = copy_element_into_current(source);
    } catch (...) {
        g_walk_cursor = cursor;
        g_el_counter = counter;
        throw;
    }
    g_walk_cursor = cursor;
    const int32_t total = g_el_counter.total;
    g_el_counter = counter;
    g_el_counter.total = total;
    return added;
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

// Blocks too: a step-and-repeat block gives its parameters' display text (counts, steps in the
// user unit, id); a text block its insertion point, then its font name, or "not a built-in font"
// when the text stroker does not know the font.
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
    case KIND_SR:
        if (const SR_BLOCK* sr = region->sr_block())
            list.add(sr_block_display_text(*sr).GetString());
        break;
    case KIND_TEXT:
        if (const TEXT_BLOCK* t = region->text_block()) {
            add(t->origin);
            const bool built_in = !t->font_name.IsEmpty() && is_font_name(t->font_name.GetString());
            list.add(built_in ? t->font_name.GetString() : "not a built-in font");
        }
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
