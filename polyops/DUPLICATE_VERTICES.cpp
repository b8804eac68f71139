/*
 * Finds the points a polygon visits more than once, and appends one polygon to another where their
 * vertices meet. Both class forms record each vertex, sort by point so that equal points become
 * neighbours, and keep only the runs of two or more. The form that stores positions then sorts
 * each run by leaving direction, while the form that stores edges keeps polygon order. The join
 * uses the same point order for its binary search.
 */
#include "polyops/DUPLICATE_VERTICES.h"

#include "geometry/lARC.h"
#include "geometry/lPOLY.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The sorts and the binary searches must share this order. A search using a different one would
// miss records that are present.
bool by_point(const lPOINT& a, const lPOINT& b) {
    return a < b;
}

// Appends every run of two or more equal points of the sorted records.
template <class T> void keep_repeated(const std::vector<T>& sorted, std::vector<T>& out) {
    size_t i = 0;
    while (i < sorted.size()) {
        size_t j = i + 1;
        // j stops at the first different point, so i..j is one whole run. The sorted points A A B
        // C C C yield A A and C C C, and B is dropped.
        while (j < sorted.size() && sorted[j].point == sorted[i].point)
            ++j;
        if (j - i >= 2)
            out.insert(out.end(), sorted.begin() + i, sorted.begin() + j);
        i = j;
    }
}

// The limit applies to each axis on its own: with d = 3, an offset of (3, 3) passes and (4, 0)
// does not. Widening to 64 bits keeps the differences from overflowing.
bool within(const lPOINT& a, const lPOINT& b, int64_t d) {
    return std::llabs(int64_t(a.x) - b.x) <= d && std::llabs(int64_t(a.y) - b.y) <= d;
}

} // namespace

DUPLICATE_VERTICES<L_VERTEX>::DUPLICATE_VERTICES(const lPOLY& poly, EDGE_CHAIN& c)
    : polygon(&poly), chain(&c) {
    // Runs before the early return, so the caller's chain is rebuilt even for a polygon too small
    // to have repeats.
    c = EDGE_CHAIN(poly, false);
    if (poly.count < 4)
        return;
    std::vector<L_VERTEX> records;
    records.reserve(c.size());
    for (lPOLY_EDGE& e : c.edges)
        records.push_back({e.start_point(), &e});
    // A stable sort leaves passes through the same point in the order the polygon makes them.
    std::stable_sort(records.begin(), records.end(), [](const L_VERTEX& a, const L_VERTEX& b) {
        return by_point(a.point, b.point);
    });
    keep_repeated(records, *this);
}

uint32_t DUPLICATE_VERTICES<L_VERTEX>::direction(size_t i) const {
    const lPOLY_EDGE& e = *(*this)[i].edge;
    const lPOINT s = e.start_point();
    // An arc leaves along its tangent, not its chord. A counter-clockwise quarter from (10, 0)
    // about the origin sets off straight up, while its chord points to (-10, 10).
    const lPOINT d = e.is_arc() ? e.tangent_at(s) : e.end_point() - s;
    return pseudo_angle(d.x, d.y);
}

DUPLICATE_VERTICES<POINT_AND_POS>::DUPLICATE_VERTICES(const lPOLY& poly) : polygon(&poly) {
    if (poly.count < 4)
        return;
    std::vector<POINT_AND_POS> records;
    records.reserve(size_t(poly.count));
    int32_t i = 0;
    // n counts vertices while i walks word indices, because a vertex's place in the coordinate
    // words is not its ordinal number.
    for (int32_t n = 0; n < poly.count; ++n) {
        const int32_t next = poly.next_vertex_index(i);
        // A vertex equal to the one after it counts once: the later record stands for both.
        if (poly.vertex_point(i) != poly.vertex_point(next))
            records.push_back({poly.vertex_point(i), i});
        i = next;
    }
    std::stable_sort(
        records.begin(), records.end(),
        [](const POINT_AND_POS& a, const POINT_AND_POS& b) { return by_point(a.point, b.point); });
    // Consecutive equal vertices are already merged here, so a point that is merely doubled in
    // place has one record and is not reported.
    keep_repeated(records, *this);
    std::vector<uint32_t> angle(size());
    // Each angle is computed once and belongs to a record's present place. The sort therefore
    // rearranges indices and leaves the records still, which keeps angle[k] matched to record k.
    for (size_t k = 0; k < size(); ++k)
        angle[k] = direction(k);
    std::vector<size_t> order(size());
    for (size_t k = 0; k < size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const POINT_AND_POS &ra = (*this)[a], &rb = (*this)[b];
        if (ra.point != rb.point)
            return by_point(ra.point, rb.point);
        return angle[a] < angle[b];
    });
    std::vector<POINT_AND_POS> sorted;
    sorted.reserve(size());
    for (size_t k : order)
        sorted.push_back((*this)[k]);
    swap(sorted);
}

uint32_t DUPLICATE_VERTICES<POINT_AND_POS>::direction(size_t i) const {
    return polygon->start_direction((*this)[i].position);
}

int DUPLICATE_VERTICES<POINT_AND_POS>::find(int32_t position) const {
    const lPOINT p = polygon->vertex_point(position);
    auto it = std::lower_bound(begin(), end(), p, [](const POINT_AND_POS& r, const lPOINT& q) {
        return by_point(r.point, q);
    });
    // The records of one point are ordered by direction, not by position, so the whole run is
    // scanned.
    for (; it != end() && it->point == p; ++it)
        if (it->position == position)
            return int(it - begin());
    return -1;
}

bool lPOLY::join_at_common_vertex(lPOLY& a, lPOLY& b) {
    if (a.box.is_disjoint(b.box))
        return false;
    if (within(a.box.min_corner(), b.box.min_corner(), 1) &&
        within(a.box.max_corner(), b.box.max_corner(), 1))
        return true;
    std::vector<POINT_AND_POS> bv;
    bv.reserve(size_t(b.count));
    int32_t j = 0;
    for (int32_t n = 0; n < b.count; ++n) {
        bv.push_back({b.vertex_point(j), j});
        j = b.next_vertex_index(j);
    }
    std::sort(bv.begin(), bv.end(), [](const POINT_AND_POS& x, const POINT_AND_POS& y) {
        return by_point(x.point, y.point);
    });
    int32_t i = 0;
    for (int32_t n = 0; n < a.count; ++n) {
        const lPOINT v = a.vertex_point(i);
        // Looks at the neighbours on both sides of the search position, as a near match may sort
        // just before v. For v = (100, 100), the vertex (103, 98) is accepted and (104, 100) is
        // not.
        auto it =
            std::lower_bound(bv.begin(), bv.end(), v, [](const POINT_AND_POS& r, const lPOINT& q) {
                return by_point(r.point, q);
            });
        const POINT_AND_POS* match = nullptr;
        if (it != bv.end() && within(it->point, v, 3))
            match = &*it;
        else if (it != bv.begin() && within((it - 1)->point, v, 3))
            match = &*(it - 1);
        if (match) {
            // Both polygons are turned to start at the matched vertices, so the appended words of
            // b begin where a begins. Rotation makes the indices collected earlier stale, and the
            // function returns without using them again.
            a.rotate_start(i);
            b.rotate_start(match->position);
            const int32_t old_used = a.used;
            // Growing may move the coordinates, so a.coords is read only after this call. The old
            // length is saved first because it marks where b's words go.
            a.reserve(a.used + b.used);
            std::copy(b.coords, b.coords + b.used, a.coords + old_used);
            a.used += b.used;
            a.count += b.count;
            a.box.include(b.box);
            a.flags |= b.flags & POLY_HAS_ARCS;
            return true;
        }
        i = a.next_vertex_index(i);
    }
    return false;
}
