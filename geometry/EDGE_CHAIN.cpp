/*
 * Turns polygons into lists or arrays of edges, edits the lists in place and writes edges back as
 * a polygon's vertex words. One shared walk feeds both readers and one shared writer serves both
 * forms, cutting arcs into one-quadrant pieces on the way. The editing passes rely on list
 * iterators staying valid when other nodes are erased, and several stay on or step back to a
 * changed edge so that it is tested against its new neighbour. The open flag tells the writer
 * whether to add a final end point, and remove_short_edges whether head and tail are neighbours.
 */
#include "geometry/EDGE_CHAIN.h"

#include "foundation/round_to_int.h"
#include "geometry/lPOLY.h"

#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Calls `fn` with each of the polygon's edges once round (an open one's to its end), arcs
// joined where `join_arcs` says.
template <class FN> void for_each_poly_edge(const lPOLY& poly, bool join_arcs, FN fn) {
    if (!poly.coords || poly.count < 2)
        return;
    const bool open = poly.is_open();
    const int32_t last = poly.last_vertex_index();
    for (int32_t i = 0;;) {
        // The last vertex of an open polyline starts no edge.
        if (open && i == last)
            break;
        lPOLY_EDGE e;
        if (join_arcs)
            poly.next_merged_edge(e, &i);
        else
            poly.next_edge(e, i);
        fn(e);
        // Both calls above move i to the vertex where the next edge starts, so index 0 means the
        // ring is complete.
        if (i == 0)
            break;
    }
}

} // namespace

EDGE_CHAIN::EDGE_CHAIN(const lPOLY& poly, bool join_arcs) : open(poly.is_open()) {
    for_each_poly_edge(poly, join_arcs, [this](const lPOLY_EDGE& e) { append_edge(e); });
}

std::vector<lPOLY_EDGE> edge_array_of(const lPOLY& poly, bool join_arcs) {
    std::vector<lPOLY_EDGE> edges;
    // The filter matches append_edge, so the array and the chain hold the same edges.
    for_each_poly_edge(poly, join_arcs, [&edges](const lPOLY_EDGE& e) {
        if (!e.is_degenerate())
            edges.push_back(e);
    });
    return edges;
}

EDGE_CHAIN EDGE_CHAIN::from_points(std::list<lPOINT>& points, bool open_chain) {
    EDGE_CHAIN chain;
    chain.open = open_chain;
    lPOINT previous{};
    bool have_previous = false;
    for (const lPOINT& p : points) {
        if (have_previous && p != previous) {
            lPOLY_EDGE e;
            e.start = previous;
            e.end = p;
            chain.push_back(e);
        }
        if (!have_previous || p != previous)
            previous = p;
        have_previous = true;
    }
    // previous is the last point here, so a list that already ends on its first point gets no
    // zero-length closing edge. Closed points (0,0), (10,0), (10,0), (10,10) give three edges.
    if (!open_chain && !points.empty() && points.front() != previous) {
        lPOLY_EDGE e;
        e.start = previous;
        e.end = points.front();
        chain.push_back(e);
    }
    points.clear();
    return chain;
}

bool EDGE_CHAIN::cut_open_at(const lPOLY& poly, lPOINT p) {
    if (!poly.coords || poly.count < 1)
        return false;
    int32_t i = 0;
    bool found = false;
    // The search takes the first edge in vertex order; when p is a vertex, that may be the edge
    // ending there, whose trimmed form has no length.
    for (int32_t k = 0; k < poly.count; ++k, i = poly.next_vertex_index(i)) {
        if (poly.get_edge(i).is_near_point(p, 0.5)) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    lPOLY_EDGE e = poly.get_edge(i);
    e.move_end(0, p);
    push_back(e);
    // Once around the ring at most: the walk ends at the first later edge that passes the point
    // without starting exactly there.
    for (int32_t k = 0; k < poly.count; ++k) {
        i = poly.next_vertex_index(i);
        e = poly.get_edge(i);
        // An edge starting exactly at p leaves the cut point and must not end the walk. With p
        // halfway along AB of a square ABCD, the chain becomes pB, BC, CD, DA, Ap.
        if (e.start_point() != p && e.is_near_point(p, 0.5)) {
            e.move_end(1, p);
            push_back(e);
            return true;
        }
        push_back(e);
    }
    return true;
}

EDGE_CHAIN::node EDGE_CHAIN::push_back(const lPOLY_EDGE& e) {
    edges.push_back(e);
    return std::prev(edges.end());
}

void EDGE_CHAIN::append_edge(const lPOLY_EDGE& e) {
    if (!e.is_degenerate())
        edges.push_back(e);
}

EDGE_CHAIN::node EDGE_CHAIN::insert_after(node at, const lPOLY_EDGE& e) {
    if (at == edges.end())
        return push_back(e);
    return edges.insert(std::next(at), e);
}

void EDGE_CHAIN::erase_before(node at) {
    if (edges.empty())
        return;
    if (at == edges.begin() || at == edges.end())
        edges.pop_back();
    else
        edges.erase(std::prev(at));
}

bool EDGE_CHAIN::pop_front(lPOLY_EDGE& out) {
    if (edges.empty())
        return false;
    out = edges.front();
    edges.pop_front();
    return true;
}

bool EDGE_CHAIN::pop_back(lPOLY_EDGE& out) {
    if (edges.empty())
        return false;
    out = edges.back();
    edges.pop_back();
    return true;
}

void EDGE_CHAIN::for_each_edge(const std::function<void(lPOLY_EDGE&)>& fn) {
    for (lPOLY_EDGE& e : edges)
        fn(e);
}

double EDGE_CHAIN::total_length() const {
    double sum = 0.0;
    for (const lPOLY_EDGE& e : edges)
        sum += e.length();
    return sum;
}

bool EDGE_CHAIN::update_open_flag() {
    if (edges.empty())
        return false;
    open = edges.back().end_point() != edges.front().start_point();
    return true;
}

void EDGE_CHAIN::remove_degenerate() {
    // erase returns the following node, so the walk never touches a freed one.
    for (auto it = edges.begin(); it != edges.end();) {
        if (it->is_degenerate())
            it = edges.erase(it);
        else
            ++it;
    }
}

namespace {

// Moves one end of a neighbour over a removed edge; an arc whose ends meet becomes the full
// circle instead of collapsing.
void stretch_end(lPOLY_EDGE& e, int which, lPOINT p) {
    const lPOLY_EDGE before = e;
    e.move_end(which, p);
    // move_end may turn an arc into a straight edge. The saved copy then restores it, and both
    // ends, which are relative to the centre, are set to the same vector.
    if (before.is_arc() && !e.is_arc()) {
        e = before;
        lPOINT v = p - e.centre;
        e.start = e.end = v;
        e.quadrants |= ARC_FULL_CIRCLE;
    }
}

} // namespace

void EDGE_CHAIN::remove_short_edges(uint32_t limit) {
    for (auto it = edges.begin(); it != edges.end();) {
        // The follower is taken before the erase, which would invalidate it.
        auto following = std::next(it);
        const int64_t length = round_to_int(it->length());
        if (length > int64_t(limit)) {
            it = following;
            continue;
        }
        // A rounded length of 0 leaves no gap, so such an edge goes without stretching a
        // neighbour.
        if (length != 0) {
            // edges.end() stands for no neighbour. In a closed chain head and tail adjoin each
            // other; in an open one the outermost edges have a neighbour on one side only.
            auto prev = edges.end(), next = edges.end();
            if (it != edges.begin())
                prev = std::prev(it);
            else if (!open && edges.size() > 1)
                prev = std::prev(edges.end());
            if (following != edges.end())
                next = following;
            else if (!open && edges.size() > 1)
                next = edges.begin();
            // A lone edge has nothing to stretch over it, so it stays whatever its length.
            if (prev == edges.end() && next == edges.end())
                return;
            // On equal lengths the next edge is stretched. With limit 5 and lengths 20, 3, 8 the
            // middle edge goes, and the edge of 8 now starts where it started.
            bool use_prev =
                next == edges.end() || (prev != edges.end() && next->length() > prev->length());
            if (use_prev)
                stretch_end(*prev, 1, it->end_point());
            else
                stretch_end(*next, 0, it->start_point());
        }
        edges.erase(it);
        it = following;
    }
}

void EDGE_CHAIN::remove_spikes(uint32_t tolerance) {
    const double tol = double(tolerance);
    for (auto it = edges.begin(); it != edges.end();) {
        if (it->is_degenerate()) {
            if (it == edges.begin()) {
                edges.erase(it);
                it = edges.begin();
            } else {
                // Stepping back lets the edge before the gap be compared with its new follower.
                auto prev = std::prev(it);
                edges.erase(it);
                it = prev;
            }
            continue;
        }
        auto w = std::next(it);
        const bool wrapped = w == edges.end();
        if (wrapped)
            w = edges.begin();
        // The pair must return to its starting point with close midpoints. Going from (0,0) to
        // (10,0) and back matches, whereas an arc and its chord match only if the arc is flat
        // enough. The w != it test keeps a lone edge from being paired with itself.
        if (w != it && w->end_point() == it->start_point() &&
            dpoints_within(dPOINT(w->mid_point()), dPOINT(it->mid_point()), tol)) {
            // A wrapped pair is the tail and the head, so both ends of the list go and the walk
            // resumes at the new tail.
            if (wrapped) {
                edges.pop_back();
                edges.pop_front();
                it = edges.empty() ? edges.end() : std::prev(edges.end());
            } else {
                const bool at_head = it == edges.begin();
                // Going back one edge peels nested spikes: in A-B-C-B-A the pair BC, CB goes
                // first, then AB meets BA and goes too.
                auto prev = at_head ? edges.end() : std::prev(it);
                edges.erase(w);
                edges.erase(it);
                it = at_head ? edges.begin() : prev;
            }
            continue;
        }
        ++it;
    }
}

void EDGE_CHAIN::split_arcs() {
    for (auto it = edges.begin(); it != edges.end();) {
        // The low four bits of quadrants mark axis crossings; an arc without any already lies in
        // one quadrant.
        if (!it->is_arc() || (it->quadrants & 15) == 0) {
            ++it;
            continue;
        }
        EDGE_CHAIN pieces = split_arc_to_chain(*it);
        // The pieces go in before the arc, so the walk continues after them and does not split
        // them again.
        edges.splice(it, pieces.edges);
        it = edges.erase(it);
    }
}

void EDGE_CHAIN::merge_arc_pieces() {
    for (auto it = edges.begin(); it != edges.end();) {
        auto n = std::next(it);
        if (n == edges.end())
            return;
        if (!it->is_arc() || !n->is_arc() || it->centre != n->centre ||
            it->is_ccw() != n->is_ccw()) {
            it = n;
            continue;
        }
        // The two arcs together close the circle. First and last point coincide, and two distinct
        // points do not fix a circle, so the known centre is kept and only the ends and flags are
        // set.
        if (n->end_point() == it->start_point()) {
            const lPOINT s = it->start_rel();
            it->quadrants |= ARC_FULL_CIRCLE;
            it->flags = EDGE_ARC | (it->is_ccw() ? uint32_t(EDGE_CCW) : 0u);
            it->start = it->end = s;
            edges.erase(n);
            it = std::next(it);
            continue;
        }
        // The joint serves as the middle point, so all three points are read before the edge is
        // overwritten. The walk stays on the merged arc, which can take in further pieces.
        const lPOINT a = it->start_point(), m = it->end_point(), b = n->end_point();
        it->set_arc_3_points(a, m, b);
        edges.erase(n);
    }
}

void EDGE_CHAIN::flatten() {
    for (auto it = edges.begin(); it != edges.end();) {
        if (it->is_arc()) {
            // A new chord is not stepped over, so the next round tries to join it to its straight
            // follower.
            if (it->height() <= 10.0)
                it->to_chord();
            else
                ++it;
            continue;
        }
        auto n = std::next(it);
        // The walk ends at the tail; the joint between tail and head is not examined.
        if (n == edges.end())
            return;
        if (n->is_arc()) {
            it = n;
            continue;
        }
        const lPOINT j = it->end_point();
        const lPOINT s = it->start_point(), e = n->end_point();
        // The legs run from the joint to the outer ends, in double so that large coordinates
        // cannot overflow the differences.
        const double ax = double(s.x) - j.x, ay = double(s.y) - j.y;
        const double bx = double(e.x) - j.x, by = double(e.y) - j.y;
        // A positive dot product means the legs enclose less than 90 degrees; such a sharp corner
        // stays even if the joint is close to the line.
        if (ax * bx + ay * by > 0.0) {
            it = n;
            continue;
        }
        // Distance of the joint from the line through the two outer ends.
        const double lx = bx - ax, ly = by - ay;
        const double len = std::sqrt(lx * lx + ly * ly);
        // The cross product over the length is the joint's distance. Legs (-10,0) and (10,1) give
        // 10 / 20.02, about 0.5, so the joint is dropped.
        const double d = len > 0.0 ? std::fabs(ax * ly - ay * lx) / len : std::hypot(ax, ay);
        if (d <= 0.9) {
            // The lengthened edge is tested again with its new follower, so one call can
            // straighten a whole run.
            it->end = e;
            edges.erase(n);
        } else {
            it = n;
        }
    }
}

void EDGE_CHAIN::absorb_neighbours_into_arcs(uint32_t tolerance) {
    const double tol = double(tolerance);
    auto radial_gap = [](const lPOLY_EDGE& arc, lPOINT p) {
        return std::fabs(vector_length_f(p - arc.centre) - double(arc.radius));
    };
    // At least three edges are needed so that the arc's two neighbours are different edges.
    for (auto it = edges.begin(); it != edges.end() && edges.size() >= 3;) {
        if (!it->is_arc()) {
            ++it;
            continue;
        }
        // Head and tail count as neighbours here without a look at the open flag.
        auto prev = it == edges.begin() ? std::prev(edges.end()) : std::prev(it);
        // Only the midpoint is measured: 102 from the centre of an arc of radius 100 is a gap of
        // 2.
        if (radial_gap(*it, prev->mid_point()) <= tol) {
            it->move_end(0, prev->start_point());
            // The taken-over end need not lie on the old circle, so the centre is adjusted, unless
            // the move left a straight edge. The same arc is then tried again and may swallow
            // more.
            if (it->is_arc())
                it->fix_arc_centre();
            edges.erase(prev);
            continue;
        }
        auto next = std::next(it) == edges.end() ? edges.begin() : std::next(it);
        if (radial_gap(*it, next->mid_point()) <= tol) {
            it->move_end(1, next->end_point());
            if (it->is_arc())
                it->fix_arc_centre();
            edges.erase(next);
            continue;
        }
        ++it;
    }
}

EDGE_CHAIN split_arc_to_chain(const lPOLY_EDGE& arc) {
    EDGE_CHAIN chain;
    chain.open = true;
    lPOLY_EDGE e = arc;
    e.from_clockwise_form();
    split_arc_edge(e, chain.edges);
    return chain;
}

void split_arc_edge(const lPOLY_EDGE& arc, std::list<lPOLY_EDGE>& out) {
    lPOLY_EDGE cw = arc;
    cw.to_clockwise_form();
    if ((cw.quadrants & 15) == 0 && !cw.is_full_circle()) {
        // Recompute the crossings: an edge that was moved or transformed may carry a stale byte.
        cw.update_quadrants();
        if ((cw.quadrants & 15) == 0) {
            // With no crossing the edge is passed on just as it came, not in its clockwise form.
            out.push_back(arc);
            return;
        }
    }
    std::list<lARC> pieces;
    cw.split_at_quadrants(pieces);
    const bool ccw = arc.is_ccw();
    std::list<lPOLY_EDGE> converted;
    for (const lARC& a : pieces) {
        lPOLY_EDGE e;
        // This copies the lARC part only; the edge's own flags are set below.
        static_cast<lARC&>(e) = a;
        e.radius = arc.radius;
        e.quadrants = ccw ? ARC_FROM_CCW : 0;
        e.flags = EDGE_ARC | (ccw ? uint32_t(EDGE_CCW) : 0u);
        if (ccw) {
            // Traversal form of a counter-clockwise piece: ends in counter-clockwise order.
            std::swap(e.start, e.end);
            // The pieces arrive in clockwise order, so counter-clockwise traversal needs them
            // reversed: 1, 2, 3 become 3, 2, 1, each with its ends swapped.
            converted.push_front(e);
        } else {
            converted.push_back(e);
        }
    }
    out.splice(out.end(), converted);
}

bool joint_turns_left(const lPOLY_EDGE& first, const lPOLY_EDGE& second) {
    const lPOINT j = first.end_point();
    const lPOINT a = first.tangent_at(j), b = second.tangent_at(second.start_point());
    // The cross product is positive for a left turn: tangents (10,0) and (0,10) give 100. Parallel
    // tangents give 0, hence false. 64-bit products avoid overflow.
    return int64_t(a.x) * b.y - int64_t(a.y) * b.x > 0;
}

namespace {

void push_point(std::vector<int32_t>& w, lPOINT p) {
    w.push_back(p.x);
    w.push_back(p.y);
}

void push_edge(std::vector<int32_t>& w, const lPOLY_EDGE& e) {
    if (!e.is_arc()) {
        // Only the start is written, since the next edge's start serves as this one's end; that is
        // how gaps become straight edges.
        push_point(w, e.start_point());
        return;
    }
    int32_t header[5];
    e.to_arc_header(header);
    if (header[3] <= 0)
        header[3] = e.max_end_radius();
    w.insert(w.end(), header, header + 5);
    push_point(w, e.start_point());
}

} // namespace

namespace {

// The polygon's words from edges in order (see lPOLY::assign_edge_chain): a list for the
// chains, an array where a builder has its edges at hand.
template <class EDGES> void assign_edge_words(lPOLY& poly, const EDGES& edges, bool open) {
    std::vector<int32_t> w;
    // An unsplit arc takes 7 words, 5 of header and 2 for its start; split arcs may need more, and
    // the vector then grows.
    w.reserve(edges.size() * 7 + 2);
    const lPOLY_EDGE* last = nullptr;
    for (const lPOLY_EDGE& original : edges) {
        if (original.is_degenerate())
            continue;
        lPOLY_EDGE e = original;
        e.from_clockwise_form();
        if (e.is_arc()) {
            std::list<lPOLY_EDGE> pieces;
            split_arc_edge(e, pieces);
            for (const lPOLY_EDGE& p : pieces)
                push_edge(w, p);
        } else {
            push_edge(w, e);
        }
        // Skipped edges do not count, so last is the final edge that was really written.
        last = &original;
    }
    // A ring closes on its first point, but an open polyline needs its end: two straight edges
    // give three points, 6 words.
    if (open && last)
        push_point(w, last->end_point());
    // The polygon changes only once all the words are ready.
    poly.set_coords(w.data(), int32_t(w.size()), 0);
    if (open)
        poly.flags |= POLY_OPEN;
    else
        poly.flags &= ~POLY_OPEN;
    poly.flags &= ~POLY_NORMALIZED;
    // Without words there is nothing to recount, so count, box and arc flag are reset by hand.
    if (w.empty()) {
        poly.count = 0;
        poly.box = lRECT::empty();
        poly.flags &= ~POLY_HAS_ARCS;
    } else {
        poly.recount();
    }
}

} // namespace

void lPOLY::assign_edge_chain(const EDGE_CHAIN& chain) {
    assign_edge_words(*this, chain.edges, chain.open);
}

void assign_edge_array(lPOLY& poly, std::span<const lPOLY_EDGE> edges, bool open) {
    assign_edge_words(poly, edges, open);
}

void lPOLY::load_edge_chain(const EDGE_CHAIN& chain, bool normalize_after) {
    assign_edge_chain(chain);
    // A closed chain written from the polygon's own edges may repeat its first point at the
    // end (a chain cut open at a vertex); the ring closes by itself.
    if (!chain.open && count > 1 && vertex_point(last_vertex_index()) == vertex_point(0) &&
        coords[last_vertex_index()] != ARC_MARKER) {
        // A last vertex that begins an arc is excluded by the marker test, since removing it would
        // lose the arc.
        remove_vertex_at(last_vertex_index());
        recount();
    }
    if (normalize_after)
        normalize(4, 2);
}

lPOLY* lPOLY::from_edge_chain(const EDGE_CHAIN& chain) {
    // The caller owns the returned polygon.
    auto* p = new lPOLY;
    p->box = lRECT::empty();
    p->assign_edge_chain(chain);
    return p;
}

lPOLY lPOLY::from_circle(int32_t x, int32_t y, double radius) {
    const int32_t r = int32_t(round_to_int(radius));
    EDGE_CHAIN chain;
    lPOLY_EDGE e;
    // Equal first and last points with the opposite point between them describe the full circle:
    // radius 10 about (0,0) uses (-10,0), (10,0), (-10,0). The writer then cuts it at the axes.
    e.set_arc_3_points({x - r, y}, {x + r, y}, {x - r, y});
    chain.push_back(e);
    lPOLY poly;
    poly.box = lRECT::empty();
    poly.load_edge_chain(chain, false);
    return poly;
}
