/*
 * Turns two selected elements into a clearance and a status text. The selection walk yields a pair
 * of items, their outlines become two polygon chains, and the nearest points between the chains
 * are rounded to a whole database length. Failure travels along this path as a value: 2147483647
 * in the points, then -1 as the distance, then `ok` false. The interactive measurement and the
 * automation query share these steps; the former adds messages, the optional dimension and the
 * further distances.
 */
#include "editing/edge_to_edge.h"

#include "database/ELEMENT_TABLE.h"
#include "database/db_lengths.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "editing/annotations.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"
#include "polyops/DBP_outlines.h"
#include "polysets/edge_contacts.h"
#include "polysets/pkPOLY_PG.h"
#include "view/element_insertion.h"
#include "view/selection_engine.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t k_no_point = 2147483647;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The value must fit in 32 bits, since
// the cast does not check.
int32_t rounded(double v) {
    return int32_t(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

double point_distance(const dPOINT& a, const dPOINT& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The polygons of a chain, outlines and holes, in chain order.
std::vector<const lPOLY*> chain_polygons(const lPOLYGROUP_CHAIN& chain) {
    // The pointers refer into the chain, which must outlive the result unchanged. A centre line
    // encloses no area, so open polygons are kept even when they count as degenerate.
    std::vector<const lPOLY*> out;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            if (!p->is_degenerate() || p->is_open())
                out.push_back(p);
    return out;
}

bool chains_overlap(const lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b) {
    for (const lPOLYGROUP* g = a.head; g; g = g->next)
        for (const lPOLYGROUP* h = b.head; h; h = h->next)
            if (!g->is_empty() && !h->is_empty() && !groups_apart(*g, *h))
                return true;
    return false;
}

// The crossings of the line through the segment with every edge of the chain.
std::vector<lPOINT> line_crossings(const lPOLYGROUP_CHAIN& chain, const END_PTS& line) {
    lPOLY_EDGE e;
    e.start = line.p1;
    e.end = line.p2;
    std::vector<lPOINT> out;
    for (const lPOLY* p : chain_polygons(chain)) {
        lPOLY copy(*p);
        const pkPOLY_PG tree(copy);
        for (const lPOINT& q : tree.line_crossings(e))
            out.push_back(q);
    }
    return out;
}

// Where the line through a and b meets the infinite line through c and d; false when parallel.
bool lines_meet(const END_PTS& ab, const END_PTS& cd, dPOINT& at) {
    const double x1 = ab.p1.x, y1 = ab.p1.y, x2 = ab.p2.x, y2 = ab.p2.y;
    const double x3 = cd.p1.x, y3 = cd.p1.y, x4 = cd.p2.x, y4 = cd.p2.y;
    // The cross product of the two directions, 0 when they are parallel or a segment is a single
    // point. For (0,0)-(10,0) and (4,-5)-(4,5) it is 100, t is 40 / 100 = 0.4 and the lines meet
    // at (4,0). t is not limited to 0..1, so the point may lie beyond both segments.
    const double den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (std::fabs(den) < 1e-9)
        return false;
    const double t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den;
    at = dPOINT(x1 + t * (x2 - x1), y1 + t * (y2 - y1));
    return true;
}

void cannot_compute() {
    show_error("Cannot compute distance");
}

} // namespace

// Items come in table order, by layer first, not in the order they were clicked. A third item ends
// the walk with -1 while the first two stay in the array.
int get_two_selected_items(DBP items[2]) {
    int n = 0;
    items[0] = items[1] = DBP();
    const ELEMENT_TABLE& t = ELEMENT_TABLES[1];
    for (int l = 1; l <= t.highest_layer && l < 256; ++l)
        for (SUBLAYER* s = t.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf())
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (n >= 2)
                        return -1;
                    items[n++] = DBP{r, i};
                }
            }
    return n;
}

bool element_outlines(const DBP items[2], lPOLYGROUP_CHAIN& first, lPOLYGROUP_CHAIN& second) {
    lPOLYGROUP_CHAIN* out[2] = {&first, &second};
    for (int k = 0; k < 2; ++k) {
        out[k]->clear();
        if (items[k].empty())
            return false;
        *out[k] = outline_polygons(items[k]);
        out[k]->remove_empty();
        if (out[k]->is_empty() && items[k].kind() == KIND_TRACE) {
            // A zero-width trace: its centre line.
            const END_PTS s = items[k].segment();
            if (s.p1 == s.p2)
                return false;
            const lPOINT pts[2] = {s.p1, s.p2};
            auto* line = new lPOLY(pts, 2);
            // Without this flag chain_polygons could drop the line as degenerate, leaving nothing
            // to measure from.
            line->flags |= POLY_OPEN;
            out[k]->push_front(new_poly_group(line));
        }
        if (out[k]->is_empty())
            return false;
    }
    return true;
}

// Compares each polygon of the first chain with each of the second and keeps the nearest pair; on
// a tie the earlier one stays. Outlines alone would put a pad lying 50 inside a larger area 50
// away from it, so overlapping chains have p2 set to p1, which closest_points_distance reads as 0.
END_PTS closest_outline_points(const lPOLYGROUP_CHAIN& first, const lPOLYGROUP_CHAIN& second) {
    const std::vector<const lPOLY*> a = chain_polygons(first), b = chain_polygons(second);
    END_PTS best = END_PTS(k_no_point, k_no_point, k_no_point, k_no_point);
    double best_d = -1;
    std::vector<lPOLY> copies_b;
    copies_b.reserve(b.size());
    for (const lPOLY* q : b)
        copies_b.emplace_back(*q);
    // The trees are built once the copies are complete, and the reserve above keeps the copies
    // from moving meanwhile.
    std::vector<pkPOLY_PG> trees_b;
    trees_b.reserve(copies_b.size());
    for (lPOLY& q : copies_b)
        trees_b.emplace_back(q);
    for (const lPOLY* p : a) {
        lPOLY copy(*p);
        const pkPOLY_PG tree(copy);
        for (const pkPOLY_PG& other : trees_b) {
            const END_PTS c = tree.closest_points(other);
            if (c.p1 == lPOINT::invalid() || c.p2 == lPOINT::invalid())
                continue;
            const double d = std::hypot(double(c.p2.x) - c.p1.x, double(c.p2.y) - c.p1.y);
            if (best_d < 0 || d < best_d) {
                best_d = d;
                best = c;
            }
        }
    }
    // Areas that overlap (one inside the other included) are 0 apart.
    if (best_d > 0 && chains_overlap(first, second))
        best.p2 = best.p1;
    return best;
}

int32_t closest_points_distance(const END_PTS& c) {
    if (c.p1.x == k_no_point || c.p2.x == k_no_point)
        return -1;
    // Two 32-bit coordinates can differ by more than 32 bits hold, hence the 64-bit differences.
    // On an axis the length needs no square root; otherwise dx 1 and dy 2 give 2.236, stored as 2.
    const int64_t dx = int64_t(c.p2.x) - c.p1.x, dy = int64_t(c.p2.y) - c.p1.y;
    if (dx == 0)
        return int32_t(std::llabs(dy));
    if (dy == 0)
        return int32_t(std::llabs(dx));
    return rounded(std::sqrt(double(dx) * dx + double(dy) * dy));
}

EDGE_TO_EDGE measure_selected_pair(bool with_dimension) {
    DBP items[2];
    if (get_two_selected_items(items) != 2) {
        cannot_compute();
        return EDGE_TO_EDGE();
    }
    return measure_element_pair(items, with_dimension);
}

EDGE_TO_EDGE measure_element_pair(const DBP items[2], bool with_dimension) {
    EDGE_TO_EDGE m;
    lPOLYGROUP_CHAIN one, two;
    if (!element_outlines(items, one, two)) {
        cannot_compute();
        return m;
    }
    m.closest = closest_outline_points(one, two);
    m.clearance = closest_points_distance(m.closest);
    if (m.clearance < 0) {
        cannot_compute();
        return m;
    }
    m.ok = true;
    m.text = format_cstring("Edge to edge=%s", format_db_length(m.clearance).GetString());
    // At clearance 0 the two points coincide and give no direction for a dimension or for a line
    // across the outlines.
    if (m.clearance > 0) {
        if (with_dimension) {
            const int layer = find_or_add_named_layer(k_edge_to_edge_layer, 1);
            if (layer > 0) {
                // The insertion layers are switched to the dimension layer for this one call and
                // then put back; a return added in between would leave the user's choice replaced.
                const INSERT_LAYERS saved = g_insert_layers;
                g_insert_layers.enabled = true;
                g_insert_layers.layers = LAYER_CHOOSER_BASE();
                g_insert_layers.layers.set(layer, true);
                END_PTS s = m.closest;
                if (s.p2.x < s.p1.x || (s.p2.x == s.p1.x && s.p2.y < s.p1.y))
                    std::swap(s.p1, s.p2);
                const lPOINT middle(int32_t((int64_t(s.p1.x) + s.p2.x) / 2),
                                    int32_t((int64_t(s.p1.y) + s.p2.y) / 2));
                insert_dimension(0, s.p1, s.p2, middle, (g_dimension_style & 8) != 0);
                g_insert_layers = saved;
            }
        }
        std::vector<lPOINT> crossings = line_crossings(one, m.closest);
        if (!crossings.empty()) {
            const std::vector<lPOINT> more = line_crossings(two, m.closest);
            if (!more.empty()) {
                crossings.insert(crossings.end(), more.begin(), more.end());
                // The crossings lie on one line, so ordering by x, then y, puts the outermost two
                // at the ends. Outlines crossed at x 0 and 10 and at x 30 and 40 on a horizontal
                // line have clearance 20 and extent 40.
                std::sort(crossings.begin(), crossings.end(), [](const lPOINT& a, const lPOINT& b) {
                    return a.x != b.x ? a.x < b.x : a.y < b.y;
                });
                m.extent = rounded(point_distance(dPOINT(crossings.front().x, crossings.front().y),
                                                  dPOINT(crossings.back().x, crossings.back().y)));
                m.text += format_cstring(" (inside), %s (outside)",
                                         format_db_length(m.extent).GetString());
            }
        }
    }
    const int k0 = items[0].kind(), k1 = items[1].kind();
    if (k0 == KIND_PAD && k1 == KIND_PAD) {
        const lPOINT a = items[0].center(), b = items[1].center();
        m.centre_distance = rounded(point_distance(dPOINT(a.x, a.y), dPOINT(b.x, b.y)));
        m.text += format_cstring(". Center to center=%s",
                                 format_db_length(m.centre_distance).GetString());
    } else if (k0 == KIND_TRACE && k1 == KIND_TRACE && m.closest.p1 != m.closest.p2) {
        dPOINT a, b;
        if (lines_meet(m.closest, items[0].segment(), a) &&
            lines_meet(m.closest, items[1].segment(), b)) {
            m.centre_distance = rounded(point_distance(a, b));
            m.text += format_cstring(". Centerline to centerline=%s",
                                     format_db_length(m.centre_distance).GetString());
        }
    }
    show_status_text(m.text.GetString());
    return m;
}

void measure_edge_to_edge(bool with_dimension, uint32_t& step) {
    select_element_at_point(step == 0 ? 0 : 1, view_cursor(), false);
    DBP items[2];
    // The selection is counted afresh, so a second click that adds nothing stays at step 1. More
    // than two elements (-1) pass both tests below and end in the error of measure_selected_pair.
    const int n = get_two_selected_items(items);
    if (n == 0) {
        step = 0;
        return;
    }
    if (n == 1) {
        step = 1;
        return;
    }
    step = 0;
    measure_selected_pair(with_dimension);
}

// Follows measure_element_pair up to the clearance but leaves out its error message and status
// text.
double edge_to_edge_distance() {
    DBP items[2];
    lPOLYGROUP_CHAIN one, two;
    if (get_two_selected_items(items) != 2 || !element_outlines(items, one, two))
        return -1.0;
    const int32_t d = closest_points_distance(closest_outline_points(one, two));
    return d < 0 ? -1.0 : d / g_user_unit_factor;
}
