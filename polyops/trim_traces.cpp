/*
 * Tidies loose ends of traces: ends that nearly meet are moved to a common point, gaps are closed
 * by extension or by a bridging edge, and overshoots are cut back to a crossing. Elements are
 * copied into working edges, ends shared with other edges are marked connected, and up to three
 * passes then work on the ends still free, in the order pair clip, connect, single clip. The
 * connected bits in each edge's state link the passes: an end joined by one is left alone by the
 * next. The changed copies and the bridges go to the result, and the element list comes back
 * holding the items to delete.
 */
#include "polyops/trim_traces.h"

#include "database/REGION.h"
#include "database/element_items.h"
#include "geometry/BOX_TREE.h"
#include "geometry/edge_intersection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An extension to a carrier crossing needs the two directions at least this far apart.
constexpr double k_min_meeting_angle = 88.0;

struct TRIM_EDGE {
    EDGE e;
    size_t order = 0; // the fixed order of the passes (the input order)
    // A snapshot taken by mark_done, not kept up to date while a pass runs; the passes therefore
    // also test the state bits through is_free.
    bool done = false;
};

// Distance rounded to the nearest unit, so (0,0) to (1,1) gives 1. The coordinates are subtracted
// as doubles because an int32 difference could overflow, and a distance too large for the return
// type is held at UINT32_MAX.
uint32_t rounded_distance(lPOINT a, lPOINT b) {
    const double d = std::floor(std::hypot(double(a.x) - b.x, double(a.y) - b.y) + 0.5);
    return d >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(d);
}

// An end is named by 0 for the start and 1 for the end throughout, so 1 - which is the opposite
// end.
lPOINT end_of(const EDGE& e, int which) {
    return which == 0 ? e.start_point() : e.end_point();
}

uint32_t connected_bit(int which) {
    return which == 0 ? TRIM_START_CONNECTED : TRIM_END_CONNECTED;
}

bool is_free(const EDGE& e, int which) {
    return !(e.state & connected_bit(which));
}

bool has_free_end(const EDGE& e) {
    return is_free(e, 0) || is_free(e, 1);
}

// Of the meeting points, the one nearer to p (the first unless the second is strictly nearer).
bool nearer_point(const std::vector<lPOINT>& pts, lPOINT p, lPOINT& out) {
    if (pts.empty())
        return false;
    out = pts[0];
    if (pts.size() > 1 && rounded_distance(pts[1], p) < rounded_distance(pts[0], p))
        out = pts[1];
    return true;
}

// The length along the edge's course from its end `which` to p: straight, the distance; an
// arc, the radius times the angle between the two radii (the shorter way).
double piece_length(const EDGE& e, int which, lPOINT p) {
    const lPOINT from = end_of(e, which);
    if (!e.is_arc())
        return std::hypot(double(p.x) - from.x, double(p.y) - from.y);
    const lPOINT c = e.edge.centre;
    const double a0 = std::atan2(double(from.y) - c.y, double(from.x) - c.x);
    const double a1 = std::atan2(double(p.y) - c.y, double(p.x) - c.x);
    double d = std::fabs(a1 - a0);
    // Angles from atan2 jump at 180 degrees: radii at 170 and -170 differ by 340, which this folds
    // to 20. With radius 100 the piece is then about 34.9 long.
    if (d > M_PI)
        d = 2 * M_PI - d;
    return d * e.edge.radius;
}

// Moves end `which` of the edge to p (an arc keeps its centre and radius).
void move_end(EDGE& e, int which, lPOINT p) {
    if (!e.is_arc()) {
        (which == 0 ? e.edge.start : e.edge.end) = p;
        return;
    }
    lARC a = e.as_arc();
    // The direction flag shares the quadrants field that is recomputed below, so it is saved here
    // and put back afterwards. The arc's ends are stored relative to its centre, hence the
    // subtraction.
    const uint8_t from_ccw = a.quadrants & ARC_FROM_CCW;
    (which == 0 ? a.start : a.end) = p - a.centre;
    a.update_quadrants();
    a.quadrants |= from_ccw;
    static_cast<lARC&>(e.edge) = a;
}

// Besides moving the end, this sets the bit that later sends the edge to the result and its source
// element to the delete list. Setting the connected bit keeps later passes from moving the same
// end again.
void apply_end(EDGE& e, int which, lPOINT p) {
    move_end(e, which, p);
    e.state |= TRIM_CHANGED | connected_bit(which);
}

// How much pair_clip lengthens an edge before intersecting, so that two traces stopping just short
// of each other can still be found to meet.
int32_t lengthening_of(const EDGE& e) {
    return e.element().aperture_min_size();
}

// The direction at an end of the edge pointing into it.
dPOINT direction_into(const EDGE& e, int which) {
    const lPOINT p = end_of(e, which);
    if (!e.is_arc()) {
        const lPOINT q = end_of(e, 1 - which);
        return dPOINT(double(q.x) - p.x, double(q.y) - p.y);
    }
    // Tangent of the clockwise arc at p: (dy, -dx) of the radius; into the arc at its start,
    // out of it at its end.
    const double rx = double(p.x) - e.edge.centre.x, ry = double(p.y) - e.edge.centre.y;
    // With the centre at the origin and p at (10,0) this gives (0,-10), which is downwards and so
    // clockwise.
    const dPOINT cw(ry, -rx);
    return which == 0 ? cw : dPOINT(-cw.x, -cw.y);
}

// Where the carriers meet (the infinite line of a straight edge, the full circle of an arc).
std::vector<dPOINT> carriers_meet(const EDGE& a, const EDGE& b) {
    std::vector<dPOINT> out;
    auto line_of = [](const EDGE& e, dPOINT& p, dPOINT& d) {
        p = dPOINT(e.start_point().x, e.start_point().y);
        d = dPOINT(double(e.end_point().x) - p.x, double(e.end_point().y) - p.y);
    };
    auto line_circle = [&out](dPOINT p, dPOINT d, dPOINT c, double r) {
        const double fx = p.x - c.x, fy = p.y - c.y;
        const double A = d.x * d.x + d.y * d.y, B = 2 * (fx * d.x + fy * d.y),
                     C = fx * fx + fy * fy - r * r;
        const double disc = B * B - 4 * A * C;
        // A line of zero length has no direction, and a negative discriminant means it misses the
        // circle. A tangent line passes and yields the same point twice.
        if (A == 0 || disc < 0)
            return;
        const double s = std::sqrt(disc);
        for (double t : {(-B - s) / (2 * A), (-B + s) / (2 * A)})
            out.emplace_back(p.x + t * d.x, p.y + t * d.y);
    };
    if (!a.is_arc() && !b.is_arc()) {
        dPOINT p, d, q, e;
        line_of(a, p, d);
        line_of(b, q, e);
        const double den = d.x * e.y - d.y * e.x;
        // Parallel lines, including two on the same carrier, give no meeting point, and join then
        // falls back to a bridge.
        if (den == 0)
            return out;
        // t is not limited to 0..1, as the crossing may lie beyond either edge. For a line from
        // (0,0) along (10,0) and one from (5,-5) along (0,5), den is 50 and t is 25 / 50 = 0.5,
        // giving (5,0).
        const double t = ((q.x - p.x) * e.y - (q.y - p.y) * e.x) / den;
        out.emplace_back(p.x + t * d.x, p.y + t * d.y);
        return out;
    }
    if (a.is_arc() != b.is_arc()) {
        const EDGE& line = a.is_arc() ? b : a;
        const EDGE& arc = a.is_arc() ? a : b;
        dPOINT p, d;
        line_of(line, p, d);
        line_circle(p, d, dPOINT(arc.edge.centre.x, arc.edge.centre.y), arc.edge.radius);
        return out;
    }
    // Two circles.
    const double x0 = a.edge.centre.x, y0 = a.edge.centre.y, r0 = a.edge.radius;
    const double x1 = b.edge.centre.x, y1 = b.edge.centre.y, r1 = b.edge.radius;
    const double dx = x1 - x0, dy = y1 - y0, d = std::hypot(dx, dy);
    // Concentric circles, circles too far apart and a circle lying inside the other have no usable
    // crossing.
    if (d == 0 || d > r0 + r1 || d < std::fabs(r0 - r1))
        return out;
    // l is the distance from the first centre to the common chord and h is half that chord. Radii
    // 5 and 5 with centres 6 apart give l = 36 / 12 = 3 and h = 4. The max guards the square root
    // when rounding makes touching circles slightly negative.
    const double l = (r0 * r0 - r1 * r1 + d * d) / (2 * d);
    const double h = std::sqrt(std::max(0.0, r0 * r0 - l * l));
    const double mx = x0 + l * dx / d, my = y0 + l * dy / d;
    out.emplace_back(mx + h * dy / d, my - h * dx / d);
    out.emplace_back(mx - h * dy / d, my + h * dx / d);
    return out;
}

// Runs the passes over a vector of edges owned by the caller. The tree's entries point into that
// vector, so it must not grow or be reordered while this object lives. Edges are moved in place,
// but the tree keeps the boxes they had at construction.
class TRIMMER {
public:
    TRIMMER(std::vector<TRIM_EDGE>& edges, uint32_t connect, uint32_t clip_length, double fraction,
            std::list<EDGE>& bridges)
        : edges_(edges), connect_(connect), clip_length_(clip_length), fraction_(fraction),
          bridges_(bridges) {
        lRECT bounds;
        for (const TRIM_EDGE& t : edges_)
            bounds.include(t.e.box());
        tree_.init(bounds, uint32_t(edges_.size()));
        for (TRIM_EDGE& t : edges_)
            if (!t.e.is_invalid())
                tree_.insert({nullptr, &t, t.e.box()});
    }

    // An edge is done when its two connected bits are both set. A duplicate found in the
    // connectivity step is done as well, which keeps it from being changed and listed for deletion
    // a second time.
    void mark_done() {
        for (TRIM_EDGE& t : edges_)
            t.done = (t.e.state & 3) == 3;
    }

    // Runs a pass over every loose edge, start then end, skipping connected ends.
    template <class F> void each_loose_end(F&& pass) {
        for (TRIM_EDGE& a : edges_) {
            if (a.done || a.e.is_invalid())
                continue;
            // Freedom is tested just before each end's turn, because handling the start can also
            // connect the end: join picks the nearest pair of free ends, not necessarily the one
            // it was called for.
            for (int which = 0; which < 2; ++which)
                if (is_free(a.e, which))
                    pass(a, which);
        }
    }

    // Looks for the earlier edge whose free end can meet this one with the smallest total change,
    // measured as the sum of the two moved shares of edge length. Moving 50 of 1000 and 40 of 400
    // scores 0.05 + 0.1 = 0.15. The start value of 1.0 means a pair scoring 1 or more is not
    // taken, whatever the fraction allows.
    void pair_clip(TRIM_EDGE& a, int wa) {
        const lPOINT current = end_of(a.e, wa);
        double best = 1.0;
        TRIM_EDGE* best_b = nullptr;
        int best_wb = 0;
        lPOINT best_point;
        lPOLY_EDGE al = a.e.edge;
        al.extend(lengthening_of(a.e));
        // The lengthened edges may meet beyond both boxes, by at most the clip length.
        const lRECT box = grown_box(a.e.box(), std::min<int64_t>(clip_length_, MAX_VALID_COORD));
        tree_.query(box, [&](BOX_TREE_ENTRY& entry) {
            auto* b = static_cast<TRIM_EDGE*>(entry.item);
            // Only edges of lower order are considered, so a pair is tried from its later edge
            // alone and not twice.
            if (b == &a || b->done || b->order >= a.order || !has_free_end(b->e))
                return;
            lPOLY_EDGE bl = b->e.edge;
            bl.extend(lengthening_of(b->e));
            lPOINT p;
            if (!nearer_point(edge_meeting_points(al, bl), current, p))
                return;
            // A point nearer to the opposite end belongs to that end, which has its own turn.
            if (rounded_distance(p, current) > rounded_distance(p, end_of(a.e, 1 - wa)))
                return;
            const int wb =
                rounded_distance(p, b->e.start_point()) <= rounded_distance(p, b->e.end_point())
                    ? 0
                    : 1;
            // If the end of b nearest the point is already connected the pair is dropped; b's
            // other end is not tried in its place.
            if (!is_free(b->e, wb))
                return;
            const double la = piece_length(a.e, wa, p), lb = piece_length(b->e, wb, p);
            if (la > double(clip_length_) || lb > double(clip_length_))
                return;
            const double fa = la / a.e.length(), fb = lb / b->e.length();
            // The tests are negated so that NaN is refused too: a zero-length edge can give 0 / 0,
            // and any comparison with that is false.
            if (!(fa <= fraction_) || !(fb <= fraction_))
                return;
            if (fa + fb < best) {
                best = fa + fb;
                best_b = b;
                best_wb = wb;
                best_point = p;
            }
        });
        if (best_b) {
            // Both ends get the identical integer point, so the two edges really share it. This
            // happens after the query, so the candidates were all measured against the unmoved
            // edge.
            apply_end(a.e, wa, best_point);
            apply_end(best_b->e, best_wb, best_point);
        }
    }

    void connect(TRIM_EDGE& a, int wa) {
        const lPOINT current = end_of(a.e, wa);
        const bool unlimited = connect_ == UINT32_MAX;
        // The search accepts distances below best, so a limit of 100 starts at 101 to let a gap of
        // exactly 100 through. UINT32_MAX stands for no limit and is kept apart because adding 1
        // would wrap it to 0.
        uint32_t best = unlimited ? UINT32_MAX : connect_ + 1;
        TRIM_EDGE* found = nullptr;
        const lRECT box = grown_box(lRECT::of_point(current),
                                    unlimited ? int64_t(INVALID_COORD) * 2 : int64_t(connect_) + 1);
        tree_.query(box, [&](BOX_TREE_ENTRY& entry) {
            auto* b = static_cast<TRIM_EDGE*>(entry.item);
            if (b == &a || b->done || b->order >= a.order || !has_free_end(b->e))
                return;
            for (int wb = 0; wb < 2; ++wb) {
                if (!is_free(b->e, wb))
                    continue;
                const uint32_t d = rounded_distance(current, end_of(b->e, wb));
                // Edges that already touch or cross need no connection. The distance is compared
                // first, so the intersection is computed only for candidates that would win.
                if (d < best && edge_meeting_points(a.e.edge, b->e.edge).empty()) {
                    best = d;
                    found = b;
                }
            }
        });
        if (found)
            join(a, *found);
    }

    void join(TRIM_EDGE& a, TRIM_EDGE& b) {
        // The pair of free ends nearest each other, (end, end) first.
        int ca = -1, cb = -1;
        uint32_t nearest = UINT32_MAX;
        for (auto [wa, wb] : {std::pair{1, 1}, {1, 0}, {0, 1}, {0, 0}}) {
            if (!is_free(a.e, wa) || !is_free(b.e, wb))
                continue;
            const uint32_t d = rounded_distance(end_of(a.e, wa), end_of(b.e, wb));
            // The comparison is strict, so on equal distances the pair listed first stays chosen.
            if (ca < 0 || d < nearest) {
                ca = wa;
                cb = wb;
                nearest = d;
            }
        }
        if (ca < 0)
            return;
        const lPOINT pa = end_of(a.e, ca), pb = end_of(b.e, cb);
        const std::vector<dPOINT> meet = carriers_meet(a.e, b.e);
        bool extended = false;
        if (!meet.empty()) {
            dPOINT x = meet[0];
            if (meet.size() > 1 && std::hypot(meet[1].x - pa.x, meet[1].y - pa.y) <
                                       std::hypot(meet[0].x - pa.x, meet[0].y - pa.y))
                x = meet[1];
            // The crossing of nearly parallel carriers can lie very far away; it must be in
            // coordinate range before it is rounded to int32.
            if (std::fabs(x.x) < MAX_VALID_COORD && std::fabs(y_of(x)) < MAX_VALID_COORD) {
                const lPOINT p(int32_t(std::lround(x.x)), int32_t(std::lround(x.y)));
                // The move is tried on copies, since the directions must be taken at the new
                // corner and the real edges must stay as they are if it is refused.
                EDGE ma = a.e, mb = b.e;
                move_end(ma, ca, p);
                move_end(mb, cb, p);
                const dPOINT da = direction_into(ma, ca), db = direction_into(mb, cb);
                const double na = std::hypot(da.x, da.y), nb = std::hypot(db.x, db.y);
                // Both directions point from the corner into their edges, so a straight
                // continuation gives 180 degrees, a square corner 90 and an edge folding back on
                // the other nearly 0. A direction of zero length counts as 0 and fails the limit
                // below.
                const double angle =
                    na > 0 && nb > 0 ? std::acos(std::clamp((da.x * db.x + da.y * db.y) / (na * nb),
                                                            -1.0, 1.0)) *
                                           180.0 / M_PI
                                     : 0.0;
                const bool within =
                    connect_ == UINT32_MAX ||
                    (rounded_distance(p, pa) <= connect_ && rounded_distance(p, pb) <= connect_);
                // Neither end may travel further than the connect distance, and neither edge may
                // finish with its start on its end.
                if (angle >= k_min_meeting_angle && within && ma.start_point() != ma.end_point() &&
                    mb.start_point() != mb.end_point()) {
                    apply_end(a.e, ca, p);
                    apply_end(b.e, cb, p);
                    extended = true;
                }
            }
        }
        if (!extended) {
            // The bridge runs straight between the two free ends, takes its region from a and has
            // no source item.
            bridges_.push_back(EDGE::straight(END_PTS(pa, pb), a.e.region, nullptr));
            // Only the connected bits are set here, not the changed bit: the two edges keep their
            // shape, so they are neither copied to the result nor deleted.
            a.e.state |= connected_bit(ca);
            b.e.state |= connected_bit(cb);
        }
    }

    // Cuts an overshooting end back to a crossing with another edge. Only this edge moves, so the
    // other one may be of any order and already connected. With a fraction of 0.1, a 1000 long
    // edge crossed 50 before its end has a share of 0.05 and is shortened to 950.
    void single_clip(TRIM_EDGE& a, int wa) {
        const lPOINT current = end_of(a.e, wa);
        double best = fraction_;
        bool found = false;
        lPOINT best_point;
        tree_.query(a.e.box(), [&](BOX_TREE_ENTRY& entry) {
            auto* b = static_cast<TRIM_EDGE*>(entry.item);
            if (b == &a || b->e.item == a.e.item)
                return;
            lPOINT p;
            if (!nearer_point(edge_meeting_points(a.e.edge, b->e.edge), current, p))
                return;
            if (rounded_distance(p, current) > rounded_distance(p, end_of(a.e, 1 - wa)))
                return;
            const double l = piece_length(a.e, wa, p);
            if (l > double(clip_length_))
                return;
            const double f = l / a.e.length();
            // A share of 0 means the end already lies on the other edge, so there is nothing to
            // cut; NaN comes from an edge of zero length.
            if (!(f > 0) || std::isnan(f))
                return;
            // Keeps the smallest share, so the end is cut back as little as possible; a share
            // equal to the allowed fraction still counts.
            if (best >= f) {
                best = f;
                best_point = p;
                found = true;
            }
        });
        if (found)
            apply_end(a.e, wa, best_point);
    }

    // The box tree of all the edges (their boxes as they were given).
    BOX_TREE& tree() { return tree_; }

private:
    static double y_of(const dPOINT& p) { return p.y; }

    std::vector<TRIM_EDGE>& edges_;
    uint32_t connect_;
    uint32_t clip_length_;
    double fraction_;
    std::list<EDGE>& bridges_;
    BOX_TREE tree_;
};

} // namespace

// The element list is both input and output: on return it holds the items the caller is to delete,
// not the ones passed in. Whatever result held before is discarded.
void trim_traces(DBP_LIST& elements, uint32_t connect_distance, uint32_t clip_length,
                 double clip_fraction, std::list<EDGE>& result) {
    result.clear();
    std::vector<TRIM_EDGE> edges;
    for (const DBP& d : elements.items) {
        // A full circle has no loose ends, so it is left out altogether: it is neither changed nor
        // deleted, and other traces are not clipped against it.
        if (d.kind() == KIND_ARC && static_cast<const ARC_ITEM*>(d.item)->arc.is_full_circle())
            continue;
        TRIM_EDGE t;
        t.e = EDGE(d);
        // The index among the edges kept, which can be lower than the element's place in the list
        // because full circles are skipped.
        t.order = edges.size();
        edges.push_back(t);
    }
    DBP_LIST to_delete;
    std::list<EDGE> bridges;
    {
        // Built only once the vector is complete, as the tree stores pointers to its elements.
        TRIMMER trimmer(edges, connect_distance, clip_length, clip_fraction, bridges);

        // Connectivity: shared ends and exact duplicates, each unordered pair once.
        BOX_TREE& tree = trimmer.tree();
        for (TRIM_EDGE& t : edges) {
            if (t.e.is_invalid())
                continue;
            EDGE& e = t.e;
            tree.any_entry(
                [&](BOX_TREE_ENTRY& entry) {
                    auto* c = static_cast<TRIM_EDGE*>(entry.item);
                    if (c->order >= t.order)
                        return false;
                    const lPOINT es = e.start_point(), ee = e.end_point();
                    const lPOINT cs = c->e.start_point(), ce = c->e.end_point();
                    const bool s_shared = es == cs || es == ce;
                    const bool e_shared = ee == cs || ee == ce;
                    // Both ends shared by two edges of the same kind: the later one is marked
                    // connected, while the earlier keeps its own bits, so the ends of the copy
                    // that survives can still be treated as loose.
                    if (s_shared && e_shared && e.is_arc() == c->e.is_arc()) {
                        e.state |= TRIM_START_CONNECTED | TRIM_END_CONNECTED;
                        // Edges whose regions have different slots are not duplicates of each
                        // other, even when they coincide.
                        if (e.region->slot != c->e.region->slot)
                            return true;
                        // Two straight edges with the same ends coincide in either direction, but
                        // arcs with the same ends may bulge differently and must be compared in
                        // full.
                        if (!e.is_arc() || e.as_arc().same_as(c->e.as_arc()))
                            to_delete.items.push_back(e.element());
                        return true;
                    }
                    // The earlier edge is marked here as well, because it skips later ones in its
                    // own turn and would not find this contact itself.
                    if (cs == es || cs == ee)
                        c->e.state |= TRIM_START_CONNECTED;
                    if (ce == es || ce == ee)
                        c->e.state |= TRIM_END_CONNECTED;
                    if (s_shared)
                        e.state |= TRIM_START_CONNECTED;
                    if (e_shared)
                        e.state |= TRIM_END_CONNECTED;
                    return (e.state & 3) == 3;
                },
                e.box());
        }

        trimmer.mark_done();
        // A distance of zero switches the pass off. Pair clipping comes before connecting so that
        // ends which can meet directly are not bridged.
        if (clip_length != 0)
            trimmer.each_loose_end([&](TRIM_EDGE& a, int w) { trimmer.pair_clip(a, w); });
        if (connect_distance != 0)
            trimmer.each_loose_end([&](TRIM_EDGE& a, int w) { trimmer.connect(a, w); });
        if (clip_length != 0) {
            // Taken anew so that edges completed by the first two passes are skipped. Clipping
            // against a single edge comes last, for ends that found no partner.
            trimmer.mark_done();
            trimmer.each_loose_end([&](TRIM_EDGE& a, int w) { trimmer.single_clip(a, w); });
        }
    }
    // Changed edges appear in input order with the bridges after them. The element behind a
    // changed edge is listed for deletion because the edge in the result replaces it.
    for (const TRIM_EDGE& t : edges)
        if (t.e.state & TRIM_CHANGED) {
            result.push_back(t.e);
            to_delete.items.push_back(t.e.element());
        }
    result.splice(result.end(), bridges);
    elements.items.swap(to_delete.items);
}
