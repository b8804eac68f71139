/*
 * Answers containment, crossing, covering and distance questions about pads, resizes them by area,
 * and searches lists of them through a quadtree. Box and radius arithmetic decides where it can;
 * the other tests build polygons anew on each call. A tree must be built before it is searched:
 * its entries hold list indexes, and both searches read the pads back through the stored list
 * pointer.
 */
#include "polysets/simple_pad_queries.h"

#include "foundation/round_to_int.h"
#include "foundation/small_numeric.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/proximity.h"

#include <algorithm>
#include <cmath>

namespace {

bool is_round(const SIMPLE_PAD& pad) {
    return pad.kind < 3;
}

} // namespace

lRECT simple_pad_box(const SIMPLE_PAD& pad) {
    // The far edges are x0 + w, not x + w / 2, so an odd size keeps its full extent: x = 10, w = 5
    // spans 8 to 13.
    const int32_t x0 = pad.x - pad.w / 2, y0 = pad.y - pad.h / 2;
    return lRECT(x0, y0, x0 + pad.w, y0 + pad.h);
}

bool simple_pad_contains_point(const SIMPLE_PAD& pad, int32_t x, int32_t y) {
    if (!simple_pad_box(pad).contains(x, y))
        return false;
    if (!is_round(pad))
        return true;
    // The radius is halved in integers: with w = 5 it is 2, so a point 3 to the right of the
    // centre passes the box test but fails here.
    return lPOINT(pad.x, pad.y).distance_rounded(x, y) <= uint32_t(pad.w) / 2;
}

std::unique_ptr<pkPOLY> simple_pad_indexed_polygon(const SIMPLE_PAD& pad) {
    auto indexed = std::make_unique<pkPOLY>(std::make_unique<lPOLYGROUP>(lPOLY(pad)));
    indexed->build_index();
    return indexed;
}

// Only the end points are tested, so a segment that runs right through the pad with both ends
// outside gives false, as does one with both ends strictly inside.
bool simple_pad_crossed_by(const SIMPLE_PAD& pad, const END_PTS& s) {
    const std::unique_ptr<pkPOLY> p = simple_pad_indexed_polygon(pad);
    if (!p->group)
        return false;
    const bool first_strict = p->strictly_contains_point(s.p1.x, s.p1.y);
    const bool second_strict = p->strictly_contains_point(s.p2.x, s.p2.y);
    if (first_strict)
        return !p->contains_point(s.p2.x, s.p2.y);
    return second_strict && !p->contains_point(s.p1.x, s.p1.y);
}

bool simple_pad_covered_by(const SIMPLE_PAD& pad, size_t pad_index, const SIMPLE_PAD& other,
                           size_t other_index) {
    if (!simple_pad_box(pad).is_inside(simple_pad_box(other)))
        return false;
    if (pad.kind == 1) {
        // Of two identical pads the one earlier in the list is the covered one: the answer must
        // not depend on where the records happen to be stored.
        if (other.kind == 1 && other.w == pad.w && other.h == pad.h)
            return pad_index < other_index;
        // Equal sizes give false here, so a kind-1 pad is not covered by a pad of another kind
        // with the same box.
        return lPOINT(pad.w, pad.h) < lPOINT(other.w, other.h);
    }
    const lPOLY a(pad), b(other);
    if (a.is_degenerate() || b.is_degenerate())
        return false;
    return b.contains_polygon(a);
}

bool simple_pad_overlaps(const SIMPLE_PAD& a, const SIMPLE_PAD& b) {
    return lPOLY(a).overlaps(lPOLY(b));
}

END_PTS simple_pad_closest_points(const SIMPLE_PAD& a, const SIMPLE_PAD& b) {
    const std::unique_ptr<pkPOLY> pa = simple_pad_indexed_polygon(a);
    const std::unique_ptr<pkPOLY> pb = simple_pad_indexed_polygon(b);
    if (!pa->group || !pb->group)
        return END_PTS::invalid();
    // The result is left in the process-wide g_closest_pair, so it must be read before another
    // distance query replaces it.
    pa->distance_to(*pb);
    return g_closest_pair;
}

void simple_pad_grow_area(SIMPLE_PAD& pad, double f) {
    if (f == 0 || 1 + f <= 0)
        return;
    if (is_round(pad)) {
        pad.w = pad.h = round_to_int(pad.w * std::sqrt(1 + f));
        return;
    }
    // (w + x)(h + x) = (1 + f) w h.
    QUADRATIC_ROOTS roots;
    // For 100 x 200 and f = 0.32 the roots are 20 and -320, and 20 gives 120 x 220. For f = -0.28
    // they are -20 and -280, both negative, and -20 gives 80 x 180.
    if (!roots.solve(1.0, double(pad.w) + pad.h, -double(pad.w) * pad.h * f))
        return;
    // The root with the sign of f; of two such (f < 0) the smaller change, the other would
    // turn the sides negative.
    const bool first_fits = (roots.r1 >= 0) == (f >= 0), second_fits = (roots.r2 >= 0) == (f >= 0);
    if (!first_fits && !second_fits)
        return;
    double x = first_fits ? roots.r1 : roots.r2;
    if (first_fits && second_fits && std::fabs(roots.r2) < std::fabs(roots.r1))
        x = roots.r2;
    // Both sides take the same rounded step, so their difference stays and the area is met only to
    // within rounding.
    const int32_t grow = round_to_int(x);
    pad.w += grow;
    pad.h += grow;
}

void SIMPLE_PAD_QT::build(const std::vector<SIMPLE_PAD>& pads, int max_depth) {
    pads_ = &pads;
    lRECT bounds;
    for (const SIMPLE_PAD& p : pads)
        bounds.include(simple_pad_box(p));
    tree_.init(bounds, uint32_t(pads.size()));
    // The usual depth rule (one level per fourfold count), without its cap of 7 when asked.
    if (max_depth > tree_.header.depth && pads.size() > 2) {
        // 2048 pads give log4(1024) + 1 = 6 levels. More than two pads keep the logarithm
        // positive, and the condition above keeps the clamp's bounds in order.
        const int d = round_to_int(std::log(double(pads.size()) / 2) / std::log(4.0)) + 1;
        tree_.header.depth = std::clamp(d, tree_.header.depth, max_depth);
    }
    for (size_t i = 0; i < pads.size(); ++i) {
        BOX_TREE_ENTRY e;
        // The pointer field carries the list index itself and must never be dereferenced.
        e.item = reinterpret_cast<void*>(i);
        e.box = simple_pad_box(pads[i]);
        tree_.insert(e);
    }
}

namespace {

long first_in_node(const BOX_TREE::NODE& node, bool is_root, const std::vector<SIMPLE_PAD>& pads,
                   lPOINT p) {
    // Below the root every entry lies inside its node's quadrant.
    if (!is_root && !node.box.contains(p.x, p.y))
        return -1;
    // A miss here skips only this node's own entries; the children are still searched.
    if (node.entries_box.contains(p.x, p.y))
        for (const BOX_TREE_ENTRY& e : node.entries) {
            if (!e.box.contains(p.x, p.y))
                continue;
            const size_t i = reinterpret_cast<size_t>(e.item);
            if (simple_pad_contains_point(pads[i], p.x, p.y))
                return long(i);
        }
    if (node.children)
        for (int c = 3; c >= 0; --c)
            if (const BOX_TREE::NODE* child = (*node.children)[size_t(c)].get())
                if (const long found = first_in_node(*child, false, pads, p); found >= 0)
                    return found;
    return -1;
}

} // namespace

long first_pad_containing(SIMPLE_PAD_QT& tree, lPOINT point) {
    if (!tree.pads() || !tree.tree().root)
        return -1;
    return first_in_node(*tree.tree().root, true, *tree.pads(), point);
}

long FindCovered::find(SIMPLE_PAD_QT& tree, size_t probe) {
    const std::vector<SIMPLE_PAD>& pads = *tree.pads();
    const SIMPLE_PAD& p = pads.at(probe);
    long found = -1;
    // The probe's box is a sufficient search area, since a covered pad's box lies inside it. The
    // probe is the covering side: of identical kind-1 pads 2 and 5, probe 5 can find 2, but probe
    // 2 cannot find 5.
    tree.tree().any_entry(
        [&](BOX_TREE_ENTRY& e) {
            const size_t i = reinterpret_cast<size_t>(e.item);
            if (i == probe || !simple_pad_covered_by(pads[i], i, p, probe))
                return false;
            found = long(i);
            return true;
        },
        simple_pad_box(p));
    return found;
}
