#include "polyops/shape_match.h"

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/medial_axis.h"
#include "polysets/GRP_QT.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <stdexcept>
#include <vector>

namespace {

// How far a circle found on chords of sagitta s may fall short of the largest: the chords stay
// within s of their arcs and the kit's integer grid adds a sixteenth of a unit or so.
double shortfall(double sagitta) {
    return 2 * (sagitta + 0.1);
}
// The kit's own chords.
constexpr double k_fine_sagitta = 0.25;

// The centre of the circle when it fits (diameter plus 3 above d) and lies inside or on the
// group's outline; else invalid.
lPOINT centre_if_fits(const lPOLYGROUP& group, const INSCRIBED_CIRCLE& c, int32_t d) {
    if (c.radius <= 0 || !(2 * c.radius + 3 > d))
        return lPOINT::invalid();
    lPOLY outline_only(*group.outline());
    outline_only.next = nullptr;
    if (outline_only.contains_point(c.centre.x, c.centre.y) == 0)
        return lPOINT::invalid();
    return c.centre;
}

// The bounded search for the largest inscribed circle (a pole of inaccessibility): the piece's
// box is cut into square cells, each with an upper bound of the clearance any point of it can
// have; the cell with the highest bound is split in four until no cell can beat the best point
// found by more than the precision asked. The bound of a cell is the least of: the clearance of
// its centre plus half its diagonal; the farthest of its corners from one of the segments
// nearest its centre; half the farthest corner sum of the distances from two of them (distance
// to a segment is convex, so over a square it is largest at a corner). The last one is what
// ends the search on long strips: between two parallel sides every cell of the strip is bounded
// by half its width, so the cells stay about as large as the strip is wide.
struct SEG {
    double ax, ay, bx, by;
};

double segment_distance_squared(const SEG& s, double px, double py) {
    const double dx = s.bx - s.ax, dy = s.by - s.ay;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - s.ax) * dx + (py - s.ay) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - (s.ax + t * dx), ey = py - (s.ay + t * dy);
    return ex * ex + ey * ey;
}

double segment_distance(const SEG& s, double px, double py) {
    return std::sqrt(segment_distance_squared(s, px, py));
}

// The group's rings as straight pieces, each arc cut into chords that leave it by at most
// `sagitta`.
void group_segments(const lPOLYGROUP& group, double sagitta, std::vector<SEG>& out) {
    constexpr double two_pi = 6.283185307179586476925286766559;
    for (const lPOLY* p = group.polygons; p; p = p->next) {
        if (!p->coords || p->count < 2 || p->is_open())
            continue;
        for (int32_t i = 0; i < p->used; i += p->vertex_size(i)) {
            const lPOINT a = p->vertex_point(i), b = p->vertex_point(p->next_vertex_index(i));
            if (!p->is_arc_vertex(i) || p->coords[i + 3] <= 0) {
                if (a != b)
                    out.push_back(SEG{double(a.x), double(a.y), double(b.x), double(b.y)});
                continue;
            }
            const double cx = p->coords[i + 1], cy = p->coords[i + 2], r = p->coords[i + 3];
            const bool ccw = (p->coords[i + 4] & ARC_VERTEX_CCW) != 0;
            const double a0 = std::atan2(a.y - cy, a.x - cx), a1 = std::atan2(b.y - cy, b.x - cx);
            double sweep = ccw ? a1 - a0 : a0 - a1;
            while (sweep < 0)
                sweep += two_pi;
            while (sweep >= two_pi)
                sweep -= two_pi;
            if (a == b)
                sweep = two_pi;
            const double step = r > sagitta ? 2 * std::acos(1 - sagitta / r) : two_pi / 4;
            const int n = std::clamp(int(std::ceil(sweep / step)), 1, 4096);
            double x = a.x, y = a.y;
            for (int k = 1; k < n; ++k) {
                const double t = a0 + (ccw ? 1 : -1) * sweep * k / n;
                const double nx = cx + r * std::cos(t), ny = cy + r * std::sin(t);
                out.push_back(SEG{x, y, nx, ny});
                x = nx;
                y = ny;
            }
            out.push_back(SEG{x, y, double(b.x), double(b.y)});
        }
    }
}

struct POLE_SEARCH {
    const std::vector<SEG>& segs;
    // The search gives up (the caller measures the usual way) past this many distance sums.
    static constexpr double k_work_limit = 4e6;
    double work = 0;

    struct CELL {
        double x, y, h; // centre, half the side
        double d;       // signed clearance of the centre (inside positive)
        double bound;   // no point of the cell inside the piece has a larger clearance
        bool operator<(const CELL& o) const { return bound < o.bound; }
    };

    // The clearance of the point, negative outside the rings (even-odd), and the indices of the
    // (up to) four segments nearest it (compared by squared distance).
    double clearance(double px, double py, int32_t nearest[4], int& count) {
        double best[4];
        count = 0;
        bool inside = false;
        for (size_t i = 0; i < segs.size(); ++i) {
            const SEG& s = segs[i];
            if ((s.ay > py) != (s.by > py) &&
                px < s.ax + (py - s.ay) * (s.bx - s.ax) / (s.by - s.ay))
                inside = !inside;
            const double dist = segment_distance_squared(s, px, py);
            if (count < 4 || dist < best[count - 1]) {
                int k = count < 4 ? count++ : 3;
                while (k > 0 && best[k - 1] > dist) {
                    best[k] = best[k - 1];
                    nearest[k] = nearest[k - 1];
                    --k;
                }
                best[k] = dist;
                nearest[k] = int32_t(i);
            }
        }
        work += double(segs.size());
        const double d = count ? std::sqrt(best[0]) : 0.0;
        return inside ? d : -d;
    }

    CELL make_cell(double x, double y, double h) {
        CELL c{x, y, h, 0, 0};
        int32_t near[4];
        int count = 0;
        c.d = clearance(x, y, near, count);
        double bound = c.d + h * std::sqrt(2.0);
        const double cx[4] = {x - h, x + h, x - h, x + h}, cy[4] = {y - h, y - h, y + h, y + h};
        double far[4][4]; // far[segment][corner]
        for (int k = 0; k < count; ++k) {
            double m = 0;
            for (int q = 0; q < 4; ++q) {
                far[k][q] = segment_distance(segs[size_t(near[k])], cx[q], cy[q]);
                m = std::max(m, far[k][q]);
            }
            bound = std::min(bound, m);
        }
        for (int k = 0; k < count; ++k)
            for (int j = k + 1; j < count; ++j) {
                double m = 0;
                for (int q = 0; q < 4; ++q)
                    m = std::max(m, (far[k][q] + far[j][q]) / 2);
                bound = std::min(bound, m);
            }
        c.bound = bound;
        return c;
    }
};

enum class POLE_ANSWER { FITS, DOES_NOT_FIT, UNSETTLED };

// Whether the group holds a circle whose clearance r has 2 (r - margin) + 3 > d, or surely holds
// none with 2 (r + margin) + 3 > d, found to within `precision` of the largest; the centre of
// the best circle found in `centre`.
POLE_ANSWER search_pole(const lPOLYGROUP& group, int32_t d, double sagitta, double margin,
                        double precision, dPOINT& centre) {
    std::vector<SEG> segs;
    group_segments(group, sagitta, segs);
    if (segs.size() < 3)
        return POLE_ANSWER::UNSETTLED;
    const lRECT box = group.outline()->box;
    const double w = double(box.xmax) - box.xmin, h = double(box.ymax) - box.ymin;
    if (!(w > 0) || !(h > 0))
        return POLE_ANSWER::UNSETTLED;
    POLE_SEARCH search{segs};
    std::priority_queue<POLE_SEARCH::CELL> cells;
    const double side = std::max(std::min(w, h), std::max(w, h) / 256);
    POLE_SEARCH::CELL best = search.make_cell(box.xmin + w / 2, box.ymin + h / 2, 0);
    for (double x = box.xmin; x < box.xmax; x += side)
        for (double y = box.ymin; y < box.ymax; y += side) {
            const POLE_SEARCH::CELL c = search.make_cell(x + side / 2, y + side / 2, side / 2);
            if (c.d > best.d)
                best = c;
            cells.push(c);
        }
    auto fits = [&](double r) { return 2 * (r - margin) + 3 > d; };
    auto may_fit = [&](double r) { return 2 * (r + margin) + 3 > d; };
    while (!cells.empty()) {
        const POLE_SEARCH::CELL top = cells.top();
        // Cells left out were bounded by the best clearance plus the precision when they were.
        if (!may_fit(std::max(top.bound, best.d + precision)))
            return POLE_ANSWER::DOES_NOT_FIT;
        if (top.bound <= best.d + precision)
            break;
        if (search.work > POLE_SEARCH::k_work_limit)
            return POLE_ANSWER::UNSETTLED;
        cells.pop();
        const double q = top.h / 2;
        for (const double dx : {-q, q})
            for (const double dy : {-q, q}) {
                const POLE_SEARCH::CELL c = search.make_cell(top.x + dx, top.y + dy, q);
                if (c.d > best.d)
                    best = c;
                if (c.bound > best.d + precision)
                    cells.push(c);
            }
    }
    if (!may_fit(best.d + precision))
        return POLE_ANSWER::DOES_NOT_FIT;
    if (!fits(best.d))
        return POLE_ANSWER::UNSETTLED;
    centre = dPOINT(best.x, best.y);
    return POLE_ANSWER::FITS;
}

} // namespace

// First on chords coarse for the tolerance (a diagram many times smaller), which settles every
// piece whose largest circle is clearly wider or clearly narrower than d; a piece near the limit,
// one whose coarse chords cross and one whose coarse centre falls outside its outline are
// measured on the kit's own chords, so the answer is always the one those give. A piece that
// fits gets the centre of a circle within shortfall(coarse) of the largest.
lPOINT inscribed_centre_if_fits(const lPOLYGROUP& group, int32_t d) {
    if (group.is_empty())
        return lPOINT::invalid();
    const double coarse = double(d) / 64;
    if (coarse > 4 * k_fine_sagitta) {
        // The bounded search settles nearly every piece without a diagram: on chords within
        // half a unit of the arcs, found within d / 32 + 0.2 of the largest circle less the
        // chords' and the rounding's share; a piece it leaves open goes on to the diagrams.
        constexpr double chords = 0.5;
        const double margin = shortfall(k_fine_sagitta) + chords;
        const double precision = d / 32.0 + 0.2 - 2 * chords - 0.75;
        dPOINT found;
        switch (search_pole(group, d, chords, margin, precision, found)) {
        case POLE_ANSWER::DOES_NOT_FIT:
            return lPOINT::invalid();
        case POLE_ANSWER::FITS: {
            const lPOINT p{int32_t(std::llround(found.x)), int32_t(std::llround(found.y))};
            lPOLY outline_only(*group.outline());
            outline_only.next = nullptr;
            if (outline_only.contains_point(p.x, p.y) != 0)
                return p;
            break;
        }
        case POLE_ANSWER::UNSETTLED:
            break;
        }
        try {
            const INSCRIBED_CIRCLE c = inscribed_circle_of_simple_group(group, coarse);
            // The fine radius lies in [largest - shortfall(fine), largest], the largest in
            // [c.radius, c.radius + shortfall(coarse)].
            if (2 * (c.radius - shortfall(k_fine_sagitta)) + 3 > d) {
                const lPOINT p = centre_if_fits(group, c, d);
                if (!p.is_invalid())
                    return p;
            } else if (!(2 * (c.radius + shortfall(coarse)) + 3 > d)) {
                return lPOINT::invalid();
            }
        } catch (const std::runtime_error&) {
        }
    }
    return centre_if_fits(group, largest_inscribed_circle(group), d);
}

namespace shape_match {

bool groups_differ_within(const GRP_QT& set, const lPOLYGROUP_CHAIN& chain, int32_t d) {
    GRP_QT rest(set);
    lPOLYGROUP_CHAIN cutters(chain);
    rest.subtract(cutters);
    bool within = true;
    rest.for_each_group([&](lPOLYGROUP* g) {
        if (within && g && !g->is_empty() && !inscribed_centre_if_fits(*g, d).is_invalid())
            within = false;
    });
    return within;
}

bool groups_match_within(const lPOLYGROUP_CHAIN& a, int32_t d, const lPOLYGROUP_CHAIN& b) {
    const lRECT ba = a.get_bbox(), bb = b.get_bbox();
    const double dw = (double(ba.xmax) - ba.xmin) - (double(bb.xmax) - bb.xmin);
    const double dh = (double(ba.ymax) - ba.ymin) - (double(bb.ymax) - bb.ymin);
    if (std::hypot(dw, dh) > d)
        return false;
    const std::unique_ptr<GRP_QT> set_a = GRP_QT::from_chain(a);
    const std::unique_ptr<GRP_QT> set_b = GRP_QT::from_chain(b);
    set_a->normalize();
    set_b->normalize();
    return groups_differ_within(*set_a, b, d) && groups_differ_within(*set_b, a, d);
}

} // namespace shape_match
