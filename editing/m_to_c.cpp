/*
 * Replaces selected custom-aperture pads by circular ones in two walks over the selection. The
 * first walk only measures: it fits a circle to each pad's outline and stores the result by item
 * pointer. A circular D code is then found or made for every distinct diameter, and the second
 * walk deletes the measured pads. Their replacements are added last, from the stored records. Both
 * walks depend on g_walk_cursor, and the new pads take their attributes from the global
 * g_element_value.
 */
#include "editing/m_to_c.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/REGION.h"
#include "database/current_dcode.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

struct MTOC_RECORD {
    lPOINT centre;
    int32_t diameter = 0;
    int32_t table = 0, layer = 0, sublayer = 0;
};

// A radius of -1 means no circle yet, and holds is then false for every point. The small tolerance
// keeps points that define the circle from testing as outside it through rounding.
struct CIRCLE {
    double x = 0, y = 0, r = -1;
    bool holds(double px, double py) const {
        return std::hypot(px - x, py - y) <= r * (1 + 1e-12) + 1e-7;
    }
};

CIRCLE circle_of(const dPOINT& a, const dPOINT& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, std::hypot(a.x - b.x, a.y - b.y) / 2};
}

CIRCLE circle_of(const dPOINT& a, const dPOINT& b, const dPOINT& c) {
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    // d is near zero when the points lie on one line and no circle passes through all three. The
    // widest pair then decides: (0, 0), (4, 0), (10, 0) give centre (5, 0) and radius 5.
    if (std::fabs(d) < 1e-12) {
        CIRCLE best = circle_of(a, b);
        for (const CIRCLE& k : {circle_of(a, c), circle_of(b, c)})
            if (k.r > best.r)
                best = k;
        return best;
    }
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    const double x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    const double y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
    return {x, y, std::hypot(a.x - x, a.y - y)};
}

// The smallest circle around the points (incremental, expected linear time after a shuffle
// that is fixed, so that results repeat).
CIRCLE enclosing_circle(std::vector<dPOINT> p) {
    // The unsigned arithmetic wraps by definition, so the order is the same on every run. An empty
    // list skips all the loops and returns radius -1.
    uint32_t seed = 12345;
    for (size_t i = p.size(); i > 1; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(p[i - 1], p[seed % i]);
    }
    CIRCLE c;
    for (size_t i = 0; i < p.size(); ++i) {
        if (c.r >= 0 && c.holds(p[i].x, p[i].y))
            continue;
        // Before each step c holds all earlier points. A point outside it must lie on the boundary
        // of the new circle, so the circle is rebuilt from that point; the inner loops fix a
        // second and a third boundary point in the same way.
        c = {p[i].x, p[i].y, 0};
        for (size_t j = 0; j < i; ++j) {
            if (c.holds(p[j].x, p[j].y))
                continue;
            c = circle_of(p[i], p[j]);
            for (size_t k = 0; k < j; ++k)
                if (!c.holds(p[k].x, p[k].y))
                    c = circle_of(p[i], p[j], p[k]);
        }
    }
    return c;
}

// The outline's vertices and the middle of every arc edge: an arc bulges no further than its
// ends and middle where every stored arc spans at most a quadrant.
std::vector<dPOINT> outline_points(const lPOLY& poly) {
    std::vector<dPOINT> pts;
    // The index advances by each vertex's own size, so i is a storage position and not a vertex
    // count.
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const lPOINT v = poly.vertex_point(i);
        pts.push_back(dPOINT(v.x, v.y));
        if (poly.is_arc_vertex(i)) {
            const lPOINT m = poly.get_edge(i).mid_point();
            pts.push_back(dPOINT(m.x, m.y));
        }
    }
    return pts;
}

// Tests the pad under the walk cursor, so it can be called only from inside a walk. The second
// walk repeats the test before it deletes.
bool is_convertible_m_pad() {
    const REGION* r = g_walk_cursor.region;
    if (!r || r->kind != KIND_PAD || r->is_scratch())
        return false;
    const APERTURE* a = aperture_of_slot(r->slot);
    return a && a->shape == k_shape_custom && a->x > 0 && a->y > 0;
}

ACT_V only_pad_groups() {
    return g_current_block->kind == KIND_PAD ? ACT_KEEP : ACT_SKIP;
}

} // namespace

bool fit_m_pad_outline(const lPOLYGROUP_CHAIN& outline, lPOINT pad, lPOINT& centre,
                       int32_t& diameter) {
    if (outline.count() != 1 || !outline.head->outline())
        return false;
    const lPOLYGROUP& g = *outline.head;
    const lPOLY& o = *g.outline();
    int32_t sides[2];
    // A rectangle is centred on its box, with the sums in 64 bits to avoid overflow. An outline
    // with holes never takes this branch.
    if (!g.holes() && o.is_rectangle(sides)) {
        centre = lPOINT(int32_t((int64_t(o.box.xmin) + o.box.xmax) / 2),
                        int32_t((int64_t(o.box.ymin) + o.box.ymax) / 2));
        diameter = sides[1];
    } else {
        const CIRCLE c = enclosing_circle(outline_points(o));
        centre = lPOINT(round_to_int(c.x), round_to_int(c.y));
        diameter = round_to_int(2 * c.r);
        if (!g.holes() && g.contains_point(pad.x, pad.y)) {
            // The largest circle about the pad's own point inside the outline.
            const int64_t d2 = 2 * int64_t(g.distance_to_point(pad.x, pad.y));
            // The enclosing circle is kept only when it is larger than the inner one by at least
            // the allowance. Below that, the pad keeps its own point as centre and takes the inner
            // diameter.
            if (diameter < int64_t(RESOLUTION) * 150 + d2) {
                centre = pad;
                diameter = int32_t(d2);
            }
        }
    }
    const int32_t five_mils = round_to_int(5 * g_db_units_per_mil);
    // Diameters from five mils up are cut down to a multiple of a tenth of a mil, so nearly equal
    // pads can share a D code. At 100 units per mil, 1237 becomes 1230 and 487 stays. The step is
    // at least 1, which keeps the modulus valid.
    const int32_t step = std::max(1, round_to_int(0.1 * g_db_units_per_mil));
    if (diameter >= five_mils)
        diameter -= diameter % step;
    return diameter > 0;
}

int convert_m_to_c() {
    if (!confirm_selection_without_sr())
        return -1;
    // The fits first, with nothing changed, so that every D code is made before a pad goes.
    std::map<const ITEM_LINK*, MTOC_RECORD> fits;
    std::set<int32_t> diameters;
    run_element_operation(only_pad_groups, [&] {
        if (!is_convertible_m_pad())
            return ACT_KEEP;
        std::unique_ptr<lPOLYGROUP_CHAIN> outline = make_pad_outline_groups(false);
        MTOC_RECORD rec;
        if (!outline || !fit_m_pad_outline(*outline, static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos,
                                           rec.centre, rec.diameter))
            return ACT_KEEP;
        rec.table = g_element_value.table;
        rec.layer = g_element_value.layer;
        rec.sublayer = g_element_value.sublayer;
        fits[g_walk_cursor.item] = rec;
        diameters.insert(rec.diameter);
        return ACT_KEEP;
    });
    free_cached_outline();
    if (fits.empty()) {
        report_operation_count(0, "pad", "converted from M to C");
        return 0;
    }
    UndoStepScope undo;
    std::map<int32_t, int> slots;
    // The set yields each diameter once, in ascending order, and every stored fit has its diameter
    // here, so the lookup in slots further down always finds an entry.
    for (int32_t d : diameters) {
        APERTURE round;
        round.reset(k_shape_circle);
        round.x = d;
        round.y = 0;
        // A round D code of that diameter serves; else the next free number (an unused D code
        // made for an earlier diameter is still unused and must not be taken again).
        int slot = k_no_dcode_slot;
        if (!get_dcode_slot_for(&slot, round, 3, 10, false))
            return -1;
        slots[d] = slot;
        // This changes the program's active D code; when the loop ends it is the one for the
        // largest diameter.
        g_active_dcode = {g_dcode_table.entries[slot].number, slot};
    }
    std::vector<MTOC_RECORD> converted;
    run_element_operation(only_pad_groups, [&] {
        const auto it = fits.find(g_walk_cursor.item);
        if (it == fits.end() || !is_convertible_m_pad())
            return ACT_KEEP;
        // The record is copied out because the new pads are added only after the walk, when the
        // deleted item is no longer consulted.
        converted.push_back(it->second);
        return ACT_DELETE;
    });
    const int n = int(converted.size());
    if (n > 0) {
        select_all(false);
        g_target_table = 2;
        for (const MTOC_RECORD& c : converted) {
            // add_pad is given only the centre, so slot, table, layer and sublayer are set afresh
            // for every pad.
            g_element_value.slot = slots[c.diameter];
            g_element_value.table = c.table;
            g_element_value.layer = c.layer;
            g_element_value.sublayer = c.sublayer;
            g_element_value.kind = KIND_PAD;
            add_pad(c.centre);
        }
        commit_pending_redraw(true, true, false);
    }
    report_operation_count(n, "pad", "converted from M to C");
    return n;
}
