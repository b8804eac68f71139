/*
 * Finds places where copper is narrower, or gaps between copper groups are smaller, than a limit
 * by measuring pairs of edges taken from box trees. The width check works on a private copy of one
 * group and keeps the best partner of an edge; the spacing check goes through pairs of groups
 * whose boxes are near enough. Both reject pairs that are not a real neck or gap, then hand the
 * rest to the filter. The filter holds its findings until flush, drops the longer of those that
 * cross or lie close together, and only then calls the target collector, which must outlive it.
 */
#include "analyses/dfm/width_spacing.h"

#include "foundation/progress.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/edge_builders.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lpEDGE_PTR.h"
#include "geometry/transform.h"
#include "polyops/medial_axis.h"
#include "polysets/BBNODE.h"
#include "polysets/GRP_QT.h"
#include "polysets/proximity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {

// Pairs nearer than this are passed over, and the width check also ignores edges whose rounded
// length is below it.
constexpr uint32_t k_touching = 4; // edges closer than this touch
// Being the largest value, an undefined distance also fails a plain comparison with the limit, as
// the spacing check relies on.
constexpr uint32_t k_undefined = 0xFFFFFFFFu;

uint32_t rounded_length(const END_PTS& s) {
    if (s.p1 == lPOINT::invalid() || s.p2 == lPOINT::invalid())
        return k_undefined;
    const double d = std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
    return uint32_t(std::llround(d));
}

lRECT box_of(const END_PTS& s) {
    lRECT b;
    b.include_point(s.p1);
    b.include_point(s.p2);
    return b;
}

bool points_within(const lPOINT& a, const lPOINT& b, int32_t d) {
    return std::llabs(int64_t(a.x) - b.x) <= d && std::llabs(int64_t(a.y) - b.y) <= d;
}

lpEDGE_PTR prev_edge(const lpEDGE_PTR& e) { return {e.poly, e.poly->prev_vertex_index(e.index)}; }
lpEDGE_PTR next_edge(const lpEDGE_PTR& e) { return {e.poly, e.poly->next_vertex_index(e.index)}; }

// The pair measurement: the closest points of A and B (p1 on A) and their rounded distance;
// false for the same or consecutive edges.
bool measure_pair(const lpEDGE_PTR& a, const lpEDGE_PTR& b, END_PTS& seg, uint32_t& d) {
    if (lpEDGE_PTR::adjacency(a, b) != 0)
        return false;
    const lPOLY_EDGE ea = a.get_edge();
    const lPOLY_EDGE eb = b.get_edge();
    seg = closest_points_of_edges(ea, eb);
    d = rounded_length(seg);
    if (d == k_undefined)
        return true;
    // The closest points can come back in either order. closer_neighbour tests p1 against the
    // neighbours of B, so p1 has to lie on A; if it is more than one unit off, the ends are
    // swapped.
    if (!ea.is_near_point(seg.p1, 1.0))
        seg.swap_ends();
    return true;
}

// True when the pair is not where the two boundaries come nearest: p1 lies closer than d - 1 to
// a neighbour of B, or p2 to a neighbour of A.
bool closer_neighbour(const lpEDGE_PTR& a, const lpEDGE_PTR& b, const END_PTS& seg, uint32_t d) {
    if (d <= 1)
        return false;
    // One unit of slack lets a neighbour tie with the pair, as happens when the closest point is a
    // shared vertex. At d = 10 a neighbour at 9 is accepted and one at 8 rejects the pair. For d
    // of 0 the subtraction would wrap, hence the early return.
    const uint32_t lim = d - 1;
    const auto near = [&](const lPOINT& p, const lpEDGE_PTR& e) {
        return distance_to_edge(p, e.get_edge()) < lim;
    };
    return near(seg.p1, prev_edge(b)) || near(seg.p1, next_edge(b)) ||
           near(seg.p2, prev_edge(a)) || near(seg.p2, next_edge(a));
}

// The segment crosses the edge at a point away (more than 3 units in x or y) from both its ends.
bool crosses_away_from_ends(const lPOLY_EDGE& edge, const END_PTS& seg) {
    const lPOLY_EDGE s = straight_edge(seg.p1, seg.p2);
    // The segment starts and ends on measured edges, so hits near its ends are expected and do not
    // count as crossings.
    const END_PTS hits = intersect_edges(edge, s);
    for (const lPOINT& p : {hits.p1, hits.p2})
        if (p != lPOINT::invalid() && !points_within(p, seg.p1, 3) && !points_within(p, seg.p2, 3))
            return true;
    return false;
}

bool group_contains(const lPOLYGROUP& g, int32_t x, int32_t y) {
    if (!g.outline() || !g.outline()->contains_point(x, y))
        return false;
    // The strict test leaves a point on a hole's boundary in the group.
    for (const lPOLY* h = g.holes(); h; h = h->next)
        if (h->strictly_contains_point(x, y))
            return false;
    return true;
}

} // namespace

uint32_t finding_merge_distance(const lRECT& box) {
    const int64_t w = int64_t(box.xmax) - box.xmin;
    const int64_t h = int64_t(box.ymax) - box.ymin;
    // A third of the shorter side, at most 20 mils: a box of 900 by 300 gives 100 unless 20 mils
    // is less. An inverted box gives 0.
    const int64_t m = std::max<int64_t>(0, std::min(w, h)) / 3;
    const int64_t mil20 = std::llround(20.0 * g_db_units_per_mil);
    return uint32_t(std::min<int64_t>(m, std::min<int64_t>(mil20, 0xFFFFFFFFll)));
}

// ---- the filter ----

FILTERED_DIM_VIOLATION_COLLECTOR::FILTERED_DIM_VIOLATION_COLLECTOR(uint32_t merge_distance,
                                                                   DIM_VIOLATION_COLLECTOR* target,
                                                                   CROSSING_FINDINGS crossing)
    : merge_distance_(merge_distance), target_(target), crossing_(crossing) {}

// GROUP_WIDTH_CHECK relies on this flush to deliver its findings, as it does not call flush
// itself.
FILTERED_DIM_VIOLATION_COLLECTOR::~FILTERED_DIM_VIOLATION_COLLECTOR() {
    try {
        flush();
    } catch (...) {
        // A collector that fails while an exception unwinds keeps what it recorded.
    }
}

void FILTERED_DIM_VIOLATION_COLLECTOR::add(const END_PTS& segment, uint32_t, const lPOLY* first,
                                           const lPOLY* second, const lPOLYGROUP* first_group,
                                           const lPOLYGROUP* second_group) {
    END_PTS n = segment;
    n.normalize();
    // The key uses the normalized segment, so a repeat measured from the other end is dropped. The
    // polygons are part of the key in the order given; the same gap with them swapped gets in and
    // is left to flush.
    if (!keys_.emplace(n.p1.x, n.p1.y, n.p2.x, n.p2.y, first, second).second)
        return;
    GAP_VIOLATION v;
    v.segment = segment;
    v.first = first;
    v.second = second;
    v.first_group = first_group;
    v.second_group = second_group;
    v.box = box_of(segment);
    findings_.push_back(v);
}

void FILTERED_DIM_VIOLATION_COLLECTOR::flush() {
    if (flushed_)
        return;
    // Set before the work, so the destructor does not forward the findings a second time after an
    // explicit flush.
    flushed_ = true;
    if (findings_.empty())
        return;
    progress_detail("Processing results");
    const size_t n = findings_.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // A total order: which of two findings near each other is looked at first decides which one
    // a third can still drop, so findings that tie on their left edge (the many along one long
    // gap) go by the rest of their box and then by the order they came in, never by how the sort
    // happened to leave equal keys.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const lRECT &p = findings_[a].box, &q = findings_[b].box;
        return std::tie(p.xmin, p.ymin, p.xmax, p.ymax, a) <
               std::tie(q.xmin, q.ymin, q.xmax, q.ymax, b);
    });
    std::vector<char> marked(n, 0);
    const int64_t m = merge_distance_;
    const auto len2 = [&](size_t i) {
        const END_PTS& s = findings_[i].segment;
        const int64_t dx = int64_t(s.p2.x) - s.p1.x, dy = int64_t(s.p2.y) - s.p1.y;
        return dx * dx + dy * dy;
    };
    for (size_t oi = 0; oi < n; ++oi) {
        const size_t i = order[oi];
        const lRECT& bi = findings_[i].box;
        for (size_t oj = oi + 1; oj < n; ++oj) {
            const size_t j = order[oj];
            const lRECT& bj = findings_[j].box;
            // The order is by left edge, so the findings after this one start at least as far
            // right. Nothing is lost: segments that cross or lie within the merge distance have
            // boxes at most that far apart.
            if (int64_t(bj.xmin) - bi.xmax > m)
                break;
            if (int64_t(bj.ymin) - bi.ymax > m || int64_t(bi.ymin) - bj.ymax > m)
                continue;
            // The pair in the order the findings came.
            const size_t a = std::min(i, j), b = std::max(i, j);
            // A finding already dropped cannot drop another one.
            if (marked[a] || marked[b])
                continue;
            const GAP_VIOLATION& va = findings_[a];
            const GAP_VIOLATION& vb = findings_[b];
            bool drop = false;
            const bool one_pair_of_groups =
                (va.first_group == vb.first_group && va.second_group == vb.second_group) ||
                (va.first_group == vb.second_group && va.second_group == vb.first_group);
            // Without drop_longer, crossing findings compete only when both carry groups and come
            // from the same two groups, in either order.
            const bool may_cross = crossing_ == CROSSING_FINDINGS::drop_longer ||
                                   (va.first_group && vb.first_group && one_pair_of_groups);
            if (may_cross && va.segment.intersects_segment(vb.segment)) {
                // Segments that share p1 or share p2 and run in different directions are not
                // dropped for crossing. If they come from the same two polygons, the distance test
                // below still catches them.
                if (va.segment.is_collinear_with(vb.segment) ||
                    (va.segment.p1 != vb.segment.p1 && va.segment.p2 != vb.segment.p2))
                    drop = true;
            }
            if (!drop) {
                const bool same_pair = (va.first == vb.first && va.second == vb.second) ||
                                       (va.first == vb.second && va.second == vb.first);
                if (same_pair && segment_distance(va.segment, vb.segment) <= merge_distance_)
                    drop = true;
            }
            // The longer one goes, and of two equally long ones the one that came first: of
            // lengths 5 and 8 the 8 is dropped.
            if (drop)
                marked[len2(a) < len2(b) ? b : a] = 1;
        }
    }
    if (!target_)
        return;
    for (size_t i = 0; i < n; ++i) {
        if (marked[i])
            continue;
        END_PTS s = findings_[i].segment;
        s.normalize();
        target_->callback(s, 1, nullptr);
    }
}

// ---- width ----

namespace {

struct EDGE_KEY_HASH {
    size_t operator()(const std::pair<const lPOLY*, int32_t>& k) const {
        return std::hash<const void*>()(k.first) * 31u + std::hash<int32_t>()(k.second);
    }
};

struct BEST {
    uint32_t distance;
    END_PTS segment;
    lpEDGE_PTR partner;
};

// Checks one group in a given mode. Mode 0 keeps pairs whose points are not close along the
// boundary, mode 1 only pairs of one polygon that are close along it, and other modes keep both
// kinds. Within one polygon a pair is stored under its lower edge index; between two polygons it
// can be stored under both edges.
class GROUP_WIDTH_CHECK {
public:
    GROUP_WIDTH_CHECK(uint32_t mode, uint32_t limit, const lPOLYGROUP& group,
                      DIM_VIOLATION_COLLECTOR* target)
        : mode_(mode), limit_(limit), had_holes_(group.holes() != nullptr), copy_(group),
          filter_(finding_merge_distance(group.outline()->box), target) {
        const uint64_t small = uint64_t(limit) * uint64_t(limit) / 10;
        // Holes of at most a tenth of the squared limit are ignored: a limit of 100 removes areas
        // up to 1000. This must come before the tree is built, since the tree refers to the edges
        // of the copy.
        copy_.remove_holes_if([&](lPOLY* h) { return std::fabs(h->area()) <= double(small); });
        tree_ = build_group_edge_tree(copy_);
    }

    void run(int32_t groups_left) {
        // A group without holes that is thinner than the limit everywhere has no neck: in
        // modes 1 and 2 it is one finding, the segment across its largest inscribed circle.
        if (!copy_.outline())
            return;
        // had_holes_ describes the group as it came in, so a group whose holes were all removed as
        // too small still goes through the edge pairs.
        if (!had_holes_ && thinner_everywhere())
            return;
        size_t pairs = 0;
        spacing_self_traversal(tree_.get(), limit_, [&](const lpEDGE_PTR& a, const lpEDGE_PTR& b) {
            if ((++pairs & 511) == 0) {
                progress_count_throttled(groups_left);
                throw_if_user_abort();
            }
            if (short_edge(a) || short_edge(b))
                return;
            consider(a, b);
            consider(b, a);
        });
        // Each edge's best partner, in ring order.
        for (const lPOLY* p = copy_.polygons; p; p = p->next) {
            // Walking the rings instead of the map gives the filter a repeatable order; the map is
            // hashed by address, and the filter uses arrival order to settle ties.
            int32_t i = 0;
            for (int32_t k = 0; k < p->count; ++k, i = p->next_vertex_index(i)) {
                const auto it = best_.find({p, i});
                // An entry may exist without a segment: consider creates it at the limit before
                // its later tests, and a pair that fails them leaves it so.
                if (it != best_.end() && it->second.distance < limit_)
                    filter_.add(it->second.segment, it->second.distance, p,
                                it->second.partner.poly);
            }
        }
    }

private:
    // Whether the outline is thinner than the limit everywhere; in modes 1 and 2 its finding is
    // added. Necks only (mode 0): its largest inscribed circle's diameter, rounded, is below the
    // limit. Otherwise the segment across the circle from boundary to boundary is the finding
    // and its length the judge; that segment runs through the circle's centre, so it is at
    // least the diameter less the rounding of the centre and its ends, and a circle shown wide
    // enough spares the full diagram.
    bool thinner_everywhere() {
        lPOLY ring(*copy_.outline());
        ring.next = nullptr;
        const lPOLYGROUP whole(ring);
        if (mode_ == 0) {
            // The smallest radius whose diameter still rounds up to the limit: for a limit of 10
            // it is 4.75, and 9.5 rounds to 10.
            const double radius = (double(limit_) - 0.5) / 2;
            const INSCRIBED_RADIUS_RANGE r = inscribed_radius_range(whole, radius);
            // When the bounds agree the radius is known and its diameter is rounded; otherwise the
            // upper bound alone must prove the outline too thin.
            if (r.low == r.high)
                return std::llround(2 * r.low) < int64_t(limit_);
            return r.high < radius;
        }
        // Three units of slack cover the rounding: a limit of 100 asks for a radius of 53 before
        // the segment is skipped.
        const double wide = double(limit_) / 2 + 3;
        if (inscribed_radius_range(whole, wide).low >= wide)
            return false;
        const WIDTH_SEGMENT w = inscribed_width_segment(ring);
        if (w.length == WIDTH_SEGMENT::NO_WIDTH || w.length >= limit_)
            return false;
        filter_.add(w.segment, w.length, nullptr, nullptr);
        return true;
    }

    bool short_edge(const lpEDGE_PTR& e) const {
        return uint32_t(edge_length_rounded(e.get_edge())) < k_touching;
    }

    // True when p is an end of the edge and the copper turns inward at that vertex. On the outline
    // that is a turn against the ring's own direction. On a hole the sense flips, because the
    // copper lies on the other side of the ring. A point within the edge gives false.
    bool reflex_at(const lpEDGE_PTR& e, const lPOINT& p) const {
        const lPOLY_EDGE edge = e.get_edge();
        int32_t vertex;
        if (p == e.start_point())
            vertex = e.index;
        else if (p == e.end_point())
            vertex = e.poly->next_vertex_index(e.index);
        else
            return false;
        lPOLY* poly = const_cast<lPOLY*>(e.poly);
        (void)edge;
        return poly->turns_clockwise_at(vertex) ^ poly->is_clockwise() ^
               (e.poly != copy_.outline());
    }

    bool segment_inside(const END_PTS& s) const {
        const lRECT box = box_of(s);
        const bool crossed = BBNODE::any_leaf_in_box(tree_.get(), box, [&](const lpEDGE_PTR& e) {
            return crosses_away_from_ends(e.get_edge(), s);
        });
        if (crossed)
            return false;
        const dPOINT m = s.mid_point_real();
        return group_contains(copy_, round_to_int(m.x), round_to_int(m.y));
    }

    // A straight edge of the group lies along the segment.
    bool segment_on_edge(const END_PTS& s) const {
        END_PTS n = s;
        n.normalize();
        // The ends may differ by one unit from the edge's, so the box grows by as much.
        lRECT box = box_of(s);
        box.xmin -= 1, box.ymin -= 1, box.xmax += 1, box.ymax += 1;
        return BBNODE::any_leaf_in_box(tree_.get(), box, [&](const lpEDGE_PTR& e) {
            const lPOLY_EDGE edge = e.get_edge();
            if (edge.is_arc())
                return false;
            END_PTS en(e.start_point(), e.end_point());
            en.normalize();
            return points_within(en.p1, n.p1, 1) && points_within(en.p2, n.p2, 1);
        });
    }

    void consider(const lpEDGE_PTR& a, const lpEDGE_PTR& b) {
        END_PTS seg;
        uint32_t d = 0;
        if (!measure_pair(a, b, seg, d) || d < k_touching || d == k_undefined)
            return;
        // The distance starts at the limit, so a pair at or above it cannot replace the entry.
        auto [it, fresh] = best_.try_emplace({a.poly, a.index}, BEST{limit_, {}, {}});
        BEST& best = it->second;
        if (d >= best.distance)
            return;
        const bool same = a.poly == b.poly;
        if (same && a.index >= b.index)
            return;
        const bool reflex = same && (reflex_at(a, seg.p1) || reflex_at(b, seg.p2));
        // At least one closest point must be covered by the other edge, lengthened by one unit for
        // rounding. Pairs of one polygon that end at an inward corner are exempt, since two such
        // corners can form a neck diagonally without facing each other.
        if (!same || !reflex) {
            lPOLY_EDGE ea = a.get_edge(), eb = b.get_edge();
            ea.extend(1);
            eb.extend(1);
            if (!edge_covers_point(seg.p1, eb) && !edge_covers_point(seg.p2, ea))
                return;
        }
        if (!same) {
            if (mode_ == 1 || !segment_inside(seg))
                return;
        } else {
            if (segment_on_edge(seg)) {
                // The segment's middle lies on the boundary here and cannot tell copper from a
                // notch, so a point beside it is tested. For sides x = 0 and x = 20 joined along y
                // = 0, shortening by 4 gives (0,4) and (20,4); their middle (10,4) is in copper
                // for a bar and outside it for a notch. Arcs and edges too short to shorten are
                // passed over.
                lPOLY_EDGE ea = a.get_edge(), eb = b.get_edge();
                if (ea.is_arc() || eb.is_arc() || !ea.extend(-4) || !eb.extend(-4))
                    return;
                const auto nearer = [](const lPOLY_EDGE& e, const lPOINT& p) {
                    const lPOINT s = e.start_point(), t = e.end_point();
                    const double ds = std::hypot(double(s.x) - p.x, double(s.y) - p.y);
                    const double dt = std::hypot(double(t.x) - p.x, double(t.y) - p.y);
                    return ds <= dt ? s : t;
                };
                const lPOINT q1 = nearer(ea, seg.p1), q2 = nearer(eb, seg.p2);
                const int32_t mx = int32_t((int64_t(q1.x) + q2.x) / 2);
                const int32_t my = int32_t((int64_t(q1.y) + q2.y) / 2);
                if (!group_contains(copy_, mx, my))
                    return;
            } else if (!segment_inside(seg)) {
                return;
            }
            const lPOINT ta = a.get_edge().tangent_at(seg.p1);
            const lPOINT tb = b.get_edge().tangent_at(seg.p2);
            const double angle =
                std::fabs(std::atan2(double(ta.x) * tb.y - double(ta.y) * tb.x,
                                     double(ta.x) * tb.x + double(ta.y) * tb.y)) /
                0.017453292519943295;
            const uint32_t shorter = uint32_t(std::min(edge_length_rounded(a.get_edge()),
                                                       edge_length_rounded(b.get_edge())));
            // Opposite sides of a strip run in opposite directions, near 180 degrees. When they
            // are also very long for their distance, at least 5000 for d = 5, the neighbour test
            // is waived.
            if (!(angle >= 165 && uint64_t(shorter) >= 1000ull * d) &&
                closer_neighbour(a, b, seg, d))
                return;
            // Closeness along the boundary is judged with three times the distance, 30 for d = 10,
            // and tried from both ends. It separates a tip or corner, which mode 1 wants, from a
            // neck between distant stretches, which mode 0 wants.
            const double along = 3.0 * d;
            const bool close =
                a.poly->boundary_points_close(seg.p1, a.index, seg.p2, b.index, along) ||
                a.poly->boundary_points_close(seg.p2, b.index, seg.p1, a.index, along);
            if ((mode_ == 0 && close) || (mode_ == 1 && !close))
                return;
        }
        // Stored after all tests, so a rejected shorter pair does not hide a valid longer one.
        best.distance = d;
        best.segment = seg;
        best.partner = b;
    }

    uint32_t mode_;
    uint32_t limit_;
    bool had_holes_;
    // tree_ and best_ point into the polygons of this copy, so it must not change after the
    // constructor.
    lPOLYGROUP copy_;
    std::unique_ptr<BBNODE> tree_;
    std::unordered_map<std::pair<const lPOLY*, int32_t>, BEST, EDGE_KEY_HASH> best_;
    // Last member: destroyed first, so it forwards while the copy still exists.
    FILTERED_DIM_VIOLATION_COLLECTOR filter_;
};

} // namespace

void check_width_of_group(WIDTH_CHECK_PARAMS& params, const lPOLYGROUP& group) {
    // Counted down before the early return, so skipped groups also leave the progress count.
    --params.groups_left;
    const uint32_t limit = params.mode == 1 ? params.sliver_limit : params.feature_limit;
    if (limit == 0 || !group.outline())
        return;
    TRANSFORM_STATE saved;
    GROUP_WIDTH_CHECK check(params.mode, limit, group, params.target);
    check.run(params.groups_left);
}

void check_width_of_chain(WIDTH_CHECK_PARAMS& params, const lPOLYGROUP_CHAIN& chain) {
    params.groups_left = chain.count();
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        check_width_of_group(params, *g);
}

// ---- spacing ----

void check_spacing_between_groups(GRP_QT& set, uint32_t limit, DIM_VIOLATION_COLLECTOR& target,
                                  CROSSING_FINDINGS crossing) {
    TRANSFORM_STATE saved;
    set.build_tree();
    if (!set.root)
        return;
    FILTERED_DIM_VIOLATION_COLLECTOR filter(finding_merge_distance(set.box()), &target, crossing);
    std::vector<GRP_QT_ENTRY*> entries;
    set.root->walk([&](GRP_QT_ENTRY& e) {
        if (e.group() && e.group()->outline())
            entries.push_back(&e);
    });
    // A pair is measured from its first group's edges, and which of the two comes first decides
    // where along a long gap its findings land. The tree's walk follows the set's box, so data
    // added far away would move them: the groups go by where they lie (the walk breaks ties).
    std::stable_sort(entries.begin(), entries.end(),
                     [](const GRP_QT_ENTRY* a, const GRP_QT_ENTRY* b) {
                         const lRECT &p = a->box, &q = b->box;
                         return std::tie(p.xmin, p.ymin, p.xmax, p.ymax) <
                                std::tie(q.xmin, q.ymin, q.xmax, q.ymax);
                     });
    std::map<const GRP_QT_ENTRY*, size_t> number;
    for (size_t i = 0; i < entries.size(); ++i)
        number[entries[i]] = i;
    std::vector<std::unique_ptr<BBNODE>> trees(entries.size());
    const auto tree_of = [&](size_t i) -> const BBNODE* {
        // Built on first use, so groups with no near partner and no gap to block cost no tree.
        if (!trees[i])
            trees[i] = build_group_edge_tree(*entries[i]->group());
        return trees[i].get();
    };
    // A group blocks a gap when it holds the segment's middle or the segment crosses its edges
    // away from the segment's ends.
    const auto blocked = [&](const END_PTS& seg) {
        const lRECT box = box_of(seg);
        const dPOINT mid = seg.mid_point_real();
        const int32_t mx = round_to_int(mid.x), my = round_to_int(mid.y);
        return set.root->find_first(
                   [&](GRP_QT_ENTRY& e) {
                       const lPOLYGROUP* g = e.group();
                       // The same test admitted entries to the numbering, so the lookup by number
                       // below finds an existing one and does not insert a 0.
                       if (!g || !g->outline())
                           return false;
                       if (group_contains(*g, mx, my))
                           return true;
                       return BBNODE::any_leaf_in_box(
                           tree_of(number[&e]), box, [&](const lpEDGE_PTR& edge) {
                               return crosses_away_from_ends(edge.get_edge(), seg);
                           });
                   },
                   box) != nullptr;
    };
    size_t pairs = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        lRECT query = entries[i]->box;
        query.xmin = int32_t(std::max<int64_t>(INT32_MIN, int64_t(query.xmin) - limit));
        query.ymin = int32_t(std::max<int64_t>(INT32_MIN, int64_t(query.ymin) - limit));
        query.xmax = int32_t(std::min<int64_t>(INT32_MAX, int64_t(query.xmax) + limit));
        query.ymax = int32_t(std::min<int64_t>(INT32_MAX, int64_t(query.ymax) + limit));
        std::vector<size_t> partners;
        set.root->find_first(
            [&](GRP_QT_ENTRY& e) {
                const auto it = number.find(&e);
                // Taking higher numbers only measures each pair of groups once and leaves out the
                // group itself. Returning false keeps the search going through the whole box.
                if (it != number.end() && it->second > i &&
                    box_distance(entries[i]->box, e.box) < limit)
                    partners.push_back(it->second);
                return false;
            },
            query);
        for (size_t j : partners) {
            spacing_pair_traversal(
                tree_of(i), tree_of(j), limit, [&](const lpEDGE_PTR& a, const lpEDGE_PTR& b) {
                    if ((++pairs & 1023) == 0)
                        throw_if_user_abort();
                    END_PTS seg;
                    uint32_t d = 0;
                    if (!measure_pair(a, b, seg, d) || d >= limit || d < k_touching)
                        return;
                    // The tests run from cheap to costly: two neighbours per edge, then a search
                    // of the set for copper in the way, then the target's own say.
                    if (closer_neighbour(a, b, seg, d) || blocked(seg) || !target.admits(seg, d))
                        return;
                    filter.add(seg, d, a.poly, b.poly, entries[i]->group(), entries[j]->group());
                });
        }
    }
    // Flushing here lets an exception from the target reach the caller; the destructor would
    // swallow it.
    filter.flush();
}
