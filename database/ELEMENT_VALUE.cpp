/*
 * Holds one element as a self-contained value, so that picking, stepping and insertion can work on
 * it apart from the tables. Loading copies an item's geometry into the field for its kind, while
 * polygons, routing paths and components are deep-copied onto the heap and owned here. Picking
 * then runs on the copy: attach_to_point chooses a polygon edge, choose_end an end of it, and
 * selected_point reads the result from the same vertex, edge_poly_index and end fields. Stored
 * geometry stays relative to its step-and-repeat copy, and offset is added when points, boxes and
 * centers are returned.
 */
#include "database/ELEMENT_VALUE.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <cmath>

ELEMENT_VALUE g_element_value;
ELEMENT_VALUE g_picked_element;

// The record is freed by record_kind and not by kind, because kind is a public field that may no
// longer describe what was allocated. The pointers are cleared so that a second call does nothing.
void ELEMENT_VALUE::free_owned() {
    delete polygon;
    polygon = nullptr;
    if (record)
        free_item(record_kind, record);
    record = nullptr;
    record_kind = KIND_NONE;
}

void ELEMENT_VALUE::reset() {
    free_owned();
    kind = KIND_NONE;
    slot = NO_SLOT;
    table = layer = sublayer = 0;
    point = lPOINT();
    seg = END_PTS();
    arc = lARC();
    vertex = 0;
    edge_poly_index = 0;
    end = 0;
    offset = lPOINT();
    attribute = NET_NONE;
    properties = nullptr;
}

// Overwrites polygon and record without freeing them, so the target must own nothing when this
// runs: the copy constructor starts from null pointers and the assignment resets first. The
// property list is not duplicated; both values point at the same one.
void ELEMENT_VALUE::copy_from(const ELEMENT_VALUE& other) {
    kind = other.kind;
    slot = other.slot;
    table = other.table;
    layer = other.layer;
    sublayer = other.sublayer;
    point = other.point;
    seg = other.seg;
    arc = other.arc;
    vertex = other.vertex;
    edge_poly_index = other.edge_poly_index;
    end = other.end;
    offset = other.offset;
    attribute = other.attribute;
    properties = other.properties;
    polygon = other.polygon ? new lPOLYGROUP(*other.polygon) : nullptr;
    record = other.record ? copy_item(other.record_kind, other.record) : nullptr;
    record_kind = record ? other.record_kind : static_cast<uint8_t>(KIND_NONE);
}

ELEMENT_VALUE& ELEMENT_VALUE::operator=(const ELEMENT_VALUE& other) {
    // Without this test a self-assignment would free the polygon and record before copying them.
    if (this != &other) {
        reset();
        copy_from(other);
    }
    return *this;
}

void ELEMENT_VALUE::load(const DBP& element) {
    reset();
    if (element.empty())
        return;
    const EL_PLACE place = EL_PLACE::of_region(element.region);
    table = place.table;
    layer = place.layer;
    sublayer = place.sublayer;
    slot = element.region->slot;
    load_item(element.region->kind, element.item);
}

// Replaces the geometry but leaves slot, place and offset alone, so a caller that uses it directly
// must set those itself. The item must really be of the given kind, as the casts are unchecked,
// and must not be this value's own record, which is freed first.
void ELEMENT_VALUE::load_item(int item_kind, const ITEM_LINK* item) {
    free_owned();
    kind = static_cast<uint8_t>(item_kind);
    vertex = 0;
    edge_poly_index = 0;
    end = 0;
    switch (item_kind) {
    case KIND_PAD:
        point = static_cast<const PAD_ITEM*>(item)->pos;
        break;
    case KIND_TRACE:
        seg = static_cast<const TRACE_ITEM*>(item)->seg;
        break;
    case KIND_ARC:
        arc = static_cast<const ARC_ITEM*>(item)->arc;
        break;
    case KIND_POLYGON:
        polygon = new lPOLYGROUP(static_cast<const POLY_ITEM*>(item)->group);
        break;
    case KIND_PATH:
    case KIND_COMPONENT:
        record = copy_item(item_kind, item);
        record_kind = static_cast<uint8_t>(item_kind);
        break;
    default:
        break;
    }
    // The item helpers take a non-const item; nothing is written through the pointer here. Kinds
    // above KIND_COMPONENT are not passed to them and end with no net and no properties.
    auto* mutable_item = const_cast<ITEM_LINK*>(item);
    const int32_t* word =
        item_kind <= KIND_COMPONENT ? item_net_word(item_kind, mutable_item) : nullptr;
    attribute = word ? *word : NET_NONE;
    const PROP_LIST* list =
        item_kind <= KIND_COMPONENT ? item_props(item_kind, mutable_item) : nullptr;
    // Points into the loaded item and not into the copied record, so it is valid only while that
    // item and its list exist.
    properties = list && !list->empty() ? list : nullptr;
}

const lPOLY* ELEMENT_VALUE::edge_poly() const {
    if (kind != KIND_POLYGON || !polygon)
        return nullptr;
    const lPOLY* p = polygon->outline();
    for (int32_t i = 0; p && i < edge_poly_index; ++i)
        p = p->next;
    return p;
}

END_PTS ELEMENT_VALUE::edge_ends() const {
    END_PTS e;
    switch (kind) {
    case KIND_PAD:
        e = END_PTS(point, point);
        break;
    case KIND_ARC:
        e = END_PTS(arc.start_abs(), arc.end_abs());
        break;
    case KIND_POLYGON: {
        const lPOLY* p = edge_poly();
        if (!p || p->count == 0)
            return END_PTS(offset, offset);
        // A vertex index beyond the used words falls back to the first vertex instead of reading
        // past the array.
        e = p->edge_end_points(vertex < p->used ? vertex : 0);
        break;
    }
    default:
        e = seg;
        break;
    }
    return END_PTS(e.p1 + offset, e.p2 + offset);
}

lPOINT ELEMENT_VALUE::selected_point() const {
    if (kind == KIND_ARC && end < 0)
        return arc.centre + offset;
    if (kind == KIND_TRACE || kind == KIND_ARC || kind == KIND_POLYGON) {
        const END_PTS e = edge_ends();
        // Any end other than 1 gives the first point, so a leftover -1 on a trace or polygon is
        // harmless to the lookup.
        return end == 1 ? e.p2 : e.p1;
    }
    return edge_ends().p1;
}

lPOINT ELEMENT_VALUE::nearest_end_point(int32_t x, int32_t y) const {
    const END_PTS e = edge_ends();
    return e.nearest_end(x, y) == 1 ? e.p2 : e.p1;
}

bool ELEMENT_VALUE::choose_end(int32_t x, int32_t y, bool advance) {
    const bool far = edge_ends().nearest_end(x, y) == 1;
    end = far ? 1 : 0;
    // The far end of one edge is the start of the next, so stepping with end 0 keeps the same
    // corner selected. On an edge from A to B with B nearer, vertex moves to B. The result still
    // reports the far end, as it was taken before the step.
    if (far && advance && kind == KIND_POLYGON) {
        if (const lPOLY* p = edge_poly(); p && p->count > 0) {
            vertex = p->next_vertex_index(vertex < p->used ? vertex : 0);
            end = 0;
        }
    }
    return far;
}

void ELEMENT_VALUE::attach_to_point(int32_t x, int32_t y, bool advance) {
    if (kind == KIND_POLYGON && polygon) {
        // Relative to the copy the geometry is stored in.
        const int32_t qx = x - offset.x, qy = y - offset.y;
        // Box distances are a lower bound for the edge distance, so polygons and edges whose box
        // is no nearer than the best so far are skipped. Using >= there and < below keeps the
        // first of equal edges.
        uint32_t best = NO_DISTANCE;
        int32_t index = 0;
        for (const lPOLY* p = polygon->outline(); p; p = p->next, ++index) {
            if (p->count == 0 || p->box.distance_to_point(qx, qy) >= best)
                continue;
            // An open polyline has no closing edge.
            const int32_t edges = p->is_open() ? p->count - 1 : p->count;
            // The counter k limits the number of edges, while i is a word index that only
            // next_vertex_index may advance. An open polyline of 5 vertices thus tests 4 edges.
            int32_t i = 0;
            for (int32_t k = 0; k < edges; ++k, i = p->next_vertex_index(i)) {
                const lPOLY_EDGE edge = p->get_edge(i);
                if (edge.bounding_box().distance_to_point(qx, qy) >= best)
                    continue;
                const uint32_t d = distance_to_edge(lPOINT(qx, qy), edge);
                if (d < best) {
                    best = d;
                    edge_poly_index = index;
                    vertex = i;
                }
            }
        }
    }
    // Gets the absolute point, not qx and qy, because edge_ends adds the offset again.
    choose_end(x, y, advance);
}

lRECT ELEMENT_VALUE::bounding_box() const {
    lRECT box;
    switch (kind) {
    case KIND_PAD:
        box = lRECT::of_point(point);
        break;
    case KIND_TRACE:
        box = lRECT(seg);
        // A trace may run in any direction, and the box must be ordered before it is inflated.
        box.normalize();
        break;
    case KIND_ARC:
        box = arc.bounding_box();
        break;
    case KIND_POLYGON: {
        const lPOLY* outline = polygon ? polygon->outline() : nullptr;
        return outline ? outline->box.offset_by(offset) : lRECT(0, 0, 0, 0);
    }
    default:
        return lRECT(0, 0, 0, 0);
    }
    if (const APERTURE* a = aperture_of_slot(slot)) {
        const lPOINT size = a->get_size(true);
        box.inflate_xy(size.x, size.y);
    }
    return box.offset_by(offset);
}

int32_t ELEMENT_VALUE::length() const {
    if (kind == KIND_TRACE)
        return static_cast<int32_t>(
            hypot_rounded(int64_t(seg.p2.x) - seg.p1.x, int64_t(seg.p2.y) - seg.p1.y));
    // Adding 0.5 before the floor rounds to nearest: a quarter circle of radius 1000 is 1570.796
    // long and gives 1571.
    if (kind == KIND_ARC)
        return static_cast<int32_t>(std::floor(arc.sweep_angle() * arc.radius + 0.5));
    return 0;
}

lPOINT ELEMENT_VALUE::center() const {
    lRECT box;
    switch (kind) {
    case KIND_PAD:
        return point + offset;
    case KIND_TRACE:
        box = lRECT(seg);
        break;
    case KIND_ARC:
        box = arc.bounding_box();
        break;
    case KIND_POLYGON:
        if (!polygon || !polygon->outline())
            return lPOINT();
        box = polygon->outline()->box;
        break;
    default:
        return lPOINT();
    }
    // The sums are made in 64 bits because two large coordinates can overflow 32. The trace box
    // needs no ordering, since a sum does not depend on it. Limits of -5 and 2 give -1.
    return lPOINT(static_cast<int32_t>((int64_t(box.xmin) + box.xmax) / 2),
                  static_cast<int32_t>((int64_t(box.ymin) + box.ymax) / 2)) +
           offset;
}
