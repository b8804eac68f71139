#include "database/nearest_search.h"

#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/VIEW_WINDOW.h"
#include "database/db_services.h"
#include "foundation/messages.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

NEAREST_SEARCH g_nearest_search;

namespace {

lRECT edge_box(const lPOLY_EDGE& e) {
    return e.is_arc() ? e.bounding_box() : lRECT(END_PTS(e.start, e.end));
}

// The polygon whose vertices a value steps through: a polygon's outline, a routing path's drawn
// path; null for other kinds.
const lPOLY* stepped_polygon(const ELEMENT_VALUE& value) {
    if (value.kind == KIND_POLYGON && value.polygon)
        return value.polygon->outline();
    if (value.kind == KIND_PATH && value.record && value.record_kind == KIND_PATH)
        return &static_cast<const PATH_ITEM*>(value.record)->path.path;
    return nullptr;
}

// The word index of the vertex nearest p (the first of equally near ones).
int32_t nearest_vertex(const lPOLY& poly, const lPOINT& p) {
    int32_t best_index = 0;
    uint64_t best = UINT64_MAX;
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const lPOINT v = poly.vertex_point(i);
        const int64_t dx = int64_t{v.x} - p.x, dy = int64_t{v.y} - p.y;
        const uint64_t d = uint64_t(dx * dx) + uint64_t(dy * dy);
        if (d < best) {
            best = d;
            best_index = i;
        }
    }
    return best_index;
}

// Whether i is the word index at which a vertex starts.
bool is_vertex_index(const lPOLY& poly, int32_t i) {
    for (int32_t k = 0; k < poly.used; k += poly.vertex_size(k))
        if (k == i)
            return true;
    return false;
}

} // namespace

bool step_path_vertex(ELEMENT_VALUE& value, bool forward) {
    const lPOLY* poly = stepped_polygon(value);
    if (!poly || !poly->coords || poly->count < 2)
        return false;
    const lPOINT cursor = g_view_window.previous_centre;
    if (!is_vertex_index(*poly, value.vertex) || poly->vertex_point(value.vertex) != cursor)
        value.vertex = nearest_vertex(*poly, cursor);
    const bool at_end = forward ? value.vertex == poly->last_vertex_index() : value.vertex == 0;
    if (poly->is_open() && at_end) {
        sound_beep();
        show_status_text("End of path\n");
        return false;
    }
    value.vertex =
        forward ? poly->next_vertex_index(value.vertex) : poly->prev_vertex_index(value.vertex);
    if (g_db_services.path_vertex_text)
        show_status_text(
            g_db_services.path_vertex_text(poly->vertex_point(value.vertex)).GetString());
    return true;
}

bool nearest_edge_of_path(const lPOLY& polygon, NEAREST_EDGE& out) {
    NEAREST_SEARCH& s = g_nearest_search;
    if (s.best == 0 || polygon.count < 2)
        return false;
    // The polygon's own box leaves out arc bulges, so only each edge's box (with its bulge)
    // may rule an edge out.
    bool improved = false;
    const int32_t edges = polygon.is_open() ? polygon.count - 1 : polygon.count;
    // Vertex indexes are word positions in the polygon's coordinates.
    for (int32_t k = 0, i = 0; k < edges; ++k, i = polygon.next_vertex_index(i)) {
        const lPOLY_EDGE e = polygon.get_edge_cw(i);
        if (edge_box(e).distance_to_point(s.target.x, s.target.y) >= s.best)
            continue;
        const uint32_t d = distance_to_edge(s.target, e, e.flags);
        if (d < s.best) {
            s.best = d;
            out = {&polygon, i};
            improved = true;
        }
    }
    return improved;
}

bool nearer_than_best(const END_PTS& segment) {
    NEAREST_SEARCH& s = g_nearest_search;
    if (lRECT(segment).distance_to_point(s.target.x, s.target.y) >= s.best)
        return false;
    const lPOINT q = closest_point_on_segment(segment, s.target.x, s.target.y);
    const uint32_t d = hypot_rounded(int64_t{q.x} - s.target.x, int64_t{q.y} - s.target.y);
    if (d >= s.best)
        return false;
    s.best = d;
    return true;
}

int compare_sublayers_by_number(const SUBLAYER* a, const SUBLAYER* b) {
    return a->number < b->number ? -1 : a->number > b->number ? 1 : 0;
}
