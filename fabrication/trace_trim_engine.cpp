/*
 * Cuts round traces back to the outline of the pads of one aperture slot and writes the result to
 * the database. The engine first classifies the pad shape into an outline with half sizes and
 * gathers the layer's pads into a list sorted by x. An outline plus a growth gives a window, a box
 * with rounded corners, and a trace is cut by intersecting its line with that window placed at
 * nearby pads. Cutting works on a list of trace records in memory, where an original is marked
 * dead and its pieces are appended. The database changes in the last step, which deletes, moves,
 * updates and adds from that list.
 */
#include "fabrication/trace_trim_engine.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/REGION.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/round_to_int.h"

#include <algorithm>
#include <cmath>

namespace {

} // namespace

// Hands f the visible leaf groups of one kind from both element tables, with the table index and
// sublayer number. The layer indexes the table directly, so it must not be negative. The link to
// the next group is read after f returns, so f must not free the group it was given.
void for_each_layer_group(int layer, int kind,
                          const std::function<void(REGION*, int, int32_t)>& f) {
    for (int t = 0; t < 2; ++t) {
        if (layer > ELEMENT_TABLES[t].highest_layer)
            continue;
        for (SUBLAYER* sub = ELEMENT_TABLES[t].layers[layer].head; sub; sub = sub->next)
            for (REGION* r = sub->first; r; r = r->next)
                if (r->is_leaf() && r->kind == kind && r->is_visible())
                    f(r, t, sub->number);
    }
}

namespace {

// Clips the infinite line a + t*d to a box centred on the origin and returns the range of t inside
// it. With ax = -10, dx = 20 and hx = 5 the x limits are t = 0.25 and 0.75; the y limits then
// narrow that range or empty it.
bool box_span(double ax, double ay, double dx, double dy, double hx, double hy, double& t0,
              double& t1) {
    double lo = -1e300, hi = 1e300;
    const auto clip = [&](double a, double d, double h) {
        // A line parallel to this pair of sides can't be divided by d: it lies between them for
        // every t or misses the box.
        if (d == 0)
            return a >= -h && a <= h;
        double u = (-h - a) / d, v = (h - a) / d;
        if (u > v)
            std::swap(u, v);
        lo = std::max(lo, u);
        hi = std::min(hi, v);
        return lo <= hi;
    };
    if (!clip(ax, dx, hx) || !clip(ay, dy, hy))
        return false;
    // A zero-length segment sets no limits in either clip, so the huge start values are replaced
    // by the whole segment, 0 to 1.
    if (dx == 0 && dy == 0) {
        lo = 0;
        hi = 1;
    }
    t0 = lo;
    t1 = hi;
    return true;
}

// Solves |a + t*d| = r as a quadratic in t. For ax = -10, dx = 20, r = 5 and no y part, the
// discriminant is 40000 and the roots are 0.25 and 0.75. A tangent line counts as a hit with t0
// equal to t1.
bool circle_span(double ax, double ay, double dx, double dy, double r, double& t0, double& t1) {
    const double a = dx * dx + dy * dy;
    if (a == 0) {
        if (ax * ax + ay * ay > r * r)
            return false;
        t0 = 0;
        t1 = 1;
        return true;
    }
    const double b = 2 * (ax * dx + ay * dy), c = ax * ax + ay * ay - r * r;
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return false;
    const double s = std::sqrt(disc);
    t0 = (-b - s) / (2 * a);
    t1 = (-b + s) / (2 * a);
    return true;
}

// At or beyond the ends the stored point is returned unrounded, so an uncut end stays identical to
// the original; trim_traces compares ends exactly. The differences are taken in double so that far
// apart coordinates can't overflow.
lPOINT point_along(const END_PTS& s, double t) {
    if (t <= 0)
        return s.p1;
    if (t >= 1)
        return s.p2;
    return {round_to_int(s.p1.x + t * (double(s.p2.x) - s.p1.x)),
            round_to_int(s.p1.y + t * (double(s.p2.y) - s.p1.y))};
}

} // namespace

// Sets the outline and half sizes that window() builds on: 0 round, 1 box, 2 oblong. A round
// outline takes the larger half size for both axes. The members are already overwritten when an
// unlisted shape is refused, so a false result leaves no earlier classification to fall back on.
bool TRACE_TRIM_ENGINE::classify_shape(int shape, int32_t slot, bool any_shape) {
    int32_t hx = 0, hy = 0;
    aperture_half_size(slot, &hx, &hy);
    hx_ = hx;
    hy_ = hy;
    switch (shape) {
    case k_shape_circle:
    case k_shape_octagon:
    case k_shape_drill:
    case k_shape_thermal:
    case k_shape_thermal_short:
        outline_ = 0;
        hx_ = hy_ = std::max(hx, hy);
        break;
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_diamond:
    case k_shape_rounded_rect:
        outline_ = 1;
        break;
    case k_shape_obround:
    case k_shape_obround_x:
        outline_ = 2;
        break;
    // An unlisted shape is refused unless the caller accepts any shape; then its bounding box
    // stands in for it.
    default:
        if (!any_shape)
            return false;
        outline_ = 1;
        break;
    }
    return hx_ > 0 || hy_ > 0;
}

bool TRACE_TRIM_ENGINE::classify_round(int32_t radius) {
    outline_ = 0;
    hx_ = hy_ = radius;
    return radius > 0;
}

// Replaces the pad list with the visible pads of this slot; a frame tests the pad's position, not
// its extent. The order by x is what the binary search in for_pads_near relies on. The entries
// refer to live database items, so they don't outlast a deletion of those items.
bool TRACE_TRIM_ENGINE::begin(int layer, int32_t slot, const lRECT* frame) {
    pads_.clear();
    for_each_layer_group(layer, KIND_PAD, [&](REGION* r, int, int32_t) {
        if (r->slot != slot)
            return;
        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
            if (!frame || frame->contains(p))
                pads_.push_back({p, DBP{r, i}});
        }
    });
    std::stable_sort(pads_.begin(), pads_.end(), [](const TRIM_PAD& a, const TRIM_PAD& b) {
        return a.at.x != b.at.x ? a.at.x < b.at.x : a.at.y < b.at.y;
    });
    return !pads_.empty();
}

void TRACE_TRIM_ENGINE::end() {
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<TRIM_PAD>().swap(pads_);
}

// Describes the outline offset by grow as a core box plus a radius around it. A 50 by 30 box (half
// sizes) grown by 10 keeps its core and gets radius 10, so its corners are rounded; grown by -10
// it becomes a sharp 40 by 20 box. An oblong of 50 by 20 grown by 5 has core 30 by 0 and radius
// 25.
TRIM_WINDOW TRACE_TRIM_ENGINE::window(int32_t grow) const {
    TRIM_WINDOW w;
    int64_t cx = 0, cy = 0, r = 0;
    switch (outline_) {
    case 0:
        r = int64_t(hx_) + grow;
        break;
    case 1:
        if (grow >= 0) {
            cx = hx_;
            cy = hy_;
            r = grow;
        } else {
            cx = int64_t(hx_) + grow;
            cy = int64_t(hy_) + grow;
            if (cx < 0 || cy < 0)
                return w;
        }
        break;
    default: {
        const int32_t small = std::min(hx_, hy_);
        cx = hx_ - small;
        cy = hy_ - small;
        r = int64_t(small) + grow;
        break;
    }
    }
    // A shrink larger than the radius leaves nothing, and w is returned as constructed. A radius
    // of exactly 0 still gives a usable window.
    if (r < 0)
        return w;
    w.core_x = int32_t(cx);
    w.core_y = int32_t(cy);
    w.radius = int32_t(r);
    w.empty = false;
    return w;
}

// Measures the distance from the point to the core box, which is 0 along an axis where the point
// lies within the core. For core 30 by 0 and radius 25, an offset of (45, 20) leaves 15 and 20,
// and 225 + 400 = 625 is just inside, as the border counts.
bool TRACE_TRIM_ENGINE::inside(const TRIM_WINDOW& w, lPOINT centre, lPOINT p) {
    if (w.empty)
        return false;
    const double dx = std::max(0.0, std::fabs(double(p.x) - centre.x) - w.core_x);
    const double dy = std::max(0.0, std::fabs(double(p.y) - centre.y) - w.core_y);
    return dx * dx + dy * dy <= double(w.radius) * w.radius;
}

// Gives the range of t where the line through s lies in the window. The range isn't limited to the
// segment, so callers must compare it with 0 to 1. On false, t0 and t1 hold no usable range.
bool TRACE_TRIM_ENGINE::span(const TRIM_WINDOW& w, lPOINT centre, const END_PTS& s, double& t0,
                             double& t1) {
    if (w.empty)
        return false;
    const double ax = double(s.p1.x) - centre.x, ay = double(s.p1.y) - centre.y;
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    // The rounded box is the union of two crossed boxes and four corner circles; being convex,
    // the line meets it in one interval.
    bool any = false;
    double lo = 1e300, hi = -1e300;
    double a = 0, b = 0;
    // The span function in the argument runs before this body, so a and b already hold its result.
    // After a miss they may be left from an earlier shape, hence the early return.
    const auto take = [&](bool met) {
        if (!met)
            return;
        any = true;
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    };
    take(box_span(ax, ay, dx, dy, double(w.core_x) + w.radius, w.core_y, a, b));
    take(box_span(ax, ay, dx, dy, w.core_x, double(w.core_y) + w.radius, a, b));
    if (w.radius > 0)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                take(circle_span(ax - sx * double(w.core_x), ay - sy * double(w.core_y), dx, dy,
                                 w.radius, a, b));
                // With no core height the upper and lower corner circles coincide, so one per side
                // is enough.
                if (w.core_y == 0)
                    break;
            }
    t0 = lo;
    t1 = hi;
    return any;
}

// Searches by x alone: p.y is ignored and the callback has to test y itself. The callback returns
// false to stop. The limits are 64-bit so that p.x plus or minus the distance can't wrap.
void TRACE_TRIM_ENGINE::for_pads_near(lPOINT p, int32_t distance,
                                      const std::function<bool(const TRIM_PAD&)>& f) const {
    const int64_t lo = int64_t(p.x) - distance, hi = int64_t(p.x) + distance;
    auto it = std::lower_bound(pads_.begin(), pads_.end(), lo,
                               [](const TRIM_PAD& pad, int64_t x) { return pad.at.x < x; });
    for (; it != pads_.end() && it->at.x <= hi; ++it)
        if (!f(*it))
            return;
}

// Sends the parts of s outside the windows to piece, in order from p1 to p2. False means no pad
// touched the segment; true with no pieces means it is covered completely.
bool TRACE_TRIM_ENGINE::trim_current_trace(const END_PTS& s, const TRIM_WINDOW& w,
                                           const std::function<void(const END_PTS&)>& piece) const {
    if (w.empty)
        return false;
    const int32_t reach = int32_t(std::min<int64_t>(int64_t(std::max(w.core_x, w.core_y)) + w.radius, 2000000000));
    const int32_t lo_x = std::min(s.p1.x, s.p2.x), hi_x = std::max(s.p1.x, s.p2.x);
    const int64_t lo_y = int64_t(std::min(s.p1.y, s.p2.y)) - reach;
    const int64_t hi_y = int64_t(std::max(s.p1.y, s.p2.y)) + reach;
    std::vector<std::pair<double, double>> cuts;
    const int32_t mid = int32_t((int64_t(lo_x) + hi_x) / 2);
    // The search runs around the middle of the segment, and the extra 1 makes up for halving an
    // odd length: for x from 0 to 101 the middle is 50 and the half width 51 plus the reach, which
    // still includes 101.
    const int32_t half = int32_t(std::min<int64_t>((int64_t(hi_x) - lo_x) / 2 + 1 + reach, 2000000000));
    for_pads_near({mid, 0}, half, [&](const TRIM_PAD& pad) {
        if (pad.at.y < lo_y || pad.at.y > hi_y)
            return true;
        double t0 = 0, t1 = 0;
        // Hits on the line beyond the segment's ends are dropped, and the rest are clamped to the
        // segment.
        if (span(w, pad.at, s, t0, t1) && t1 >= 0 && t0 <= 1)
            cuts.push_back({std::max(t0, 0.0), std::min(t1, 1.0)});
        return true;
    });
    if (cuts.empty())
        return false;
    std::sort(cuts.begin(), cuts.end());
    // Sweeps the sorted cuts, with from as the end of the covered part so far. Cuts 0.2 to 0.5 and
    // 0.4 to 0.6 overlap, so they give the pieces 0 to 0.2 and 0.6 to 1. Taking the maximum keeps
    // a cut nested in a longer one from moving from backwards.
    double from = 0;
    for (const auto& [t0, t1] : cuts) {
        if (t0 > from) {
            const END_PTS p{point_along(s, from), point_along(s, t0)};
            // A gap that rounds to a single point would become a zero-length trace, so it is
            // skipped.
            if (!(p.p1 == p.p2))
                piece(p);
        }
        from = std::max(from, t1);
    }
    if (from < 1) {
        const END_PTS p{point_along(s, from), s.p2};
        if (!(p.p1 == p.p2))
            piece(p);
    }
    return true;
}

// Returns the first pad, in x order, whose window holds the whole segment, or null. Such a window
// must contain p1, so searching around that end is enough. The pointer refers into the engine's
// list and is invalid after the next begin() or end().
const TRIM_PAD* TRACE_TRIM_ENGINE::covering_pad(const END_PTS& s, const TRIM_WINDOW& w) const {
    const TRIM_PAD* found = nullptr;
    const int32_t reach = int32_t(std::min<int64_t>(int64_t(std::max(w.core_x, w.core_y)) + w.radius, 2000000000));
    for_pads_near(s.p1, reach, [&](const TRIM_PAD& pad) {
        // The windows are convex: both ends inside holds the whole segment.
        if (inside(w, pad.at, s.p1) && inside(w, pad.at, s.p2)) {
            found = &pad;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<TRIM_TRACE> collect_trim_traces(int layer, const lRECT* frame) {
    std::vector<TRIM_TRACE> out;
    for_each_layer_group(layer, KIND_TRACE, [&](REGION* r, int table, int32_t sublayer) {
        // Only round brushes: a cut elsewhere would leave a square end poking out of the pad.
        const APERTURE* a = aperture_of_slot(r->slot);
        if (!a || a->x <= 0 || a->shape != k_shape_circle)
            return;
        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
            const auto* t = static_cast<TRACE_ITEM*>(i);
            // With a frame, both ends must lie in it; a trace that merely crosses it is left out.
            if (frame && !(frame->contains(t->seg.p1) && frame->contains(t->seg.p2)))
                continue;
            TRIM_TRACE tr;
            tr.original = DBP{r, i};
            tr.seg = t->seg;
            tr.slot = r->slot;
            tr.half_width = a->x / 2;
            tr.sublayer = sublayer;
            tr.net = t->net;
            tr.table = uint8_t(table);
            // The trace's own index in this list. Pieces copy it in trim_traces, so they can be
            // led back to the trace they came from.
            tr.source = int32_t(out.size());
            out.push_back(tr);
        }
    });
    return out;
}

// Lists the slots that have at least one visible pad on the layer, without repeats, ordered by D
// code number rather than by slot index.
std::vector<int32_t> pad_slots_of_layer(int layer) {
    std::vector<int32_t> slots;
    for_each_layer_group(layer, KIND_PAD, [&](REGION* r, int, int32_t) {
        if (r->first_item() && std::find(slots.begin(), slots.end(), r->slot) == slots.end())
            slots.push_back(r->slot);
    });
    std::sort(slots.begin(), slots.end(), [](int32_t a, int32_t b) {
        return g_dcode_table.entries[a].number < g_dcode_table.entries[b].number;
    });
    return slots;
}

// Cuts the living traces with the pads the engine holds and returns how many changed, counting
// those that vanish completely. Calling it again with another engine cuts the remaining pieces
// further.
int trim_traces(std::vector<TRIM_TRACE>& traces, const TRACE_TRIM_ENGINE& engine,
                const std::function<TRIM_WINDOW(const TRIM_TRACE&)>& window_of) {
    int touched = 0;
    // The count is fixed beforehand because pieces are appended during the loop; they already lie
    // outside these windows and aren't visited in this pass.
    const size_t n = traces.size();
    for (size_t k = 0; k < n; ++k) {
        if (!traces[k].alive)
            continue;
        const TRIM_WINDOW w = window_of(traces[k]);
        std::vector<END_PTS> pieces;
        if (!engine.trim_current_trace(traces[k].seg, w,
                                       [&](const END_PTS& p) { pieces.push_back(p); }))
            continue;
        // A window that only grazes an end leaves the trace whole: nothing to change.
        if (pieces.size() == 1 && pieces[0].p1 == traces[k].seg.p1 &&
            pieces[0].p2 == traces[k].seg.p2)
            continue;
        ++touched;
        traces[k].alive = false;
        traces[k].touched = true;
        for (const END_PTS& p : pieces) {
            // Copied by value, since push_back may move the vector's storage. The copy inherits
            // the dead and touched marks just set, so they are reset below.
            TRIM_TRACE piece = traces[k];
            // The empty original marks the piece as a trace not yet in the database;
            // apply_trace_changes adds such records instead of looking them up.
            piece.original = DBP{};
            piece.seg = p;
            piece.alive = true;
            piece.moved = false;
            piece.touched = false;
            traces.push_back(piece);
        }
    }
    return touched;
}

// Applies deletions, moves, new segments and added traces in one go. The keys of updated_in must
// be trace items, because the walk casts them to that type. With nothing to do it returns before
// any redraw or change mark.
void apply_trace_changes(const LAYER_CHOOSER_BASE& layers, const std::vector<DBP>& found,
                         FOUND_ACTION action, const std::map<ITEM_LINK*, END_PTS>& updated_in,
                         int destination, int layer, const std::vector<TRIM_TRACE>* traces) {
    DBP_COLLECTION collection, dead;
    collection.items = found;
    std::map<ITEM_LINK*, END_PTS> updated = updated_in;
    std::vector<const TRIM_TRACE*> added;
    if (traces)
        for (const TRIM_TRACE& t : *traces) {
            // A piece that was cut again is dead and has no item, so it is neither added nor
            // deleted. For an original that was moved, its segment here replaces one given in
            // updated_in.
            if (!t.original.item) {
                if (t.alive)
                    added.push_back(&t);
            } else if (!t.alive) {
                dead.items.push_back(t.original);
            } else if (t.moved) {
                updated[t.original.item] = t.seg;
            }
        }
    if (collection.items.empty() && updated.empty() && dead.items.empty() && added.empty())
        return;
    collection.sort();
    dead.sort();
    int table = 0;
    // Decides the fate of the item under the walk cursor. Deletion is tested first, so a dead
    // trace is removed even if it is also in the found list or has a new segment.
    const auto visit = [&]() -> ACT_V {
        if (dead.contains(g_walk_cursor))
            return ACT_DELETE;
        if (collection.contains(g_walk_cursor)) {
            if (action == FOUND_ACTION::remove)
                return ACT_DELETE;
            // Recorded before the layer changes, so that undo gets the old state; the segment
            // update below keeps the same order.
            undo_record_current_item(1);
            if (destination != 0)
                g_element_value.layer = destination;
            // Targets are numbered table index plus 2. With a destination layer the item keeps its
            // own table; with 0 it goes to target 3, the second table, from either one.
            g_target_table = uint8_t(destination != 0 ? table + 2 : 3);
            return ACT_MOVE;
        }
        const auto it = updated.find(g_walk_cursor.item);
        if (it == updated.end())
            return ACT_KEEP;
        undo_record_current_item(1);
        static_cast<TRACE_ITEM*>(g_walk_cursor.item)->seg = it->second;
        g_target_table = uint8_t(table + 2);
        return ACT_MOVE;
    };
    const auto groups = [] {
        return g_current_block && g_current_block->is_leaf() &&
                       (g_current_block->kind == KIND_PAD || g_current_block->kind == KIND_TRACE ||
                        g_current_block->kind == KIND_ARC)
                   ? ACT_KEEP
                   : ACT_SKIP;
    };
    LAYER_CHOOSER_BASE set = layers;
    if (!collection.items.empty() || !updated.empty() || !dead.items.empty())
        for (table = 0; table < 2; ++table) {
            g_target_table = uint8_t(table + 2);
            OPERATION_SCOPE scope;
            process_table(ELEMENT_TABLES[table], set, groups, visit);
        }
    reset_engine_cursors();
    const uint8_t saved = g_target_table;
    // New traces are stored after the walk has finished, so it can't meet them. The records are
    // pointed to within the caller's list, which must stay unchanged until here.
    for (const TRIM_TRACE* t : added) {
        ELEMENT_VALUE v;
        v.kind = KIND_TRACE;
        v.slot = t->slot;
        v.layer = layer;
        v.sublayer = t->sublayer;
        v.seg = t->seg;
        v.attribute = t->net;
        v.table = t->table + 2;
        g_target_table = uint8_t(v.table);
        // The net is also written to the stored item itself, provided storing succeeded and left
        // the cursor on an item.
        if (store_value(v, true) && g_walk_cursor.item)
            static_cast<TRACE_ITEM*>(g_walk_cursor.item)->net = t->net;
    }
    g_target_table = saved;
    commit_pending_redraw(false, true, false);
    g_db_services.mark_data_changed();
}
