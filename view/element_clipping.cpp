#include "view/element_clipping.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_lengths.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "geometry/LINE_ABC.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/edge_queries.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lPOLY_EDGE.h"
#include "geometry/orientation.h"
#include "polyops/set_operations.h"
#include "view/element_insertion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

uint8_t g_clip_inside = 1;
uint8_t g_clip_polygons = 1;

namespace {

// The state of one call, read by the kind actions.
struct CLIP_STATE {
    lRECT box;          // the clip box as given
    lRECT working;      // adjusted to the element in hand
    bool inside = true; // the clipped side
    bool deleting = false;
    LAYER_CHOOSER_BASE clipped_layers;
};
CLIP_STATE g_clip;

constexpr int32_t k_none = INVALID_COORD;

// The working box for the element in hand: the clip box grown (selecting the inside) or shrunk
// (any other case) by half the aperture's extent; an inverted result holds no point.
void adjust_working_box(int kind) {
    lPOINT half(0, 0);
    if (kind == KIND_PAD || kind == KIND_TRACE || kind == KIND_ARC) {
        if (const APERTURE* a = aperture_of_slot(g_element_value.slot)) {
            const lPOINT size = a->get_size(true);
            half = lPOINT((size.x + 1) / 2, (size.y + 1) / 2);
        }
    }
    lRECT w = g_clip.box;
    if (g_clip.inside && !g_clip.deleting)
        w.inflate_xy(half.x, half.y);
    else
        w.inflate_xy(-half.x, -half.y);
    if (w.is_inverted())
        w = lRECT(k_none, k_none, k_none, k_none);
    g_clip.working = w;
}

bool on_clipped_side(const lPOINT& p) {
    return g_clip.working.contains(p) == g_clip.inside;
}

// The answer for a whole element on one side.
ACT_V classify_whole(bool clipped) {
    if (!clipped)
        return ACT_KEEP;
    g_clip.clipped_layers.set(g_element_value.layer, true);
    if (g_clip.deleting)
        return ACT_DELETE;
    // The commit records the pending tables as added; the element's old place must be on
    // record too, or taking the step back would lose it.
    undo_record_current_item(1);
    g_target_table = 3;
    return ACT_MOVE;
}

ACT_V classify_point(const lPOINT& p) {
    return classify_whole(on_clipped_side(p));
}

// Adds the pieces of the element in hand at its place: the clipped side into pending table 3
// (or dropped when deleting), the other side into table 2. The walk's cursor is restored.
struct PIECE_SINK {
    int kind;
    int32_t net;
    std::vector<std::pair<bool, END_PTS>> traces;
    std::vector<std::pair<bool, lARC>> arcs;

    void add(bool clipped, const END_PTS& s) { traces.emplace_back(clipped, s); }
    void add(bool clipped, const lARC& a) { arcs.emplace_back(clipped, a); }

    void store() {
        const CURRENT_ELEMENT_SAVER saver;
        const int32_t slot = g_element_value.slot;
        const EL_PLACE at{0, g_element_value.layer, g_element_value.sublayer};
        // False for a piece that is dropped; else its group is the cursor's.
        auto place = [&](bool clipped) {
            if (clipped && g_clip.deleting)
                return false;
            EL_PLACE p = at;
            p.table = clipped ? 3 : 2;
            p.add_region(kind, slot);
            return true;
        };
        auto keep_net = [&](bool added) {
            if (int32_t* word = added ? item_net_word(kind, g_walk_cursor.item) : nullptr)
                *word = net;
        };
        for (const auto& [clipped, s] : traces)
            if (place(clipped))
                keep_net(add_trace_item(s));
        for (const auto& [clipped, a] : arcs)
            if (place(clipped))
                keep_net(add_arc_item(a));
    }
};

ACT_V clip_pad() {
    adjust_working_box(KIND_PAD);
    return classify_point(static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos);
}

ACT_V clip_trace() {
    adjust_working_box(KIND_TRACE);
    auto* item = static_cast<TRACE_ITEM*>(g_walk_cursor.item);
    const END_PTS seg = item->seg;
    const lRECT& w = g_clip.working;
    if (w.contains(seg.p1) && w.contains(seg.p2))
        return classify_whole(g_clip.inside);
    END_PTS in;
    // No part inside, or a single point of it (touching the box): the trace lies outside.
    if (!clip_segment_to_box(in, seg, w) || in.p1 == in.p2)
        return classify_whole(!g_clip.inside);
    // The clip point nearer the trace's start comes first.
    auto d2 = [](const lPOINT& a, const lPOINT& b) {
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
        return dx * dx + dy * dy;
    };
    if (d2(in.p2, seg.p1) < d2(in.p1, seg.p1))
        in.swap_ends();
    PIECE_SINK sink{KIND_TRACE, item->net, {}, {}};
    sink.add(!g_clip.inside, END_PTS(seg.p1, in.p1));
    sink.add(g_clip.inside, in);
    sink.add(!g_clip.inside, END_PTS(in.p2, seg.p2));
    sink.store();
    g_clip.clipped_layers.set(g_element_value.layer, true);
    return ACT_DELETE;
}

// Clockwise distance of a relative point from the arc's start, a full turn being 2^32.
uint64_t clockwise_from_start(const lARC& a, const lPOINT& rel) {
    return uint32_t(pseudo_angle(a.start.x, a.start.y) - pseudo_angle(rel.x, rel.y));
}

ACT_V clip_arc() {
    adjust_working_box(KIND_ARC);
    auto* item = static_cast<ARC_ITEM*>(g_walk_cursor.item);
    const lARC arc = item->arc;
    const lRECT& w = g_clip.working;
    const lRECT box = arc.bounding_box();
    if (box.is_disjoint(w))
        return classify_point(arc.start_abs());
    if (box.is_inside(w))
        return classify_whole(g_clip.inside);
    const bool full = arc.is_full_circle();
    // The crossings of the circle with the box's four lines, as points relative to the centre
    // with their clockwise position from the start.
    std::vector<std::pair<uint64_t, lPOINT>> cuts;
    const double r = arc.radius;
    auto cross_line = [&](int32_t at, bool vertical) {
        const double d = double(at) - (vertical ? arc.centre.x : arc.centre.y);
        if (std::fabs(d) >= r)
            return;
        const double h = std::sqrt(r * r - d * d);
        for (double s : {h, -h}) {
            const lPOINT rel = vertical ? dPOINT(d, s).round() : dPOINT(s, d).round();
            const uint64_t t = clockwise_from_start(arc, rel);
            if (full || (t > 0 && t < clockwise_from_start(arc, arc.end)))
                cuts.emplace_back(t, rel);
        }
    };
    cross_line(w.xmin, true);
    cross_line(w.xmax, true);
    cross_line(w.ymin, false);
    cross_line(w.ymax, false);
    std::sort(cuts.begin(), cuts.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    cuts.erase(std::unique(cuts.begin(), cuts.end(),
                           [](const auto& a, const auto& b) { return a.second == b.second; }),
               cuts.end());
    std::vector<lPOINT> ends;
    if (full) {
        if (cuts.size() < 2)
            return classify_point(arc.start_abs());
        for (const auto& c : cuts)
            ends.push_back(c.second);
        ends.push_back(cuts.front().second); // round the circle back to the first cut
    } else {
        if (cuts.empty())
            return classify_point(arc.mid_point());
        ends.push_back(arc.start);
        for (const auto& c : cuts)
            if (c.second != arc.start && c.second != arc.end)
                ends.push_back(c.second);
        ends.push_back(arc.end);
    }
    PIECE_SINK sink{KIND_ARC, item->net, {}, {}};
    for (size_t i = 0; i + 1 < ends.size(); ++i) {
        lARC piece;
        piece.centre = arc.centre;
        piece.radius = arc.radius;
        piece.start = ends[i];
        piece.end = ends[i + 1];
        piece.update_quadrants();
        sink.add(on_clipped_side(piece.mid_point()), piece);
    }
    sink.store();
    g_clip.clipped_layers.set(g_element_value.layer, true);
    return ACT_DELETE;
}

// Polygon pieces as elements at the place of the polygon in hand, with its properties.
void store_polygon_pieces(lPOLYGROUP* chain, bool clipped, const POLY_ITEM& item) {
    if (clipped && g_clip.deleting) {
        lPOLYGROUP_CHAIN drop(chain);
        return;
    }
    for (lPOLYGROUP* g = chain; g; g = g->next)
        g->tag = item.group.tag;
    const CURRENT_ELEMENT_SAVER saver;
    const uint8_t saved = g_target_table;
    g_target_table = clipped ? 3 : 2;
    try {
        add_polygons_with_props(chain, &item.props);
    } catch (...) {
        g_target_table = saved;
        throw;
    }
    g_target_table = saved;
}

ACT_V clip_polygon() {
    adjust_working_box(KIND_POLYGON);
    auto* item = static_cast<POLY_ITEM*>(g_walk_cursor.item);
    const lPOLY* outline = item->group.outline();
    if (!outline)
        return ACT_KEEP;
    const lRECT& w = g_clip.working;
    // The vertex box leaves arc bulges out: only straight polygons take the shortcuts.
    if (!item->group.has_arcs()) {
        if (outline->box.is_inside(w))
            return classify_whole(g_clip.inside);
        if (outline->box.is_disjoint(w))
            return classify_whole(!g_clip.inside);
    }
    const lPOLYGROUP rect{lPOLY(w)};
    std::unique_ptr<lPOLYGROUP> inner(combine_groups(&item->group, &rect, SET_INTERSECTION));
    if (!inner || inner->is_empty())
        return classify_point(outline->vertex_point(0));
    std::unique_ptr<lPOLYGROUP> outer(combine_groups(&item->group, &rect, SET_DIFFERENCE));
    store_polygon_pieces(inner.release(), g_clip.inside, *item);
    if (outer)
        store_polygon_pieces(outer.release(), !g_clip.inside, *item);
    g_clip.clipped_layers.set(g_element_value.layer, true);
    return ACT_DELETE;
}

// The replacing pad: a rectangle of the box's size at its centre on every clipped layer.
void place_replacing_pad(int pad_dcode) {
    APERTURE rect;
    rect.reset(k_shape_rectangle);
    rect.x = int32_t(g_clip.box.width());
    rect.y = int32_t(g_clip.box.height());
    const int slot = find_or_make_dcode_for(rect, 5, pad_dcode >= 10 ? pad_dcode : 10, 0, 0, false);
    if (slot == k_no_dcode_slot)
        return;
    ELEMENT_VALUE pad;
    pad.kind = KIND_PAD;
    pad.slot = slot;
    pad.point = lPOINT(int32_t((int64_t(g_clip.box.xmin) + g_clip.box.xmax) / 2),
                       int32_t((int64_t(g_clip.box.ymin) + g_clip.box.ymax) / 2));
    if (add_to_layers(pad, g_clip.clipped_layers, true) > 0)
        commit_pending_to(false, true, false);
}

// The split: the segment, its box, and whether the element in hand lies near it.
struct SPLIT_STATE {
    END_PTS line;
    lRECT box;
};
SPLIT_STATE g_split;

bool split_box_overlaps_element() {
    return !g_walk_cursor.extent(false).interiors_disjoint(g_split.box);
}

ACT_V split_trace() {
    if (!split_box_overlaps_element())
        return ACT_KEEP;
    auto* item = static_cast<TRACE_ITEM*>(g_walk_cursor.item);
    const END_PTS seg = item->seg;
    const lPOINT p = seg.intersect(g_split.line);
    if (p.is_invalid() || p == seg.p1 || p == seg.p2)
        return ACT_KEEP;
    PIECE_SINK sink{KIND_TRACE, item->net, {}, {}};
    sink.add(false, END_PTS(seg.p1, p));
    sink.add(true, END_PTS(p, seg.p2));
    sink.store();
    return ACT_DELETE;
}

lARC arc_between(const lARC& arc, const lPOINT& from, const lPOINT& to) {
    lARC piece;
    piece.centre = arc.centre;
    piece.radius = arc.radius;
    piece.start = from;
    piece.end = to;
    piece.update_quadrants();
    return piece;
}

ACT_V split_arc() {
    if (!split_box_overlaps_element())
        return ACT_KEEP;
    auto* item = static_cast<ARC_ITEM*>(g_walk_cursor.item);
    const lARC arc = item->arc;
    const END_PTS q = g_split.line.intersect_circle(arc.centre.x, arc.centre.y, arc.radius);
    std::vector<std::pair<uint64_t, lPOINT>> cuts;
    const bool full = arc.is_full_circle();
    for (const lPOINT& p : {q.p1, q.p2}) {
        if (p.is_invalid() || !g_split.line.is_near_point(p, 1))
            continue;
        const lPOINT rel = p - arc.centre;
        const uint64_t t = clockwise_from_start(arc, rel);
        if (full ||
            (arc.arc_covers_point(p.x, p.y) && t > 0 && t < clockwise_from_start(arc, arc.end)))
            cuts.emplace_back(t, rel);
    }
    std::sort(cuts.begin(), cuts.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (cuts.size() == 2 && cuts[0].second == cuts[1].second)
        cuts.pop_back();
    if (cuts.empty() || (full && cuts.size() < 2))
        return ACT_KEEP;
    PIECE_SINK sink{KIND_ARC, item->net, {}, {}};
    if (full) {
        sink.add(false, arc_between(arc, cuts[0].second, cuts[1].second));
        sink.add(true, arc_between(arc, cuts[1].second, cuts[0].second));
    } else {
        std::vector<lPOINT> ends{arc.start};
        for (const auto& c : cuts)
            ends.push_back(c.second);
        ends.push_back(arc.end);
        for (size_t i = 0; i + 1 < ends.size(); ++i)
            sink.add(i % 2 == 1, arc_between(arc, ends[i], ends[i + 1]));
    }
    sink.store();
    return ACT_DELETE;
}

// The position of a boundary point of the box along its outline, counter-clockwise from the
// lower-left corner.
double perimeter_position(const lRECT& r, const lPOINT& p) {
    const double w = double(r.width()), h = double(r.height());
    if (p.y == r.ymin && p.x < r.xmax)
        return double(p.x) - r.xmin;
    if (p.x == r.xmax && p.y < r.ymax)
        return w + (double(p.y) - r.ymin);
    if (p.y == r.ymax && p.x > r.xmin)
        return w + h + (double(r.xmax) - p.x);
    return 2 * w + h + (double(r.ymax) - p.y);
}

// The part of the box on one side of the chord from a to b (both on its outline): a, the
// corners passed counter-clockwise from a to b, b.
lPOLYGROUP half_frame(const lRECT& r, const lPOINT& a, const lPOINT& b) {
    const double w = double(r.width()), h = double(r.height()), total = 2 * (w + h);
    const lPOINT corners[4] = {
        {r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
    const double at[4] = {0, w, w + h, 2 * w + h};
    const double ta = perimeter_position(r, a);
    double tb = perimeter_position(r, b);
    if (tb <= ta)
        tb += total;
    lPOLY_COLLECTOR c;
    c.start();
    c.add_point(a.x, a.y);
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 4; ++k) {
            const double t = at[k] + round * total;
            if (t > ta && t < tb)
                c.add_point(corners[k].x, corners[k].y);
        }
    c.add_point(b.x, b.y);
    lPOLY ring;
    c.make_polygon(ring);
    lPOLYGROUP g{ring};
    g.orient(true);
    return g;
}

// Near the cut: the piece's outline comes within 5 units of a point where the segment crosses
// the polygon's outline.
bool piece_near_crossings(const lPOLYGROUP& piece, const std::vector<lPOINT>& crossings) {
    const lPOLY* outline = piece.outline();
    if (!outline || !outline->coords)
        return false;
    for (const lPOINT& c : crossings)
        if (outline->distance_to_point(c.x, c.y) <= 5)
            return true;
    return false;
}

ACT_V split_polygon() {
    if (!split_box_overlaps_element())
        return ACT_KEEP;
    auto* item = static_cast<POLY_ITEM*>(g_walk_cursor.item);
    const lPOLY* outline = item->group.outline();
    if (!outline)
        return ACT_KEEP;
    const END_PTS& s = g_split.line;
    // A segment that meets none of the edges cuts nothing, even where its carrier line would.
    if (outline->strictly_contains_point(s.p1.x, s.p1.y) ||
        outline->strictly_contains_point(s.p2.x, s.p2.y) || !line_crosses_polygon(*outline, s))
        return ACT_KEEP;
    lRECT frame = ring_extent_with_arcs(*outline);
    const int32_t g = to_db_units(10);
    frame.inflate((g + 1) / 2);
    const END_PTS ab = LINE_ABC(s).clip_to_box(frame);
    if (ab.p1.is_invalid() || ab.p2.is_invalid() || ab.p1 == ab.p2)
        return ACT_KEEP;
    std::vector<std::pair<int, std::unique_ptr<lPOLYGROUP>>> pieces; // half, piece
    for (int half = 0; half < 2; ++half) {
        const lPOLYGROUP region =
            half == 0 ? half_frame(frame, ab.p1, ab.p2) : half_frame(frame, ab.p2, ab.p1);
        lPOLYGROUP* chain = combine_groups(&item->group, &region, SET_INTERSECTION);
        if (!chain)
            return ACT_KEEP;
        while (chain) {
            lPOLYGROUP* next = chain->next;
            chain->next = nullptr;
            pieces.emplace_back(half, std::unique_ptr<lPOLYGROUP>(chain));
            chain = next;
        }
    }
    if (pieces.size() > 2) {
        // Pieces that the carrier line cut off away from the segment go back to a near piece.
        std::vector<std::pair<int, std::unique_ptr<lPOLYGROUP>>> near, far;
        const std::vector<lPOINT> crossings = polygon_segment_crossings(*outline, s);
        for (auto& p : pieces)
            (piece_near_crossings(*p.second, crossings) ? near : far).push_back(std::move(p));
        for (auto& f : far)
            for (auto& n : near)
                if (union_into(*n.second, *f.second))
                    break;
        pieces = std::move(near);
    }
    if (pieces.size() < 2)
        return ACT_KEEP;
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].second->tag = item->group.tag;
        const bool second = i < 2 ? i == 1 : pieces[i].first == 1;
        store_polygon_pieces(pieces[i].second.release(), second, *item);
    }
    return ACT_DELETE;
}

// The frame of one call: busy, one undo step, the polygon state saved, the module state reset
// and the operation's layer range prepared.
struct CLIP_RUN {
    BUSY_GUARD busy{1};
    UndoStepScope undo;
    POLY_OP_SCOPE scope;
    CLIP_RUN() {
        g_clip = CLIP_STATE{};
        init_operation_layer_range();
    }
};

// The walk over both tables of the active layers. When a polygon operation throws, what was
// cut so far is committed with its undo records before the exception goes on, so that the job
// stays whole and the step can be taken back.
bool run_clipping_walk(const KIND_ACTIONS& actions) {
    try {
        return guarded_layer_operation_dcode(false, actions, false, 3, false, 0);
    } catch (...) {
        commit_pending(true, false);
        throw;
    }
}

} // namespace

lRECT ring_extent_with_arcs(const lPOLY& ring) {
    lRECT box;
    if (!ring.coords || ring.count < 2) {
        box.include(ring.box);
        return box;
    }
    for (int32_t i = 0;;) {
        lPOLY_EDGE e;
        ring.next_edge(e, i);
        box.include(e.bounding_box());
        if (i == 0)
            break;
    }
    return box;
}

int clip_elements_to_box(bool deselect_first, bool delete_and_replace, const END_PTS& corners,
                         int pad_dcode) {
    if (deselect_first)
        select_all(false);
    const CLIP_RUN run;
    g_clip.box = lRECT(corners.p1.x, corners.p1.y, corners.p2.x, corners.p2.y);
    g_clip.box.normalize();
    // A deleting call removes what lies inside, whatever the setting says; the setting itself
    // stays as the user left it.
    g_clip.inside = delete_and_replace || g_clip_inside != 0;
    g_clip.deleting = delete_and_replace;
    KIND_ACTIONS actions;
    actions.action[KIND_PAD] = clip_pad;
    actions.action[KIND_TRACE] = clip_trace;
    actions.action[KIND_ARC] = clip_arc;
    if (g_clip_polygons == 1)
        actions.action[KIND_POLYGON] = clip_polygon;
    const bool ok = run_clipping_walk(actions);
    const int clipped = g_op_count;
    finish_operation(ok, nullptr, "clipped", false);
    if (!ok)
        return -1;
    if (clipped > 0 && delete_and_replace)
        place_replacing_pad(pad_dcode);
    return clipped;
}

int clip_elements_to_box_side(bool deselect_first, bool inside, const END_PTS& corners) {
    const uint8_t saved = g_clip_inside;
    g_clip_inside = inside ? 1 : 0;
    struct RESTORE {
        uint8_t value;
        ~RESTORE() { g_clip_inside = value; }
    } restore{saved};
    return clip_elements_to_box(deselect_first, false, corners);
}

int split_elements_by_line(const END_PTS& line) {
    select_all(false);
    const CLIP_RUN run;
    g_split.line = line;
    g_split.box = lRECT(line);
    g_split.box.normalize();
    KIND_ACTIONS actions;
    actions.action[KIND_TRACE] = split_trace;
    actions.action[KIND_ARC] = split_arc;
    actions.action[KIND_POLYGON] = split_polygon;
    const bool ok = run_clipping_walk(actions);
    finish_operation(ok, nullptr, "clipped", false);
    return ok ? g_op_count : -1;
}

bool line_crosses_polygon(const lPOLY& poly, const END_PTS& segment) {
    if (!poly.coords || poly.count < 2)
        return false;
    const lRECT seg_box(std::min(segment.p1.x, segment.p2.x), std::min(segment.p1.y, segment.p2.y),
                        std::max(segment.p1.x, segment.p2.x), std::max(segment.p1.y, segment.p2.y));
    if (seg_box.is_disjoint(ring_extent_with_arcs(poly)))
        return false;
    lPOLY_EDGE cut;
    cut.start = segment.p1;
    cut.end = segment.p2;
    for (int32_t i = 0;;) {
        lPOLY_EDGE e;
        poly.next_edge(e, i);
        if (edges_intersect(e, cut))
            return true;
        if (i == 0)
            return false;
    }
}

std::vector<lPOINT> polygon_segment_crossings(const lPOLY& poly, const END_PTS& segment) {
    std::vector<lPOINT> out;
    if (!poly.coords || poly.count < 2)
        return out;
    const lRECT seg_box(std::min(segment.p1.x, segment.p2.x), std::min(segment.p1.y, segment.p2.y),
                        std::max(segment.p1.x, segment.p2.x), std::max(segment.p1.y, segment.p2.y));
    if (seg_box.is_disjoint(ring_extent_with_arcs(poly)))
        return out;
    lPOLY_EDGE cut;
    cut.start = segment.p1;
    cut.end = segment.p2;
    for (int32_t i = 0;;) {
        lPOLY_EDGE e;
        poly.next_edge(e, i);
        const END_PTS m = intersect_edges(e, cut);
        for (const lPOINT& p : {m.p1, m.p2})
            if (!p.is_invalid())
                out.push_back(p);
        if (i == 0)
            break;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
