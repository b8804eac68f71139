/*
 * Finds where trace segments cross the grown outlines of pads that share one zone, and places
 * points from those crossings towards the pad positions. The constructor sorts the pads once;
 * add_segment then orders a segment, narrows the pads to those within reach in x, tests both ends
 * and computes the crossings. Results gather in contacts_, which run_end and emit_points read back
 * by element number. End tests compare whole units while crossings are solved in doubles, so the
 * two can disagree close to an outline, and add_segment carries fallbacks for that.
 */
#include "editing/fillet_contacts.h"

#include "database/APERTURE.h"
#include "foundation/round_to_int.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fillet_contacts {

namespace {

// Rounding to whole units gives the round outlines a small tolerance: a distance of 10.4 still
// passes a radius of 10, while 10.5 becomes 11 and fails.
int64_t rounded_length(int64_t dx, int64_t dy) {
    return std::llround(std::hypot(double(dx), double(dy)));
}

lPOINT point_at(const END_PTS& s, double t) {
    return lPOINT(round_to_int(s.p1.x + t * (double(s.p2.x) - s.p1.x)),
                  round_to_int(s.p1.y + t * (double(s.p2.y) - s.p1.y)));
}

// The parameter interval of the line p1 + t (p2 - p1) inside a circle (relative coordinates).
bool circle_interval(double x1, double y1, double dx, double dy, double r, double& t0,
                     double& t1) {
    // Putting the line into the circle equation gives a t^2 + b t + c = 0. From (-100, 0) with
    // direction (200, 0) and r = 50: a = 40000, b = -40000, c = 7500, q = 20000, so the interval
    // is 0.25 to 0.75.
    const double a = dx * dx + dy * dy;
    // A zero-length segment has no direction, and the divisions below would be by zero.
    if (a == 0)
        return false;
    const double b = 2 * (x1 * dx + y1 * dy);
    const double c = x1 * x1 + y1 * y1 - r * r;
    const double disc = b * b - 4 * a * c;
    // The line misses the circle. A tangent gives disc = 0 and t0 == t1, which add_segment does
    // not count as a crossing.
    if (disc < 0)
        return false;
    const double q = std::sqrt(disc);
    t0 = (-b - q) / (2 * a);
    t1 = (-b + q) / (2 * a);
    return true;
}

// The interval inside the box |x| <= hx, |y| <= hy (Liang-Barsky).
bool box_interval(double x1, double y1, double dx, double dy, double hx, double hy, double& t0,
                  double& t1) {
    // The line starts out unbounded and the four sides cut it down, so the result may reach
    // outside 0..1.
    t0 = -1e300;
    t1 = 1e300;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 + hx, hx - x1, y1 + hy, hy - y1};
    for (int k = 0; k < 4; ++k) {
        // The line runs parallel to this side: it is either beyond it for its whole length, or not
        // limited by it.
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    return t0 <= t1;
}

// Segment order: entries before exits at the same point.
bool before(const END_PTS& s, const INT_P& a, const INT_P& b) {
    // Must choose the axis as order_segment does, so that ascending keys run from p1 to p2.
    const bool by_x = std::llabs(int64_t(s.p2.x) - s.p1.x) >= std::llabs(int64_t(s.p2.y) - s.p1.y);
    const int64_t ka1 = by_x ? a.at.x : a.at.y, kb1 = by_x ? b.at.x : b.at.y;
    if (ka1 != kb1)
        return ka1 < kb1;
    const int64_t ka2 = by_x ? a.at.y : a.at.x, kb2 = by_x ? b.at.y : b.at.x;
    if (ka2 != kb2)
        return ka2 < kb2;
    // Relies on CONTACT_ENTRY being less than CONTACT_EXIT. Where one zone ends exactly as another
    // begins, the depth count then stays above zero and both contacts become covered.
    return a.kind < b.kind;
}

} // namespace

bool classify_pad_zone(const APERTURE& pad, int shape, bool strict, PAD_ZONE_CLASS& out) {
    const lPOINT size = pad.get_size(true);
    // A negative size is raised to 0 first, since the unsigned cast would turn it into a huge one.
    out.half_extent = half_extent(uint32_t(std::max(size.x, 0)), uint32_t(std::max(size.y, 0)));
    switch (shape) {
    case k_shape_circle:
    case k_shape_target:
    case k_shape_undefined:
    case k_shape_drill:
        out.zone_class = PAD_ZONE_ROUND;
        break;
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_octagon:
    case k_shape_rounded_rect:
        out.zone_class = PAD_ZONE_RECTANGLE;
        break;
    case k_shape_obround:
    case k_shape_obround_x:
        out.zone_class = out.half_extent.x >= out.half_extent.y ? PAD_ZONE_OBLONG_X
                                                                : PAD_ZONE_OBLONG_Y;
        break;
    case k_shape_thermal:
        out.zone_class = PAD_ZONE_UNSUPPORTED;
        break;
    default:
        out.zone_class = strict ? PAD_ZONE_UNSUPPORTED : PAD_ZONE_RECTANGLE;
        break;
    }
    return out.zone_class != PAD_ZONE_UNSUPPORTED;
}

END_PTS order_segment(const END_PTS& s) {
    // The differences are taken in 64 bits because a span between two 32-bit coordinates may not
    // fit in 32. For example (10, 5) to (0, 0) is ordered by x and comes back as (0, 0) to (10,
    // 5).
    const bool by_x = std::llabs(int64_t(s.p2.x) - s.p1.x) >= std::llabs(int64_t(s.p2.y) - s.p1.y);
    const bool swap = by_x ? (s.p1.x > s.p2.x || (s.p1.x == s.p2.x && s.p1.y > s.p2.y))
                           : (s.p1.y > s.p2.y || (s.p1.y == s.p2.y && s.p1.x > s.p2.x));
    return swap ? END_PTS{s.p2, s.p1} : s;
}

TRACE_PAD_CONTACTS::TRACE_PAD_CONTACTS(const PAD_ZONE_CLASS& zone, std::vector<CONTACT_PAD> pads)
    : zone_(zone), pads_(std::move(pads)) {
    // add_segment's binary search needs this order. A contact's pad number refers to the sorted
    // position, not to the caller's original one; the pad's id still carries the caller's number.
    std::stable_sort(pads_.begin(), pads_.end(),
                     [](const CONTACT_PAD& a, const CONTACT_PAD& b) { return a.pos.x < b.pos.x; });
}

// For an oblong the half width cancels out of the core and only thickens the radius: half extents
// 50 by 20 with half width 5 give ihx 55, ihy 25, icore 30 and iradius 25.
TRACE_PAD_CONTACTS::ZONE TRACE_PAD_CONTACTS::zone_for(int32_t half_width) const {
    ZONE z;
    z.ihx = int64_t(zone_.half_extent.x) + half_width;
    z.ihy = int64_t(zone_.half_extent.y) + half_width;
    switch (zone_.zone_class) {
    case PAD_ZONE_ROUND:
        z.iradius = z.ihx;
        break;
    case PAD_ZONE_OBLONG_X:
        z.icore = z.ihx - z.ihy;
        z.iradius = z.ihy;
        break;
    case PAD_ZONE_OBLONG_Y:
        z.icore = z.ihy - z.ihx;
        z.iradius = z.ihx;
        break;
    default:
        break;
    }
    z.hx = double(z.ihx);
    z.hy = double(z.ihy);
    z.core = double(z.icore);
    z.radius = double(z.iradius);
    return z;
}

bool TRACE_PAD_CONTACTS::inside(const ZONE& z, const lPOINT& p, const lPOINT& c) const {
    const int64_t dx = std::llabs(int64_t(p.x) - c.x), dy = std::llabs(int64_t(p.y) - c.y);
    switch (zone_.zone_class) {
    case PAD_ZONE_ROUND:
        return rounded_length(dx, dy) <= z.iradius;
    case PAD_ZONE_RECTANGLE:
        return dx <= z.ihx && dy <= z.ihy;
    case PAD_ZONE_OBLONG_X:
        // The box test alone would accept the corners. With ihx 55, ihy 25, icore 30 and iradius
        // 25, the offset (45, 20) is 25 from the end centre and passes, while (50, 20) is 28 from
        // it and fails.
        return dx <= z.ihx && dy <= z.ihy &&
               (dx - z.icore < 1 || rounded_length(dx - z.icore, dy) <= z.iradius);
    case PAD_ZONE_OBLONG_Y:
        return dx <= z.ihx && dy <= z.ihy &&
               (dy - z.icore < 1 || rounded_length(dx, dy - z.icore) <= z.iradius);
    default:
        return false;
    }
}

bool TRACE_PAD_CONTACTS::point_in_zone(const lPOINT& p, const lPOINT& centre,
                                       int32_t half_width) const {
    return inside(zone_for(half_width), p, centre);
}

bool TRACE_PAD_CONTACTS::crossing_interval(const ZONE& z, const END_PTS& s, const lPOINT& c,
                                           double& t0, double& t1) const {
    const double x1 = double(s.p1.x) - c.x, y1 = double(s.p1.y) - c.y;
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    switch (zone_.zone_class) {
    case PAD_ZONE_ROUND:
        return circle_interval(x1, y1, dx, dy, z.radius, t0, t1);
    case PAD_ZONE_RECTANGLE:
        return box_interval(x1, y1, dx, dy, z.hx, z.hy, t0, t1);
    case PAD_ZONE_OBLONG_X:
    case PAD_ZONE_OBLONG_Y: {
        // The oblong is the core box and the two end circles; it is convex, so the pieces'
        // intervals join into one.
        const bool along_x = zone_.zone_class == PAD_ZONE_OBLONG_X;
        bool any = false;
        const auto take = [&](bool ok, double a, double b) {
            if (!ok)
                return;
            t0 = any ? std::min(t0, a) : a;
            t1 = any ? std::max(t1, b) : b;
            any = true;
        };
        double a = 0, b = 0;
        take(along_x ? box_interval(x1, y1, dx, dy, z.core, z.hy, a, b)
                     : box_interval(x1, y1, dx, dy, z.hx, z.core, a, b),
             a, b);
        for (int side : {-1, 1}) {
            const double ox = along_x ? side * z.core : 0, oy = along_x ? 0 : side * z.core;
            take(circle_interval(x1 - ox, y1 - oy, dx, dy, z.radius, a, b), a, b);
        }
        return any;
    }
    default:
        return false;
    }
}

size_t TRACE_PAD_CONTACTS::add_segment(const CONTACT_TRACE& trace) {
    const END_PTS s = order_segment(trace.seg);
    const ZONE z = zone_for(trace.half_width);
    const size_t first = contacts_.size();
    INT_P base;
    base.seg_p1 = s.p1;
    base.seg_p2 = s.p2;
    base.element = trace.element;
    base.dcode_slot = trace.slot;
    base.half_width = trace.half_width;
    // No zone reaches further than ihx from its pad in x, so pads outside this range cannot touch
    // the segment. The sum is 64-bit and cannot overflow.
    const int64_t xmin = std::min(s.p1.x, s.p2.x) - z.ihx, xmax = std::max(s.p1.x, s.p2.x) + z.ihx;
    auto it = std::lower_bound(pads_.begin(), pads_.end(), xmin,
                               [](const CONTACT_PAD& p, int64_t x) { return p.pos.x < x; });
    bool covered = false;
    int depth = 0;
    const auto add = [&](const lPOINT& at, int32_t kind, size_t pad) {
        INT_P c = base;
        c.at = at;
        c.kind = kind;
        c.pad = uint32_t(pad + 1);
        contacts_.push_back(c);
    };
    for (; it != pads_.end() && it->pos.x <= xmax; ++it) {
        const size_t k = size_t(it - pads_.begin());
        const lPOINT& c = it->pos;
        const bool start_in = inside(z, s.p1, c), end_in = inside(z, s.p2, c);
        double t0 = 0, t1 = 1;
        const bool crosses = crossing_interval(z, s, c, t0, t1);
        // The start can pass the rounded test while the exact line misses the zone; the exit then
        // falls back to the start point, which emit_points skips. In the same way an entry falls
        // back to the segment's end.
        if (start_in) {
            if (end_in)
                covered = true;
            else
                add(point_at(s, std::clamp(crosses ? t1 : 0.0, 0.0, 1.0)), CONTACT_EXIT, k);
            // Before the sweep, depth is the number of zones that hold the start point.
            ++depth;
        } else if (end_in) {
            add(point_at(s, std::clamp(crosses ? t0 : 1.0, 0.0, 1.0)), CONTACT_ENTRY, k);
        } else if (crosses && t0 > 0 && t1 < 1 && t1 > t0) {
            // Both ends are outside, so the crossing counts only if it lies strictly within the
            // segment; otherwise just the line's extension meets the pad.
            add(point_at(s, t0), CONTACT_ENTRY, k);
            add(point_at(s, t1), CONTACT_EXIT, k);
        }
    }
    if (covered) {
        // Some zone holds both ends. The marker keeps the trace present in the list even though no
        // outline was crossed; if other pads did give contacts, those are covered instead and no
        // marker is added.
        if (contacts_.size() == first) {
            INT_P c = base;
            c.at = s.p1;
            c.kind = CONTACT_COVERED;
            c.pad = 0;
            contacts_.push_back(c);
        } else {
            for (size_t k = first; k < contacts_.size(); ++k)
                contacts_[k].kind = CONTACT_COVERED;
        }
        return contacts_.size() - first;
    }
    std::stable_sort(contacts_.begin() + std::ptrdiff_t(first), contacts_.end(),
                     [&](const INT_P& a, const INT_P& b) { return before(s, a, b); });
    // Sweeps along the segment counting the open zones. With zones at 10..30 and 20..40, the entry
    // at 10 and the exit at 40 stay, while the entry at 20 and the exit at 30 become covered.
    for (size_t k = first; k < contacts_.size(); ++k) {
        INT_P& c = contacts_[k];
        if (c.kind == CONTACT_ENTRY) {
            if (depth > 0)
                c.kind = CONTACT_COVERED;
            ++depth;
        } else {
            --depth;
            if (depth > 0)
                c.kind = CONTACT_COVERED;
        }
    }
    return contacts_.size() - first;
}

// Depends on the contacts of one element being adjacent. A start at the end of the list returns
// itself, an empty run.
size_t TRACE_PAD_CONTACTS::run_end(size_t first) const {
    size_t k = first;
    while (k < contacts_.size() && contacts_[k].element == contacts_[first].element)
        ++k;
    return k;
}

int TRACE_PAD_CONTACTS::emit_points(
    size_t first, int32_t offset,
    const std::function<void(const lPOINT&, const INT_P&)>& emit) const {
    int n = 0;
    for (size_t k = first, end = run_end(first); k < end; ++k) {
        const INT_P& c = contacts_[k];
        // This check has to come before pad_of, which subtracts one from the pad number and has no
        // entry for 0.
        if (c.kind == CONTACT_COVERED || c.pad == 0)
            continue;
        if (c.kind == CONTACT_EXIT && c.at == c.seg_p1)
            continue;
        const lPOINT& p = pad_of(c).pos;
        const double dx = double(p.x) - c.at.x, dy = double(p.y) - c.at.y;
        const double len = std::hypot(dx, dy);
        const double step = double(c.half_width) + offset;
        lPOINT at = c.at;
        // A contact exactly on the pad's position has no direction and is emitted unmoved.
        // Otherwise, a contact at (100, 0) of a pad at (0, 0) with step 15 gives (85, 0).
        if (len > 0)
            at = lPOINT(round_to_int(c.at.x + dx * step / len),
                        round_to_int(c.at.y + dy * step / len));
        emit(at, c);
        ++n;
    }
    return n;
}

} // namespace fillet_contacts
