/*
 * Finds and edits pads, traces and arcs that duplicate, cover, nearly meet or fail to touch each
 * other, one layer at a time. TracePadOverlap checks its arguments, stores them in the shared
 * g_overlap and calls run_trace_pad_overlap, which reads g_overlap and picks a helper by operation
 * code. The helpers only collect results in memory: lists of elements, new end points, or edited
 * TRIM_TRACE records. The run then hands each layer's result to apply_trace_changes inside one
 * undo scope. A user abort is thrown by poll_abort and caught in the run, so it arrives before
 * that layer's result is applied.
 */
#include "analyses/overlap/trace_pad_overlap.h"

#include "analyses/analysis_arguments.h"
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/duplicate_search.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/tool_layers.h"
#include "editing/unused_pads.h"
#include "fabrication/trace_trim_engine.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/intersection.h"
#include "geometry/lARC.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

OVERLAP_SETTINGS g_overlap;

namespace {

// Bits named in neither set nor clear keep the value they had before the radio was chosen.
struct RADIO_ROW {
    uint8_t code;
    uint8_t set;   // variant bits set
    uint8_t clear; // variant bits cleared
};
// The position in the table is the radio index, so the order must match the switch in
// overlap_radio_of_code. For example radio 3 with flags 0x02 gives code 3 and flags 0x06.
constexpr RADIO_ROW k_radio_rows[k_overlap_radio_count] = {
    {0, 0, 0},
    {6, 0, 0},
    {3, 0, OVERLAP_OUTSIDE},
    {3, OVERLAP_OUTSIDE, 0},
    {1, 0, 0},
    {2, 0, OVERLAP_OUTSIDE},
    {2, OVERLAP_OUTSIDE, 0},
    {4, 0, OVERLAP_FROM_INSIDE},
    {4, OVERLAP_FROM_INSIDE, 0},
    {5, 0, 0},
    {7, 0, 0},
};

// An element counts only when both its end points lie in the frame, so a trace that crosses the
// border is left out. With no frame set, everything counts as inside.
bool inside_frame(const DBP& d) {
    if (!g_selection_frame)
        return true;
    const lRECT frame(*g_selection_frame);
    const END_PTS e = d.segment();
    return frame.contains(e.p1) && frame.contains(e.p2);
}

// The visible leaf groups of one kind on a layer, both tables.
template <class F> void for_each_group(int layer, int kind, F&& f) {
    for_each_layer_group(layer, kind, [&](REGION* r, int, int32_t) { f(r); });
}

// Code 0: the duplicates of the layer (pads, traces and arcs; one of each equal set stays).
std::vector<DBP> find_duplicates(int layer, bool in_frame) {
    std::vector<DBP> found;
    // The walk passes no element to the callback; the current one is read from g_walk_cursor and
    // copied, since the cursor moves on with the next element.
    find_duplicate_elements(
        [&]() -> ACT_V {
            if (!in_frame || inside_frame(g_walk_cursor))
                found.push_back(g_walk_cursor);
            return ACT_KEEP;
        },
        EDIT_WALK_DISPLAYED,
        [layer](const REGION& region) { return region_layer(&region) == layer; });
    return found;
}

// One trace of the group. The end b grows as other traces are merged in, while a stays fixed,
// which keeps the sort order by a valid during the pass. A consumed record has been absorbed by
// another one; a changed record has a new b.
struct CHAIN_RECORD {
    lPOINT a, b; // a the smaller end (x, then y)
    DBP element;
    bool consumed = false;
    bool changed = false;
};

// The y comparison decides for equal x, so vertical traces also get a definite smaller end: (5,1)
// comes before (5,4).
bool point_less(const lPOINT& p, const lPOINT& q) {
    return p.x != q.x ? p.x < q.x : p.y < q.y;
}

// Code 7, one pass over a group of traces: merges collinear traces that continue each other.
// Fills the deletions and updates; the number of changes.
int merge_chains(REGION* region, bool in_frame, std::vector<DBP>& removed,
                 std::map<ITEM_LINK*, END_PTS>& updated) {
    std::vector<CHAIN_RECORD> records;
    for (ITEM_LINK* i = region->first_item(); i; i = i->next) {
        const DBP d{region, i};
        if (in_frame && !inside_frame(d))
            continue;
        const END_PTS e = static_cast<TRACE_ITEM*>(i)->seg;
        CHAIN_RECORD r;
        // Every trace is turned to run from its smaller to its larger end, whatever way it was
        // drawn. A continuation can then be found by looking for one whose a equals this b.
        r.a = point_less(e.p2, e.p1) ? e.p2 : e.p1;
        r.b = point_less(e.p2, e.p1) ? e.p1 : e.p2;
        r.element = d;
        records.push_back(r);
    }
    std::stable_sort(
        records.begin(), records.end(),
        [](const CHAIN_RECORD& p, const CHAIN_RECORD& q) { return point_less(p.a, q.a); });
    int changes = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        CHAIN_RECORD& r = records[k];
        if (r.consumed)
            continue;
        // After each merge the search starts again from the new b, so a whole chain folds into its
        // first trace. (0,0)-(10,0), (10,0)-(25,0) and (25,0)-(30,0) become (0,0)-(30,0): two
        // deletions and one update, three changes.
        for (bool merged = true; merged;) {
            merged = false;
            const int64_t dx = int64_t(r.b.x) - r.a.x, dy = int64_t(r.b.y) - r.a.y;
            auto it = std::lower_bound(
                records.begin(), records.end(), r.b,
                [](const CHAIN_RECORD& p, const lPOINT& q) { return point_less(p.a, q); });
            for (; it != records.end() && it->a == r.b; ++it) {
                // A trace of zero length has a equal to b and would find itself here.
                if (it->consumed || &*it == &r)
                    continue;
                const int64_t ex = int64_t(it->b.x) - it->a.x, ey = int64_t(it->b.y) - it->a.y;
                // A zero cross product means the two are parallel, and the dot product must not
                // point backwards. A trace of zero length gives zero for both and is absorbed.
                if (dx * ey - dy * ex != 0 || dx * ex + dy * ey < 0)
                    continue;
                r.b = it->b;
                r.changed = true;
                it->consumed = true;
                removed.push_back(it->element);
                ++changes;
                merged = true;
                break;
            }
        }
    }
    // A record can be both changed and consumed: a zero-length trace at its start, sorted after
    // it, may take it over once it has grown. It is then only deleted, and the trace that absorbed
    // it carries the full length.
    for (const CHAIN_RECORD& r : records)
        if (r.changed && !r.consumed) {
            updated[r.element.item] = END_PTS(r.a, r.b);
            ++changes;
        }
    return changes;
}


// The frame of the run, or null.
const lRECT* run_frame(bool in_frame, lRECT& storage) {
    // The result points into the caller's storage, which must outlive each use of it. Null means
    // the run is not limited, both when the option is off and when no frame is set.
    if (!in_frame || !g_selection_frame)
        return nullptr;
    storage = lRECT(*g_selection_frame);
    return &storage;
}

int dcode_number(int32_t slot) {
    return g_dcode_table.entries[slot].number;
}

// The exception leaves all helper loops at once and ends the run, not just the current D code.
void poll_abort() {
    if (poll_user_abort())
        throw USER_CANCEL_EXCEPTION();
}

// The radius of the hole a pad D code stands for: half its first size, rounded up (round,
// square, diamond and octagon pads, thermals); 0 for other shapes.
int32_t hole_radius(int32_t slot) {
    const APERTURE* a = aperture_of_slot(slot);
    if (!a)
        return 0;
    switch (a->shape) {
    case k_shape_circle:
    case k_shape_square:
    case k_shape_diamond:
    case k_shape_octagon:
    case k_shape_thermal:
        // A size of 25 gives 13 and a size of 24 gives 12.
        return (a->x + 1) / 2;
    default:
        return 0;
    }
}

// Sets the engine up with the pads of one D code for an operation; false skips the D code.
bool prepare_pads(TRACE_TRIM_ENGINE& engine, int code, int32_t slot, int layer,
                  const lRECT* frame) {
    const APERTURE* a = aperture_of_slot(slot);
    if (!a)
        return false;
    // Only code 1 treats the pad as a round hole; the other codes use its real shape. A pad the
    // engine cannot classify is skipped before any progress is shown.
    if (code == 1 ? !engine.classify_round(hole_radius(slot))
                  : !engine.classify_shape(a->shape, slot))
        return false;
    show_progress("Working on D Code %d, layer %d", dcode_number(slot), layer);
    poll_abort();
    // When this returns true the caller must call engine.end() after its work with the D code;
    // after false it goes straight to the next one.
    return engine.begin(layer, slot, frame);
}

// Codes 1 and 2: the traces cut back out of the windows of the pads (code 1: the pad taken as a
// hole, grown by the trace's half width; code 2: the pad shrunk by the trace's half width, or
// grown by it outside); the margin grows every window. The number of traces cut.
int retract_traces(int layer, int code, bool outside, int32_t margin, const lRECT* frame,
                   std::vector<TRIM_TRACE>& traces) {
    // The same trace list passes through every pad D code, so each one cuts what the earlier ones
    // left.
    TRACE_TRIM_ENGINE engine;
    for (const int32_t slot : pad_slots_of_layer(layer)) {
        if (!prepare_pads(engine, code, slot, layer, frame))
            continue;
        trim_traces(traces, engine, [&](const TRIM_TRACE& t) {
            const int32_t w = t.half_width;
            // With a half width of 5 and a margin of 2, the window grows by 7 for holes and
            // outside cuts, and by 2 - 5 = -3, a shrink of 3, for inside cuts.
            return engine.window(code == 1 || outside ? w + margin : margin - w);
        });
        engine.end();
    }
    // Counting after the last D code makes a trace cut by pads of several D codes count once.
    // Records without an original item do not count.
    return int(std::count_if(traces.begin(), traces.end(), [](const TRIM_TRACE& t) {
        return t.original.item && t.touched;
    }));
}

// Code 3: the traces that lie wholly in one pad's window (the pad shrunk by the trace's half
// width, or grown by it for obstructed traces; grown by the margin).
std::vector<DBP> covered_traces(int layer, bool outside, int32_t margin, const lRECT* frame) {
    std::vector<TRIM_TRACE> traces = collect_trim_traces(layer, frame);
    std::vector<DBP> found;
    TRACE_TRIM_ENGINE engine;
    for (const int32_t slot : pad_slots_of_layer(layer)) {
        if (!prepare_pads(engine, 3, slot, layer, frame))
            continue;
        for (TRIM_TRACE& t : traces) {
            // A trace already found for an earlier D code is not tested again, so it appears in
            // the list once.
            if (!t.alive)
                continue;
            const int32_t w = t.half_width;
            if (engine.covering_pad(t.seg, engine.window(outside ? w + margin : margin - w))) {
                t.alive = false;
                found.push_back(t.original);
            }
        }
        engine.end();
    }
    return found;
}

// Code 4: trace ends on a pad's border (or, from inside, within it) are brought to the pad's
// centre: moved there when the centre lies on the trace's line, else joined to it by a new
// trace. A trace with both ends inside one pad is deleted. The number of traces changed, deleted
// or added.
int extend_traces(int layer, bool from_inside, const lRECT* frame,
                  std::vector<TRIM_TRACE>& traces) {
    int found = 0;
    TRACE_TRIM_ENGINE engine;
    for (const int32_t slot : pad_slots_of_layer(layer)) {
        if (!prepare_pads(engine, 4, slot, layer, frame))
            continue;
        // Two windows sort the ends: touch is the bare pad, and inner, made below for each trace,
        // is the pad shrunk by the trace's half width. An end within touch but not within inner
        // lies on the border.
        const TRIM_WINDOW touch = engine.window(0);
        const int32_t reach = std::max(touch.core_x, touch.core_y) + touch.radius;
        // New traces wait in their own list, because adding to traces inside the loop could
        // reallocate it and leave t dangling.
        std::vector<TRIM_TRACE> joins;
        for (TRIM_TRACE& t : traces) {
            // Traces added for an earlier D code have no original item and are not extended again.
            if (!t.alive || !t.original.item)
                continue;
            const TRIM_WINDOW inner = engine.window(-t.half_width);
            bool moved = false, removed = false;
            for (int e = 0; e < 2 && !removed; ++e) {
                lPOINT& end = e == 0 ? t.seg.p1 : t.seg.p2;
                // This is read afresh for each end, so the second pass sees the first end where it
                // may just have been moved.
                const lPOINT other = e == 0 ? t.seg.p2 : t.seg.p1;
                const TRIM_PAD* use = nullptr;
                engine.for_pads_near(end, reach, [&](const TRIM_PAD& pad) {
                    if (!TRACE_TRIM_ENGINE::inside(touch, pad.at, end))
                        return true;
                    const bool in_this = TRACE_TRIM_ENGINE::inside(inner, pad.at, end);
                    const bool in_other = TRACE_TRIM_ENGINE::inside(inner, pad.at, other);
                    // The trace is hidden in this pad at both ends; deletion outranks any move.
                    if (in_this && in_other) {
                        removed = true;
                        return false;
                    }
                    // An end deep inside the pad is used only when extending from inside. An end
                    // on the border is used unless the other end is already deep inside the same
                    // pad. Otherwise the search goes on to the next pad.
                    if (in_this ? from_inside : !in_other) {
                        use = &pad;
                        return false;
                    }
                    return true;
                });
                if (removed || !use || end == use->at)
                    continue;
                const lPOINT c = use->at;
                // The cross product is zero when the centre lies on the trace's line. With centre
                // (0,0) and end (5,0), another end at (20,0) gives 0 and the end moves to the
                // centre. Another end at (20,8) gives 5 * 8 = 40, so a trace from (0,0) to (5,0)
                // is added.
                const int64_t cross = (int64_t(end.x) - c.x) * (int64_t(other.y) - end.y) -
                                      (int64_t(end.y) - c.y) * (int64_t(other.x) - end.x);
                if (cross == 0) {
                    end = c;
                    moved = true;
                } else {
                    // The copy takes over the trace's D code and width. Clearing the original
                    // marks it as a new trace, not a change to an existing one.
                    TRIM_TRACE join = t;
                    join.original = DBP{};
                    join.seg = END_PTS(c, end);
                    join.moved = false;
                    joins.push_back(join);
                    ++found;
                }
            }
            if (removed) {
                t.alive = false;
                ++found;
            } else if (moved) {
                t.moved = true;
                ++found;
            }
        }
        traces.insert(traces.end(), joins.begin(), joins.end());
        engine.end();
    }
    return found;
}

// Tells on which side of the line from a to b the point c lies, 0 when it is on the line. For
// (0,0), (10,0) and (5,3) the value is 30, so the result is 1.
int orientation(lPOINT a, lPOINT b, lPOINT c) {
    const int64_t v = (int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) -
                      (int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Each segment must have the other's ends strictly on opposite sides. (0,0)-(10,0) crosses
// (5,-3)-(5,4), but only touches (5,0)-(5,4), which gives a zero and does not count.
bool properly_cross(const END_PTS& a, const END_PTS& b) {
    return orientation(a.p1, a.p2, b.p1) * orientation(a.p1, a.p2, b.p2) < 0 &&
           orientation(b.p1, b.p2, a.p1) * orientation(b.p1, b.p2, a.p2) < 0;
}

// The dot product of the vectors a to b and c to d: positive when they point broadly the same way,
// zero at a right angle.
int64_t dot(lPOINT a, lPOINT b, lPOINT c, lPOINT d) {
    return (int64_t(b.x) - a.x) * (int64_t(d.x) - c.x) + (int64_t(b.y) - a.y) * (int64_t(d.y) - c.y);
}

// One end of a trace as seen from that end. The trace field indexes the traces vector, and end is
// 0 for p1 and 1 for p2.
struct END_RECORD {
    lPOINT at, other;
    size_t trace;
    int end;
};

// Code 5: trace ends of one D code that face each other within the D code's size plus the
// margin are joined: on one line the one end moves onto the other, else both move to where the
// lines meet beyond them. Traces that cross each other are taken as joined already. The number
// of traces changed.
int extend_at_endpoints(int32_t margin, std::vector<TRIM_TRACE>& traces) {
    std::vector<int32_t> slots;
    for (const TRIM_TRACE& t : traces)
        if (std::find(slots.begin(), slots.end(), t.slot) == slots.end())
            slots.push_back(t.slot);
    // Disjoint sets over the traces: each starts as its own root, and joined or crossing traces
    // come to share one. Pairs with a common root are skipped, which also rules out the two ends
    // of a single trace.
    std::vector<size_t> group(traces.size());
    for (size_t k = 0; k < group.size(); ++k)
        group[k] = k;
    const std::function<size_t(size_t)> root = [&](size_t k) {
        // Each step also points k at its grandparent, which keeps the paths short.
        while (group[k] != k)
            k = group[k] = group[group[k]];
        return k;
    };
    // New ends by trace and end.
    std::map<std::pair<size_t, int>, lPOINT> moves;
    // New ends are only noted here and written after all pairs are done. The sorted records and
    // the traces therefore keep their first positions throughout the search.
    const auto move = [&](size_t k, int e, lPOINT to) {
        const auto key = std::make_pair(k, e);
        const auto it = moves.find(key);
        if (it == moves.end()) {
            moves[key] = to;
            return;
        }
        // A later move is kept only when it lengthens the trace further.
        const auto other = moves.find(std::make_pair(k, 1 - e));
        const lPOINT far = other != moves.end() ? other->second
                                                : (e == 0 ? traces[k].seg.p2 : traces[k].seg.p1);
        // With the far end at (0,0) and a noted end at (10,0), a later (12,0) gives 20 and
        // replaces it, while (8,0) gives -20 and is dropped.
        if (dot(far, it->second, it->second, to) > 0)
            it->second = to;
    };
    for (const int32_t slot : slots) {
        const APERTURE* a = aperture_of_slot(slot);
        if (!a)
            continue;
        const int64_t window = int64_t(a->x) + margin;
        // A negative margin larger than the D code's size leaves no distance to search.
        if (window < 0)
            continue;
        std::vector<END_RECORD> records;
        for (size_t k = 0; k < traces.size(); ++k)
            if (traces[k].slot == slot && traces[k].alive) {
                records.push_back({traces[k].seg.p1, traces[k].seg.p2, k, 0});
                records.push_back({traces[k].seg.p2, traces[k].seg.p1, k, 1});
            }
        std::sort(records.begin(), records.end(), [](const END_RECORD& p, const END_RECORD& q) {
            return point_less(p.at, q.at);
        });
        const auto pairs = [&](const std::function<void(const END_RECORD&, const END_RECORD&)>& f) {
            for (size_t i = 0; i < records.size(); ++i) {
                for (size_t j = i + 1; j < records.size(); ++j) {
                    const END_RECORD &ra = records[i], &rb = records[j];
                    // The records are sorted by x, so no later one can be nearer in x and the
                    // inner loop can stop.
                    if (int64_t(rb.at.x) > int64_t(ra.at.x) + window)
                        break;
                    if (root(ra.trace) == root(rb.trace))
                        continue;
                    // The distance is rounded before the test: an offset of (4,4) is about 5.66,
                    // counts as 6 and fails a window of 5.
                    if (std::llround(std::hypot(double(rb.at.x) - ra.at.x,
                                                double(rb.at.y) - ra.at.y)) > window)
                        continue;
                    f(ra, rb);
                }
            }
        };
        // All crossings are grouped before anything is joined; otherwise a crossing pair could be
        // joined before it was recognised.
        pairs([&](const END_RECORD& ra, const END_RECORD& rb) {
            // Roots are linked, not the traces themselves, so that both groups merge as a whole.
            if (properly_cross(END_PTS(ra.at, ra.other), END_PTS(rb.at, rb.other)))
                group[root(ra.trace)] = root(rb.trace);
        });
        show_progress("Processing traces (%d)", int(records.size()));
        poll_abort();
        pairs([&](const END_RECORD& ra, const END_RECORD& rb) {
            // Both vectors lead away from the near ends. A positive product means the traces run
            // off the same way and do not face each other.
            if (dot(ra.at, ra.other, rb.at, rb.other) > 0)
                return;
            const int64_t cross =
                (int64_t(ra.other.x) - ra.at.x) * (int64_t(rb.other.y) - rb.at.y) -
                (int64_t(ra.other.y) - ra.at.y) * (int64_t(rb.other.x) - rb.at.x);
            if (cross == 0) {
                if (ra.at == rb.at)
                    return;
                const uint32_t towards = pseudo_angle(ra.at.x - rb.at.x, ra.at.y - rb.at.y);
                const uint32_t along = pseudo_angle(ra.other.x - ra.at.x, ra.other.y - ra.at.y);
                // Parallel traces may still lie side by side, so the step from rb's end to ra's
                // end must follow ra's direction. Taking the difference as a signed 32-bit number
                // makes it wrap: 1 and 0xFFFFFFFF are 2 apart.
                const int64_t diff = std::llabs(int64_t(int32_t(towards - along)));
                if (diff > 35791394)
                    return;
                move(rb.trace, rb.end, ra.at);
            } else {
                const lPOINT x = segment_lines_intersection(END_PTS(ra.at, ra.other),
                                                            END_PTS(rb.at, rb.other));
                // The meeting point must not lie back along either trace, so ends are only
                // lengthened. With ra from (0,0) to (-10,0) and rb from (3,3) to (3,10), the lines
                // meet at (3,0). The products are 30 and 21, and both ends move there.
                if (x.is_invalid() || dot(ra.at, x, ra.other, ra.at) < 0 ||
                    dot(rb.at, x, rb.other, rb.at) < 0)
                    return;
                move(ra.trace, ra.end, x);
                move(rb.trace, rb.end, x);
            }
            group[root(ra.trace)] = root(rb.trace);
        });
    }
    int found = 0;
    for (const auto& [key, to] : moves) {
        TRIM_TRACE& t = traces[key.first];
        lPOINT& end = key.second == 0 ? t.seg.p1 : t.seg.p2;
        if (end == to)
            continue;
        end = to;
        // A trace with both ends moved counts once.
        if (!t.moved)
            ++found;
        t.moved = true;
    }
    return found;
}

// Code 6: traces and arcs with no end touching another element (a pad, or an end of a trace or
// arc), then those with one free end. Nothing when no end touches anything.
std::vector<DBP> dangling_traces(int layer, bool in_frame) {
    struct END6 {
        lPOINT at;
        DBP element;
        int end;
        int32_t half;
    };
    // Something an end may touch. The negative half tells the touch test below to use the pad
    // window in place of a distance between ends.
    struct REC6 {
        lPOINT at;
        DBP element;
        int32_t half; // -1 for a pad
    };
    std::vector<END6> ends;
    std::vector<DBP> candidates;
    std::vector<int32_t> slots;
    int32_t widest = 0;
    const auto note_slot = [&](int32_t slot) {
        if (std::find(slots.begin(), slots.end(), slot) == slots.end())
            slots.push_back(slot);
    };
    for (int kind : {KIND_TRACE, KIND_ARC})
        for_each_group(layer, kind, [&](REGION* r) {
            const APERTURE* a = aperture_of_slot(r->slot);
            const int32_t half = a ? std::max(0, a->x / 2) : 0;
            widest = std::max(widest, half);
            note_slot(r->slot);
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const DBP d{r, i};
                lPOINT p1, p2;
                if (kind == KIND_TRACE) {
                    p1 = static_cast<TRACE_ITEM*>(i)->seg.p1;
                    p2 = static_cast<TRACE_ITEM*>(i)->seg.p2;
                } else {
                    const lARC& arc = static_cast<ARC_ITEM*>(i)->arc;
                    // A full circle has no free ends, so it is neither a candidate nor something
                    // to touch.
                    if ((arc.quadrants & ARC_FULL_CIRCLE) == ARC_FULL_CIRCLE)
                        continue;
                    p1 = arc.start_abs();
                    p2 = arc.end_abs();
                }
                ends.push_back({p1, d, 0, half});
                ends.push_back({p2, d, 1, half});
                // The frame limits only what can be reported. The ends above are taken from the
                // whole layer, because a trace in the frame may touch one outside it.
                if (!in_frame || inside_frame(d))
                    candidates.push_back(d);
            }
        });
    // D codes used only by pads must be visited too, or ends on those pads would seem free.
    for_each_group(layer, KIND_PAD, [&](REGION* r) { note_slot(r->slot); });
    std::sort(slots.begin(), slots.end(),
              [](int32_t a, int32_t b) { return dcode_number(a) < dcode_number(b); });
    std::vector<std::pair<DBP, int>> listed;
    TRACE_TRIM_ENGINE engine;
    for (const int32_t slot : slots) {
        show_progress("Working on D Code %d, layer %d", dcode_number(slot), layer);
        poll_abort();
        std::vector<REC6> records;
        for (const END6& e : ends)
            if (e.element.region->slot == slot)
                records.push_back({e.at, e.element, e.half});
        for_each_group(layer, KIND_PAD, [&](REGION* r) {
            if (r->slot == slot)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    records.push_back({static_cast<PAD_ITEM*>(i)->pos, DBP{r, i}, -1});
        });
        const APERTURE* a = aperture_of_slot(slot);
        const bool pads_known = a && engine.classify_shape(a->shape, slot, true);
        std::sort(records.begin(), records.end(),
                  [](const REC6& p, const REC6& q) { return p.at.x < q.at.x; });
        const TRIM_WINDOW bare = pads_known ? engine.window(0) : TRIM_WINDOW{};
        // Wide enough for either touch test: a pad window grows by at most widest, and two ends
        // touch at no more than twice widest. The binary search in x then skips nothing that could
        // touch.
        const int64_t reach = int64_t(std::max(bare.core_x, bare.core_y)) + bare.radius + 2 * widest;
        for (const END6& e : ends) {
            auto it = std::lower_bound(records.begin(), records.end(), int64_t(e.at.x) - reach,
                                       [](const REC6& r, int64_t x) { return r.at.x < x; });
            for (; it != records.end() && it->at.x <= int64_t(e.at.x) + reach; ++it) {
                // The other end of the same element must not count as a touch.
                if (it->element == e.element)
                    continue;
                const bool touches =
                    it->half < 0
                        ? pads_known &&
                              TRACE_TRIM_ENGINE::inside(engine.window(e.half), it->at, e.at)
                        : std::hypot(double(it->at.x) - e.at.x, double(it->at.y) - e.at.y) <=
                              double(e.half) + it->half;
                if (touches) {
                    listed.push_back({e.element, e.end});
                    // One touch per D code is enough, but the same end can be listed again for
                    // another D code.
                    break;
                }
            }
        }
    }
    if (listed.empty())
        return {};
    show_progress("Searching");
    const auto less = [](const std::pair<DBP, int>& p, const std::pair<DBP, int>& q) {
        // std::less gives unrelated pointers a consistent order, which the built-in comparison
        // does not promise.
        if (p.first.item != q.first.item)
            return std::less<const void*>()(p.first.item, q.first.item);
        return p.second < q.second;
    };
    std::sort(listed.begin(), listed.end(), less);
    // An end touching elements of two D codes was listed twice. Left in, the repeat would count as
    // two ends and hide a trace whose other end is free.
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    std::map<ITEM_LINK*, int> ends_touching;
    for (const auto& [element, end] : listed)
        ++ends_touching[element.item];
    std::vector<DBP> found;
    for (const DBP& d : candidates) // no end touches anything
        if (!ends_touching.count(d.item))
            found.push_back(d);
    for (const DBP& d : candidates) // one free end
        if (ends_touching.count(d.item) && ends_touching[d.item] == 1)
            found.push_back(d);
    return found;
}

} // namespace

int overlap_code_of_radio(int radio, uint8_t* flags) {
    if (radio < 0 || radio >= k_overlap_radio_count)
        return -1;
    const RADIO_ROW& row = k_radio_rows[radio];
    *flags = uint8_t((*flags | row.set) & ~row.clear);
    return row.code;
}

// The reverse of k_radio_rows, to be changed together with it. Code 6 has no case of its own and
// takes the default, radio 1, as does any unknown code.
int overlap_radio_of_code(int code, uint8_t flags) {
    switch (code) {
    case 0:
        return 0;
    case 1:
        return 4;
    case 2:
        return flags & OVERLAP_OUTSIDE ? 6 : 5;
    case 3:
        return flags & OVERLAP_OUTSIDE ? 3 : 2;
    case 4:
        return flags & OVERLAP_FROM_INSIDE ? 8 : 7;
    case 5:
        return 9;
    case 7:
        return 10;
    default:
        return 1;
    }
}

int run_trace_pad_overlap(const LAYER_CHOOSER_BASE& layers, int destination) {
    const OVERLAP_SETTINGS& s = g_overlap;
    if (s.code > 7) {
        report_error(136, std::to_string(s.code).c_str());
        return -1;
    }
    report_error(0); // an error left by an earlier command would stop the element walks
    // Codes 0, 3 and 6 transfer what they find; the others change the layer itself.
    const bool transfer = s.code == 0 || s.code == 3 || s.code == 6;
    const int output = transfer ? destination : 0;
    const bool in_frame = (s.flags & OVERLAP_IN_FRAME) != 0;
    const bool outside = (s.flags & OVERLAP_OUTSIDE) != 0;
    lRECT frame_storage;
    const lRECT* frame = run_frame(in_frame, frame_storage);
    // With no destination layer, found elements end up selected on their own layer, so clearing
    // the destination means dropping the old selection.
    if (output == 0 && (s.flags & OVERLAP_CLEAR_DESTINATION))
        deselect_all();
    const BUSY_GUARD busy(1);
    UndoStepScope undo;
    // This comes after the undo scope opens, so clearing the layer belongs to the same undo step
    // as the transfers.
    if (output != 0 && (s.flags & OVERLAP_CLEAR_DESTINATION))
        clear_destination_layer(output);
    int found = 0;
    try {
        for (int l = 0; layers.next(l);) {
            // The destination is not searched itself, since its elements would be transferred to
            // where they already are.
            if (transfer && l == output)
                continue;
            const LAYER_CHOOSER_BASE one = LAYER_CHOOSER_BASE::range_of(l, l);
            switch (s.code) {
            case 0:
            case 3:
            case 6: {
                const std::vector<DBP> elements =
                    s.code == 0   ? find_duplicates(l, in_frame)
                    : s.code == 3 ? covered_traces(l, outside, s.margin, frame)
                                  : dangling_traces(l, in_frame);
                found += int(elements.size());
                apply_trace_changes(one, elements, FOUND_ACTION::transfer, {}, output);
                break;
            }
            case 1:
            case 2:
            case 4:
            case 5: {
                std::vector<TRIM_TRACE> traces = collect_trim_traces(l, frame);
                const int n = s.code == 4 ? extend_traces(l, (s.flags & OVERLAP_FROM_INSIDE) != 0,
                                                          frame, traces)
                              : s.code == 5
                                  ? extend_at_endpoints(s.margin, traces)
                                  : retract_traces(l, s.code, outside, s.margin, frame, traces);
                found += n;
                // Without a change the collected traces are dropped and the layer is not written.
                if (n > 0)
                    apply_trace_changes(one, {}, FOUND_ACTION::remove, {}, 0, l, &traces);
                break;
            }
            default:
                // Code 7: pass after pass until nothing changes.
                for (int changes = 1; changes > 0;) {
                    // Both lists are rebuilt for each pass, because the items they point to may be
                    // gone once the changes are applied. The last pass is the one that finds
                    // nothing.
                    changes = 0;
                    std::vector<DBP> removed;
                    std::map<ITEM_LINK*, END_PTS> updated;
                    for_each_group(l, KIND_TRACE, [&](REGION* r) {
                        progress_printf("Finding chains (%d)", r->item_count());
                        changes += merge_chains(r, in_frame, removed, updated);
                    });
                    apply_trace_changes(one, removed, FOUND_ACTION::remove, updated, 0);
                    found += changes;
                }
                break;
            }
        }
    } catch (const USER_CANCEL_EXCEPTION&) {
        // The layers done so far keep their changes; the one being worked on has none.
    }
    // After an abort this still reports the count of the layers completed.
    show_info("%d found", found);
    return found;
}

int TracePadOverlap(long clear_destination, long frame_only, long radio, double margin) {
    report_error(0);
    int32_t db = 0;
    if (!user_length_to_db(margin, db)) {
        report_bad_real_argument(margin);
        return -1;
    }
    // The work starts from the stored flags, so bits that neither the radio's row nor the two
    // options touch keep their earlier value.
    uint8_t flags = g_overlap.flags;
    const int code = overlap_code_of_radio(int(radio), &flags);
    if (code < 0) {
        report_error(136, std::to_string(radio).c_str());
        return -1;
    }
    flags = uint8_t(clear_destination ? flags | OVERLAP_CLEAR_DESTINATION
                                      : flags & ~OVERLAP_CLEAR_DESTINATION);
    flags = uint8_t(frame_only ? flags | OVERLAP_IN_FRAME : flags & ~OVERLAP_IN_FRAME);
    // Nothing is stored until all arguments have been checked, so a rejected call leaves the
    // previous settings as they were.
    g_overlap.code = uint8_t(code);
    g_overlap.flags = flags;
    g_overlap.margin = db;
    LAYER_CHOOSER_BASE picked;
    picked.init_from_predicate(is_layer_picked, 0);
    return run_trace_pad_overlap(picked, g_destination_layer);
}
