/*
 * Turns raw boundary meetings into two mirrored, sorted lists that can be searched by edge, and
 * decides whether two edges lie along each other. Control runs through prepare_crossings: sort,
 * merge duplicates, mirror the list for side 1, thin out neighbours at one point, mark close
 * successors, then build the events. The look-ups take the records of one edge as one contiguous
 * block found by binary search, so an array whose sides were swapped has to be sorted again before
 * it is searched. Twins are matched by their rounded point, not by the real coordinates. The
 * overlap tests at the end work on the polygons' edges alone and change no records.
 */
#include "polyops/EDGE_CROSSING.h"

#include "foundation/exceptions.h"
#include "foundation/round_to_int.h"
#include "geometry/LINE_ABC.h"
#include "geometry/lPOLY.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int three_way(int64_t a, int64_t b) {
    return (a > b) - (a < b);
}

double chebyshev_real(double x, double y, lPOINT p) {
    return std::max(std::fabs(x - p.x), std::fabs(y - p.y));
}

// Widening to 64 bits before subtracting keeps the difference of far-apart coordinates from
// overflowing.
int64_t chebyshev(lPOINT a, lPOINT b) {
    return std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y));
}

bool same_ref(const lpEDGE_PTR& a, const lpEDGE_PTR& b) {
    return a.poly == b.poly && a.index == b.index;
}

// b follows a, or a follows b, on one polygon.
bool consecutive_refs(const lpEDGE_PTR& a, const lpEDGE_PTR& b) {
    // Two null references count as not consecutive, which also keeps next_vertex_index from being
    // called on a null polygon.
    if (a.poly != b.poly || !a.poly)
        return false;
    return a.poly->next_vertex_index(a.index) == b.index ||
           b.poly->next_vertex_index(b.index) == a.index;
}

lpEDGE_PTR following_edge(const lpEDGE_PTR& e) {
    return {e.poly, e.poly->next_vertex_index(e.index)};
}

lPOLY_EDGE traversal_edge(const lpEDGE_PTR& e) {
    return e.poly->get_edge(e.index);
}

bool edge_is_arc(const lpEDGE_PTR& e) {
    return e.poly->is_arc_vertex(e.index);
}

EDGE_CROSSING swapped(EDGE_CROSSING r) {
    std::swap(r.edge, r.other);
    return r;
}

bool less_crossing(const EDGE_CROSSING& a, const EDGE_CROSSING& b) {
    return compare_crossings(a, b) < 0;
}

// The records of the edge `ref` begin at the first position whose edge is not smaller.
CROSSING_ARRAY::const_iterator lower_bound_edge(const CROSSING_ARRAY& array,
                                                const lpEDGE_PTR& ref) {
    return std::lower_bound(array.begin(), array.end(), ref,
                            [](const EDGE_CROSSING& r, const lpEDGE_PTR& e) {
                                return compare_edge_refs(r.edge, e) < 0;
                            });
}

// An exact match of the rounded point, stricter in kind than the 0.3 distance on real coordinates
// used by crossing_after and repair_twins.
bool point_is_end_of(const EDGE_CROSSING& r, const lpEDGE_PTR& e) {
    return r.point() == e.end_point();
}

} // namespace

lPOINT EDGE_CROSSING::point() const {
    return {round_to_int(x), round_to_int(y)};
}

// The order uses the polygon's serial, so it does not depend on memory addresses; a null polygon
// counts as serial 0. The look-ups find a block by this order but check it with same_ref, which
// compares pointers, so two polygons in one array must not share a serial.
int compare_edge_refs(const lpEDGE_PTR& a, const lpEDGE_PTR& b) {
    const uint32_t sa = a.poly ? a.poly->serial : 0, sb = b.poly ? b.poly->serial : 0;
    if (sa != sb)
        return sa < sb ? -1 : 1;
    return three_way(a.index, b.index);
}

int compare_crossings(const EDGE_CROSSING& a, const EDGE_CROSSING& b) {
    if (int c = compare_edge_refs(a.edge, b.edge))
        return c;
    // Both records are on the same edge by now, so positions along a's edge order them both.
    // Without a polygon there is no edge to measure along and only the other side decides.
    if (a.edge.poly) {
        const int c = traversal_edge(a.edge).compare_positions(a.point(), b.point());
        if (c)
            return c;
    }
    return compare_edge_refs(a.other, b.other);
}

// The stable sort keeps records that compare equal in their incoming order, which fixes the one
// that remove_duplicate_crossings meets first.
void sort_crossings(CROSSING_ARRAY& array) {
    std::stable_sort(array.begin(), array.end(), less_crossing);
}

// Jumps to the block of records whose edge is this record's other edge, then scans it for the
// exchanged pair at the same rounded point. The array must be the sorted one of the opposite side.
const EDGE_CROSSING* find_twin_crossing(const CROSSING_ARRAY& array, const EDGE_CROSSING& record) {
    const lPOINT p = record.point();
    for (auto it = lower_bound_edge(array, record.other);
         it != array.end() && same_ref(it->edge, record.other); ++it)
        if (same_ref(it->other, record.edge) && it->point() == p)
            return &*it;
    throw_internal_error("Missing twin of the crossing at (%d, %d).", int(p.x), int(p.y));
}

EDGE_CROSSING* find_twin_crossing(CROSSING_ARRAY& array, const EDGE_CROSSING& record) {
    // The const view selects the const overload, otherwise this function would call itself.
    // Casting the result back is allowed because the array itself is not const.
    const CROSSING_ARRAY& view = array;
    return const_cast<EDGE_CROSSING*>(find_twin_crossing(view, record));
}

const EDGE_CROSSING* first_crossing_of_edge(const CROSSING_ARRAY& array, const lpEDGE_PTR& edge) {
    auto it = lower_bound_edge(array, edge);
    if (it == array.end() || !same_ref(it->edge, edge))
        return nullptr;
    return &*it;
}

// The record must be an element of this very array: the scan starts at the position behind it and
// stops at the end of its edge's block. Several records at the record's own rounded point are
// passed over together.
const EDGE_CROSSING* next_crossing_on_edge(const CROSSING_ARRAY& array,
                                           const EDGE_CROSSING* record) {
    const EDGE_CROSSING* end = array.data() + array.size();
    const lPOINT p = record->point();
    for (const EDGE_CROSSING* n = record + 1; n < end && same_ref(n->edge, record->edge); ++n)
        if (n->point() != p)
            return n;
    return nullptr;
}

// Only the directly following edge is looked at, so the answer is null when that edge has no
// records, even if later edges have some.
const EDGE_CROSSING* crossing_after(const CROSSING_ARRAY& array, const EDGE_CROSSING* record) {
    if (chebyshev_real(record->x, record->y, record->edge.end_point()) <= 0.3)
        return first_crossing_of_edge(array, following_edge(record->edge));
    return next_crossing_on_edge(array, record);
}

// The records stay where they are, so the array is in general no longer sorted afterwards.
void swap_crossing_sides(CROSSING_ARRAY& array) {
    for (EDGE_CROSSING& r : array)
        std::swap(r.edge, r.other);
}

// One pass over a sorted array that compares each record with the last kept one only, compacting
// towards the front. Duplicates that are not neighbours in the sorted order are not found.
void remove_duplicate_crossings(CROSSING_ARRAY& array) {
    if (array.size() < 2)
        return;
    size_t kept = 0; // index of the last kept record
    size_t run = 1;  // kept records of the last kept record's edge pair, in a row
    for (size_t i = 1; i < array.size(); ++i) {
        const EDGE_CROSSING n = array[i];
        EDGE_CROSSING& r = array[kept];
        // 0 means the same edge pair, 1 that only the edge differs, 2 that only the other edge
        // differs, and 3 that both differ; records with code 3 are never merged.
        const int code = (same_ref(n.edge, r.edge) ? 0 : 1) + (same_ref(n.other, r.other) ? 0 : 2);
        enum { KEEP, DROP, REPLACE } verdict = KEEP;
        if (code != 3) {
            const int64_t d = chebyshev(r.point(), n.point());
            // Both records need the flag for the wider limit; one alone leaves it at 1.
            const bool both_radii = (r.flags & n.flags & CROSSING_RADII_DIFFER) != 0;
            const int64_t limit = both_radii ? 2 : 1;
            if (d <= limit) {
                if (code != 0) {
                    const lpEDGE_PTR& rd = code == 1 ? r.edge : r.other;
                    const lpEDGE_PTR& nd = code == 1 ? n.edge : n.other;
                    // Two consecutive edges both report a crossing at their common vertex, and the
                    // record at the end of the earlier edge is to stay. If edges 3 and 4 share
                    // (100, 0), the record on 4 comes second and is far from the end of 4, so it
                    // is dropped. If the pair is edge 0 and the polygon's last edge, the second
                    // record sits at its edge's end and replaces the first.
                    if (d == 0 && (same_ref(rd, nd) || consecutive_refs(rd, nd)))
                        verdict = chebyshev_real(n.x, n.y, nd.end_point()) <= 1.0 ? REPLACE : DROP;
                } else if (d == 0 || both_radii) {
                    verdict = DROP;
                } else if (edge_is_arc(n.edge) || edge_is_arc(n.other)) {
                    verdict = DROP;
                } else if (point_is_end_of(n, n.edge) || point_is_end_of(n, n.other)) {
                    // For straight edges one unit apart an exact end point is preferred: with
                    // records at (10, 0) and (11, 0) and an edge ending at (11, 0), the second
                    // takes the first one's place.
                    verdict = REPLACE;
                } else {
                    verdict = DROP;
                }
            }
        }
        // When both records or neither carry the preferred mark, the verdict found by position
        // stands.
        if (verdict == DROP && (n.flags & CROSSING_PREFERRED) && !(r.flags & CROSSING_PREFERRED))
            verdict = REPLACE;
        if (verdict == REPLACE && (r.flags & CROSSING_PREFERRED) && !(n.flags & CROSSING_PREFERRED))
            verdict = DROP;
        if (verdict == DROP)
            continue;
        if (verdict == REPLACE) {
            r = n;
            continue;
        }
        // With records of one pair at 0, 50 and 100 along the edge, the second raises run to 2 and
        // the third overwrites it, leaving 0 and 100. The run stays at 2, so a fourth would
        // overwrite the third in turn.
        if (code == 0 && run >= 2) {
            // A third record of one pair in a row: the run keeps its first and its last.
            r = n;
            continue;
        }
        run = code == 0 ? run + 1 : 1;
        array[++kept] = n;
    }
    array.resize(kept + 1);
}

namespace {

// Removes the record at i from `side` and its twin from `other_side` (when it is there).
void remove_with_twin(CROSSING_ARRAY& side, size_t i, CROSSING_ARRAY& other_side) {
    // A copy, because the erase below ends the validity of any reference into the side. Unlike
    // find_twin_crossing, a twin that is not found is silently accepted here.
    const EDGE_CROSSING r = side[i];
    side.erase(side.begin() + std::ptrdiff_t(i));
    const lPOINT p = r.point();
    for (auto it = lower_bound_edge(other_side, r.other);
         it != other_side.end() && same_ref(it->edge, r.other); ++it) {
        if (same_ref(it->other, r.edge) && it->point() == p) {
            other_side.erase(it);
            return;
        }
    }
}

// Neighbouring records at one point on one edge whose other edges meet there (the other
// polygon passes through a vertex on this edge) keep only the later one; a pair on one edge
// pair leaves the crossings for the coincident records.
void repair_twins(CROSSING_ARRAY& side, CROSSING_ARRAY& other_side, CROSSING_ARRAY& coincident,
                  bool side_is_0) {
    // The index moves on only when nothing was removed, so that after a removal the new neighbour
    // at i is tested too.
    for (size_t i = 0; i + 1 < side.size();) {
        const EDGE_CROSSING& e = side[i];
        const EDGE_CROSSING& n = side[i + 1];
        // Records within 0.3 of the end of either of their edges are left alone, since there the
        // boundary goes on along the following edge.
        const bool at_end = chebyshev_real(e.x, e.y, e.edge.end_point()) <= 0.3 ||
                            chebyshev_real(e.x, e.y, e.other.end_point()) <= 0.3;
        if (!same_ref(e.edge, n.edge) || e.point() != n.point() || at_end) {
            ++i;
            continue;
        }
        if (same_ref(e.other, n.other)) {
            // Copied before the removals, which invalidate e and n, and turned so that the
            // coincident list holds side 0's edge first whichever side is being repaired.
            const EDGE_CROSSING moved = side_is_0 ? e : swapped(e);
            // The higher index goes first, so that i still names the other record of the pair.
            remove_with_twin(side, i + 1, other_side);
            remove_with_twin(side, i, other_side);
            coincident.push_back(moved);
            continue;
        }
        if (consecutive_refs(e.other, n.other)) {
            // If e's other edge is 4 and n's is 5, e is removed. If the polygon wraps, with e on
            // edge 0 and n on the last edge, n is the earlier one and is removed instead.
            const bool e_earlier = e.other.poly->next_vertex_index(e.other.index) == n.other.index;
            remove_with_twin(side, e_earlier ? i : i + 1, other_side);
            continue;
        }
        ++i;
    }
}

// 0x10 on every record whose successor along its polygon lies 1 to 40 units further on the
// same edge, or on the following edge.
void mark_close_records(CROSSING_ARRAY& side) {
    // Index of the current polygon's first record, which is the successor of its last one because
    // the boundary is closed.
    size_t first = 0;
    for (size_t i = 0; i < side.size(); ++i) {
        if (i > 0 && side[i].edge.poly != side[i - 1].edge.poly)
            first = i;
        const bool last_of_poly =
            i + 1 == side.size() || side[i + 1].edge.poly != side[i].edge.poly;
        const EDGE_CROSSING& r = side[i];
        const EDGE_CROSSING& s = last_of_poly ? side[first] : side[i + 1];
        // A polygon with a single record has no successor other than itself.
        if (&s == &r)
            continue;
        const int64_t d = chebyshev(r.point(), s.point());
        // A wrap from the last record to the first on the same edge goes round the whole polygon,
        // so it does not count as close. Records at (100, 0) and (130, 0) on one edge are 30 apart
        // and mark the first; a distance of 0 or 41 marks nothing.
        const bool same_edge_on = same_ref(r.edge, s.edge) && !last_of_poly;
        const bool following = same_ref(following_edge(r.edge), s.edge);
        if (d >= 1 && d <= 40 && (same_edge_on || following))
            side[i].flags |= CROSSING_CLOSE_NEXT;
    }
}

CROSSING_ARRAY swapped_copy(const CROSSING_ARRAY& array) {
    CROSSING_ARRAY out = array;
    swap_crossing_sides(out);
    return out;
}

} // namespace

// Works in a strict order: duplicates go before mirroring so that both sides start from the same
// records, and the flags are final before the crossings are copied into the events. When it
// returns false the raw coincident records have been taken out of side 0's events and are gone.
bool prepare_crossings(CROSSING_VIEW& side0, CROSSING_VIEW& side1, bool same_set) {
    CROSSING_ARRAY coincident = std::move(side0.events);
    side0.events.clear();
    if (side0.crossings.empty())
        return false;
    // A lone crossing between two different sets has nothing to be sorted, merged or marked
    // against. In one set it still has to be entered in both directions, so it takes the long way.
    if (side0.crossings.size() == 1 && !same_set) {
        side1.crossings = swapped_copy(side0.crossings);
    } else {
        sort_crossings(side0.crossings);
        remove_duplicate_crossings(side0.crossings);
        if (side0.crossings.empty())
            return false;
        side1.crossings = swapped_copy(side0.crossings);
        if (same_set) {
            // With one set, each meeting of A with B is also listed as B with A, so a look-up by
            // either edge finds it. The two lists can hold the same meeting already, hence the
            // second sort and merge.
            side0.crossings.insert(side0.crossings.end(), side1.crossings.begin(),
                                   side1.crossings.end());
            sort_crossings(side0.crossings);
            remove_duplicate_crossings(side0.crossings);
            side1.crossings = side0.crossings;
        } else {
            sort_crossings(side1.crossings);
        }
        repair_twins(side0.crossings, side1.crossings, coincident, true);
        repair_twins(side1.crossings, side0.crossings, coincident, false);
        if (side0.crossings.empty())
            return false;
        mark_close_records(side0.crossings);
        mark_close_records(side1.crossings);
        // Leaves at least one record of side 0 without the close mark when all of them got it, for
        // example on a tiny polygon with its crossings a few units apart.
        if (std::all_of(side0.crossings.begin(), side0.crossings.end(),
                        [](const EDGE_CROSSING& r) { return r.flags & CROSSING_CLOSE_NEXT; }))
            side0.crossings.front().flags &= ~CROSSING_CLOSE_NEXT;
    }
    if (same_set) {
        // A separate copy, since a vector cannot be given a range of its own elements to insert.
        const CROSSING_ARRAY doubled = swapped_copy(coincident);
        coincident.insert(coincident.end(), doubled.begin(), doubled.end());
    }
    side0.events = std::move(coincident);
    side0.events.insert(side0.events.end(), side0.crossings.begin(), side0.crossings.end());
    if (side0.events.size() >= 2)
        sort_crossings(side0.events);
    if (same_set) {
        side1.events = side0.events;
    } else {
        // Exchanging the edges changes the sort key, so side 1's copy needs a sort of its own.
        side1.events = swapped_copy(side0.events);
        sort_crossings(side1.events);
    }
    return true;
}

// Collects the ends of each segment that the other covers and needs two distinct ones. For
// (0,0)-(100,0) and (60,0)-(160,0) these are (60,0) and (100,0), 40 apart, so they overlap.
// Segments that merely share one end yield a single point and do not.
bool segments_overlap(const END_PTS& s, const END_PTS& t, bool fine) {
    if (fine) {
        // Ends of t on opposite sides of s mean a true crossing, however flat the angle.
        const int a = s.side_of(t.p1), b = s.side_of(t.p2);
        if (a != 0 && b != 0 && a != b)
            return false;
    }
    const double tol = fine ? 0.3 : 0.6;
    lPOINT first = lPOINT::invalid();
    for (int pass = 0; pass < 2; ++pass) {
        const END_PTS& ref = pass == 0 ? s : t;
        const END_PTS& cand = pass == 0 ? t : s;
        // A segment of zero length has no direction and so no line to measure from.
        if (ref.p1 == ref.p2)
            continue;
        LINE_ABC line(ref);
        line.normalize();
        for (const lPOINT& q : {cand.p1, cand.p2}) {
            if (!ref.covers_point(q))
                continue;
            if (std::fabs(line.value_at(q.x, q.y)) > tol)
                return false;
            if (first.is_invalid()) {
                first = q;
            } else if (q != first) {
                // Over a common run of 8 units or less the tolerance could pass a flat crossing as
                // an overlap, so there both ends of t must lie exactly on the line of s.
                if (chebyshev(q, first) > 8)
                    return true;
                return s.side_of(t.p1) == 0 && s.side_of(t.p2) == 0;
            }
        }
    }
    return false;
}

namespace {

// The average of both ends, because the rounded end points of an arc may lie at slightly different
// distances from the centre.
double mean_radius(const lPOLY_EDGE& arc) {
    return (vector_length_f(arc.start_point() - arc.centre) +
            vector_length_f(arc.end_point() - arc.centre)) /
           2.0;
}

// A straight edge lying along an arc; `same_direction` asks for the traversal directions to
// agree (else to oppose).
bool segment_along_arc(const lPOLY_EDGE& seg, const lPOLY_EDGE& arc, bool same_direction) {
    const END_PTS s(seg.start_point(), seg.end_point());
    const lRECT chord_box = END_PTS(arc.start_point(), arc.end_point()).bounding_box();
    const lRECT common = s.bounding_box().intersection(chord_box);
    // Boxes that are apart or touch in a single point leave no room for a common run.
    if (common.xmin > common.xmax || common.ymin > common.ymax ||
        (common.xmin == common.xmax && common.ymin == common.ymax))
        return false;
    const lPOINT mid = mid_point(s.p1, s.p2);
    const lPOINT tangent = arc.tangent_at(mid);
    const lPOINT dir = s.p2 - s.p1;
    const int64_t along = int64_t(dir.x) * tangent.x + int64_t(dir.y) * tangent.y;
    // A dot product of zero, a segment square to the tangent, is refused for either direction.
    if (same_direction ? along <= 0 : along >= 0)
        return false;
    // The segment's ends brought onto the arc's sweep.
    LINE_ABC seg_line(s);
    lPOINT ends[2] = {s.p1, s.p2};
    for (lPOINT& q : ends) {
        if (arc.arc_covers_abs_point(q))
            continue;
        const lPOINT a = arc.start_point(), b = arc.end_point();
        // An end beyond the sweep is replaced by the point where the segment's line meets the
        // radius through the nearer arc end, so that only the part beside the arc is measured.
        const lPOINT nearer = vector_length_f(q - a) <= vector_length_f(q - b) ? a : b;
        const lPOINT x = seg_line.intersect(LINE_ABC(arc.centre, nearer));
        if (x.is_invalid())
            return false;
        q = x;
    }
    if (chebyshev(ends[0], ends[1]) <= 9)
        return false;
    const double r = mean_radius(arc);
    const lPOINT m = mid_point(ends[0], ends[1]);
    // Ends and middle must all keep to the radius. With both ends on the arc, a 20 unit run at
    // radius 1000 leaves it by 20 * 20 / (8 * 1000) = 0.05 in the middle and passes; at radius 100
    // it leaves it by 0.5 and fails, rounding aside.
    if (std::fabs(vector_length_f(m - arc.centre) - r) > 0.2 ||
        std::fabs(vector_length_f(ends[0] - arc.centre) - r) > 0.2 ||
        std::fabs(vector_length_f(ends[1] - arc.centre) - r) > 0.2)
        return false;
    LINE_ABC normalised(s);
    normalised.normalize();
    const lPOINT arc_mid = arc.mid_point();
    return std::fabs(normalised.value_at(arc_mid.x, arc_mid.y)) <= 0.2;
}

// Compares the centres only; the caller compares the radii.
bool same_circle_arcs(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    return a.centre == b.centre;
}

} // namespace

bool edges_run_together(const lpEDGE_PTR& ra, const lpEDGE_PTR& rb) {
    const lPOLY_EDGE a = traversal_edge(ra), b = traversal_edge(rb);
    if (a.is_arc() != b.is_arc())
        return false;
    if (!a.is_arc()) {
        const lPOINT da = a.end_point() - a.start_point(), db = b.end_point() - b.start_point();
        if (int64_t(da.x) * db.x + int64_t(da.y) * db.y < 0)
            return false;
        return segments_overlap(END_PTS(a.start_point(), a.end_point()),
                                END_PTS(b.start_point(), b.end_point()), true);
    }
    if (a.is_ccw() != b.is_ccw() || !same_circle_arcs(a, b))
        return false;
    // All four rounded end radii must agree, so an arc whose own ends differ in radius never
    // qualifies.
    const int64_t r1 = round_to_int(vector_length_f(a.start_point() - a.centre));
    const int64_t r2 = round_to_int(vector_length_f(a.end_point() - a.centre));
    const int64_t r3 = round_to_int(vector_length_f(b.start_point() - b.centre));
    const int64_t r4 = round_to_int(vector_length_f(b.end_point() - b.centre));
    return r1 == r2 && r2 == r3 && r3 == r4;
}

bool edges_run_against(const lpEDGE_PTR& ra, const lpEDGE_PTR& rb, bool fine) {
    const lPOLY_EDGE a = traversal_edge(ra), b = traversal_edge(rb);
    if (!a.is_arc() && !b.is_arc()) {
        const lPOINT da = a.end_point() - a.start_point(), db = b.end_point() - b.start_point();
        if (int64_t(da.x) * db.x + int64_t(da.y) * db.y > 0)
            return false;
        return segments_overlap(END_PTS(a.start_point(), a.end_point()),
                                END_PTS(b.start_point(), b.end_point()), fine);
    }
    if (a.is_arc() != b.is_arc())
        return a.is_arc() ? segment_along_arc(b, a, false) : segment_along_arc(a, b, false);
    if (a.is_ccw() == b.is_ccw())
        return false;
    // The centres need not be equal: start, end and middle of b all near the circle of a show that
    // b follows it. The middle always gets the wider 0.6.
    const double tol = fine ? 0.3 : 0.6;
    const double r = mean_radius(a);
    return std::fabs(vector_length_f(b.start_point() - a.centre) - r) <= tol &&
           std::fabs(vector_length_f(b.end_point() - a.centre) - r) <= tol &&
           std::fabs(vector_length_f(b.mid_point() - a.centre) - r) <= 0.6;
}
