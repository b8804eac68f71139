/*
 * Decides whether the piece of boundary that leaves a crossing lies inside the other side.
 * start_piece and start_piece_shared begin at `current`, lay out the piece from `position` to
 * `target`, which is the next event or an edge end, answer 0 if it runs along the other boundary,
 * and otherwise sample points on it through the `inside` callback. `current` and the sorted `view`
 * must be set before either is called. `step` has to match position and target at all times,
 * because the choice of samples and the handling of short pieces hang on it; set_piece,
 * next_vertex and seek_next keep it up to date.
 */
#include "polyops/EDGE_WALKER.h"

#include "foundation/round_to_int.h"
#include "geometry/PIP_TOLERANCE_SCOPE.h"
#include "geometry/lPOLY.h"
#include "polysets/pkPOLY.h"

#include <algorithm>
#include <cmath>

// Holds the walker's edge index while an inside test runs, for code that the test calls. It is one
// variable for all walkers, so their tests must not run at the same time.
int32_t g_walk_edge_index = -1;

namespace {

constexpr double k_pi = 3.14159265358979323846;

double chebyshev(const dPOINT& a, const dPOINT& b) {
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

dPOINT point_of(const EDGE_CROSSING& r) {
    return {r.x, r.y};
}

lpEDGE_PTR following(const lpEDGE_PTR& e) {
    return {e.poly, e.poly->next_vertex_index(e.index)};
}

bool is_arc_edge(const lpEDGE_PTR& e) {
    return e.poly->is_arc_vertex(e.index);
}

// The published edge index lasts for one inside test.
class EDGE_INDEX_SCOPE {
public:
    // The earlier value is kept and put back, so nested tests work and an exception leaves the
    // index as it was.
    explicit EDGE_INDEX_SCOPE(int32_t index) : saved_(g_walk_edge_index) {
        g_walk_edge_index = index;
    }
    ~EDGE_INDEX_SCOPE() { g_walk_edge_index = saved_; }
    EDGE_INDEX_SCOPE(const EDGE_INDEX_SCOPE&) = delete;
    EDGE_INDEX_SCOPE& operator=(const EDGE_INDEX_SCOPE&) = delete;

private:
    int32_t saved_;
};

} // namespace

// The larger of the two axis distances between the ends, so for an arc it can be much less than
// the length along it.
void EDGE_WALKER::update_step() {
    step = chebyshev(position, target);
}

void EDGE_WALKER::set_piece(const lpEDGE_PTR& e, const dPOINT& from, const dPOINT& to) {
    edge = e;
    position = from;
    target = to;
    update_step();
}

// The look-up goes to the events, so coincident records end a piece just as crossings do. If an
// event sits on the vertex itself, step becomes 0.
void EDGE_WALKER::next_vertex() {
    edge = following(edge);
    position = dPOINT(edge.start_point());
    next = const_cast<EDGE_CROSSING*>(first_crossing_of_edge(view.events, edge));
    target = next ? point_of(*next) : dPOINT(edge.end_point());
    update_step();
}

// Position must be set beforehand, since step and the result are measured from it. The result
// tells whether the way to the target is more vertical than horizontal.
bool EDGE_WALKER::seek_next(const EDGE_CROSSING* key) {
    const EDGE_CROSSING* n = nullptr;
    // The key may live in either array of this side: look it up in the events by position.
    const EDGE_CROSSING* end = view.events.data() + view.events.size();
    const EDGE_CROSSING* at = first_crossing_of_edge(view.events, key->edge);
    const lPOINT kp = key->point();
    const lPOLY_EDGE e = key->edge.poly->get_edge(key->edge.index);
    for (; at && at < end && at->edge.poly == key->edge.poly && at->edge.index == key->edge.index;
         ++at) {
        // Only a point strictly further along the edge counts, so all records at the key's own
        // rounded point are taken as one.
        if (at->point() != kp && e.compare_positions(kp, at->point()) < 0) {
            n = at;
            break;
        }
    }
    next = const_cast<EDGE_CROSSING*>(n);
    target = n ? point_of(*n) : dPOINT(key->edge.end_point());
    update_step();
    return std::fabs(target.y - position.y) > std::fabs(target.x - position.x);
}

dPOINT EDGE_WALKER::point_at_fraction(double f) const {
    const lPOLY_EDGE e = edge.poly->get_edge(edge.index);
    if (!e.is_arc()) {
        const lPOINT a = e.start_point(), b = e.end_point();
        // The longer axis is interpolated and the other coordinate taken from the edge's own end
        // points, which keeps the sample on the edge. On (0,0)-(100,50), from (20,10) to (60,30)
        // at 0.5, x is 40 and y is 40 * 50 / 100 = 20.
        const bool x_major = std::llabs(int64_t(b.x) - a.x) >= std::llabs(int64_t(b.y) - a.y);
        if (x_major) {
            const double x = position.x + (target.x - position.x) * f;
            // Equal x with the x axis as the longer one means an edge of zero length, where the
            // slope would divide by zero.
            const double y = a.x == b.x ? position.y
                                        : a.y + (x - a.x) * double(int64_t(b.y) - a.y) /
                                                    double(int64_t(b.x) - a.x);
            return {x, a.y == b.y ? double(a.y) : y};
        }
        const double y = position.y + (target.y - position.y) * f;
        const double x = a.x + (y - a.y) * double(int64_t(b.x) - a.x) / double(int64_t(b.y) - a.y);
        return {a.x == b.x ? double(a.x) : x, y};
    }
    // On an arc: the angle interpolated clockwise from position to target.
    dPOINT from = position, to = target;
    double t = f;
    // A counter-clockwise piece is measured backwards. From 0 to 90 degrees at 0.25, the ends swap
    // and t is 0.75, so the angle is 90 - 67.5 = 22.5 degrees, as wanted.
    if (e.is_ccw()) {
        std::swap(from, to);
        t = 1.0 - f;
    }
    const dPOINT c(e.centre);
    const double a0 = std::atan2(from.y - c.y, from.x - c.x);
    double a1 = std::atan2(to.y - c.y, to.x - c.x);
    // Brings the end angle below the start so that the sweep runs clockwise: from 10 to 170
    // degrees becomes 10 to -190, and its half is -90.
    while (a1 > a0)
        a1 -= 2.0 * k_pi;
    const double a = a0 + (a1 - a0) * t;
    const double r0 = (from - c).length(), r1 = (to - c).length();
    double r;
    // If the radii differ after rounding, a sample within 5 degrees of an end takes that end's
    // radius and one in between takes the mean.
    if (round_to_int(r0) == round_to_int(r1)) {
        r = double(round_to_int(r0));
    } else {
        auto near_angle = [&](const dPOINT& p) {
            // The remainder folds the difference into half a turn either way, so angles on both
            // sides of 180 degrees still count as near.
            double d = std::fabs(std::remainder(std::atan2(p.y - c.y, p.x - c.x) - a, 2.0 * k_pi));
            return d <= 5.0 * k_pi / 180.0;
        };
        r = near_angle(to) ? r1 : near_angle(from) ? r0 : (r0 + r1) / 2.0;
    }
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

bool EDGE_WALKER::point_at_fraction_inside(double fraction) {
    return inside && inside(other, point_at_fraction(fraction));
}

// One sample inside is enough for true. The tolerance and the published index hold for all samples
// of the call and are restored on return.
bool EDGE_WALKER::piece_inside(bool fine, bool direct, std::initializer_list<double> fractions) {
    PIP_TOLERANCE_SCOPE tolerance(fine);
    EDGE_INDEX_SCOPE published(edge.index);
    // On a piece this short the fractions would fall almost together, so the middle of its ends is
    // tested, then 0.9. `direct` matters only here: it asks the other polygon itself and skips the
    // callback.
    if (step < 4.0) {
        const dPOINT m((position.x + target.x) / 2.0, (position.y + target.y) / 2.0);
        if (direct)
            return other && other->point_test(m, 1) == 0;
        if (inside && inside(other, m))
            return true;
        return point_at_fraction_inside(0.9);
    }
    for (double f : fractions) {
        // A negative fraction ends the list early.
        if (f < 0.0)
            break;
        if (point_at_fraction_inside(f))
            return true;
    }
    return false;
}

bool EDGE_WALKER::piece_inside_fine() {
    PIP_TOLERANCE_SCOPE tolerance(true);
    EDGE_INDEX_SCOPE published(edge.index);
    if (step > 9.0 && point_at_fraction_inside(0.2))
        return true;
    return point_at_fraction_inside(0.7);
}

// More than a test: when the edges do run against each other it also flags the current records of
// this walker and its partner. When they do not, nothing changes.
bool EDGE_WALKER::mark_if_against(const lpEDGE_PTR& e, bool fine) {
    if (!edges_run_against(edge, e, fine))
        return false;
    if (current)
        current->flags |= CROSSING_COINCIDENT;
    if (partner && partner->current)
        partner->current->flags |= CROSSING_COINCIDENT;
    return true;
}

bool EDGE_WALKER::coincident_at_start(bool straight_pair, bool check_next_other) {
    const lpEDGE_PTR& o = current->other;
    if (straight_pair) {
        // Two straight edges that meet at two different points must lie along each other, so no
        // geometry test is needed.
        if (check_next_other && next && next->other.poly == o.poly && next->other.index == o.index)
            return true;
        if (position.round() == o.start_point())
            return true;
    }
    return mark_if_against(o, true);
}

// A shared piece is judged by its middle alone, and `direct` has no effect on it.
int EDGE_WALKER::test_piece(bool fine, bool direct, bool shared) {
    if (shared)
        return piece_inside(fine, false, {0.5}) ? 1 : 0;
    return piece_inside(fine, direct, {0.5, 0.25, 0.75}) ? 1 : 0;
}

int EDGE_WALKER::judge_piece_to_next(bool direct, bool check_next_other) {
    if (step <= 0.3) {
        // The status bit tells this 0 apart from the 0 of a piece that lies outside.
        status |= WALKER_ZERO_PIECE;
        return 0;
    }
    const bool straight_pair = !is_arc_edge(edge) && !is_arc_edge(current->other);
    if (coincident_at_start(straight_pair, check_next_other))
        return 0;
    return test_piece(true, direct, false);
}

int EDGE_WALKER::start_piece(bool direct) {
    status = 0;
    set_piece(current->edge, point_of(*current), dPOINT(current->edge.end_point()));
    const bool fine = true;
    if (step <= 0.3) {
        // The crossing sits at the edge's end: the piece starts on the following edge.
        next_vertex();
        if (next)
            return judge_piece_to_next(direct, true);
        if (mark_if_against(current->other, true))
            return 0;
        const lpEDGE_PTR after = following(edge);
        const EDGE_CROSSING* c = first_crossing_of_edge(view.events, after);
        if (!c) {
            if (!(is_arc_edge(after) && after.has_unequal_radii()))
                set_piece(after, dPOINT(after.start_point()), dPOINT(after.end_point()));
        } else if (!(c->flags & CROSSING_RADII_DIFFER) &&
                   step < double(round_to_int(chebyshev(point_of(*c), target)))) {
            set_piece(edge, position, dPOINT(edge.end_point()));
        }
        return test_piece(fine, direct, false);
    }
    seek_next(current);
    if (next)
        return judge_piece_to_next(direct, false);
    if (mark_if_against(current->other, true))
        return 0;
    // The piece runs to the edge's end; a short one is judged together with its continuation.
    const lpEDGE_PTR after = following(edge);
    const EDGE_CROSSING* c = first_crossing_of_edge(view.events, after);
    bool extend = false;
    dPOINT extend_to;
    if (!c) {
        // With no event on the following edge, the piece may be judged as far as that edge's end.
        extend = true;
        extend_to = dPOINT(after.end_point());
    } else {
        const double d = double(round_to_int(chebyshev(dPOINT(edge.end_point()), point_of(*c))));
        extend_to = point_of(*c);
        if (step == 1.0)
            extend = d != 1.0;
        else if (step < d)
            extend =
                step <= 3.0 || !(d / step < 15.0 && (!is_arc_edge(edge) || is_arc_edge(c->edge)));
    }
    if (!extend)
        return test_piece(fine, direct, false);
    // An extended piece runs from the position through the vertex to extend_to: it is judged
    // on its longer part, and the walker is put back afterwards.
    const lpEDGE_PTR saved_edge = edge;
    const dPOINT saved_position = position, saved_target = target;
    EDGE_CROSSING* const saved_next = next;
    const dPOINT vertex(edge.end_point());
    // The longer part gives samples further from the corner, where an inside test is least clear.
    if (chebyshev(vertex, extend_to) > step)
        set_piece(after, vertex, extend_to);
    const int answer = test_piece(fine, direct, false);
    next = saved_next;
    // The caller goes on from the real piece, not from the one that was sampled.
    set_piece(saved_edge, saved_position, saved_target);
    return answer;
}

int EDGE_WALKER::start_piece_shared() {
    status = 0;
    // An arc with unequal end radii does not meet its points exactly, so the fine tolerance is
    // given up for it.
    const bool fine = !(current->flags & CROSSING_RADII_DIFFER);
    set_piece(current->edge, point_of(*current), dPOINT(current->edge.end_point()));
    if (step <= 0.3)
        next_vertex();
    else
        seek_next(current);
    if (step <= 0.3) {
        status |= WALKER_ZERO_PIECE;
        return 0;
    }
    // The next event is at most 2 units away, so its other edge is compared as well as that of the
    // current record.
    if (next && chebyshev(position, point_of(*next)) <= 2.0) {
        // Two edges meet at the crossing: coincident when they run along each other.
        const lPOLY_EDGE a = edge.poly->get_edge(edge.index);
        const lPOLY_EDGE b = next->other.poly->get_edge(next->other.index);
        if (!a.is_arc() && !b.is_arc() && edges_run_against(edge, next->other, true))
            return 0;
        if (a.is_arc() && b.is_arc() && a.is_ccw() == b.is_ccw() && a.centre == b.centre &&
            a.radius == b.radius)
            return 0;
    }
    if (mark_if_against(current->other, true))
        return 0;
    return test_piece(fine, false, true);
}
