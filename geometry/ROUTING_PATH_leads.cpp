// The lead model of routing paths: lead records from lines and stored edges, the lead edges a
// lead gives on a path, and the entry direction and lead edits of the record.

#include "geometry/LINE_ABC.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/SIN_COS.h"
#include "geometry/edge_queries.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// Converts between the lead record, which holds a position and an offset in the path's local
// frame, and the actual lead-in and lead-out edges. from_line and from_lead_edges go from geometry
// to record; LEAD_EDGES::compute goes back, using lead_vector_at and tangent_arc_to.
// update_entry_direction runs compute on the compensated path and stores the edges and entry
// direction, so it has to follow a change of the record or path. set_lead tries a lead this way
// and then checks on which side of the path its ends fall.
bool within(lPOINT a, lPOINT b, int32_t tolerance) {
    return std::fabs(double(a.x) - b.x) <= tolerance && std::fabs(double(a.y) - b.y) <= tolerance;
}

// The closest point of the path to p, with the word index of its edge.
lPOINT closest_path_point(const lPOLY& path, lPOINT p, int32_t& index) {
    lPOINT best = path.count > 0 ? path.vertex_point(0) : p;
    double best_d = -1;
    index = 0;
    path.for_each_edge([&](const lPOLY_EDGE& e, int32_t i) {
        const lPOINT q = edge_closest_point(e, p.x, p.y);
        const double dist = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        if (best_d < 0 || dist < best_d) {
            best_d = dist;
            best = q;
            index = i;
        }
    });
    return best;
}

} // namespace

void ROUTING_LEAD::from_line(const END_PTS& line, lPOLY& path) {
    if (path.is_open()) {
        mode = 0;
        return;
    }
    lPOINT attach = line.p2;
    const int32_t index = path.find_edge_at_point(attach.x, attach.y);
    if (index < 0) {
        mode = 0;
        return;
    }
    const lPOLY_EDGE edge = path.get_edge_cw(index);
    const int32_t snap = rout_snap_tolerance();
    if (within(attach, edge.start_point(), snap))
        attach = edge.start_point();
    else if (within(attach, edge.end_point(), snap))
        attach = edge.end_point();
    // Set before the zero-length test, so a line of a single point still moves the start although
    // it gives no lead.
    position = path.fraction_of_point(attach.x, attach.y);
    if (line.p1 == line.p2) {
        mode = 0;
        return;
    }
    SIN_COS frame;
    frame.set_direction(edge.tangent_at(attach));
    // Rotates the offset into the edge's frame. On an edge running towards +y (cos 0, sin 1), a
    // start at (-100, -200) from the attach point gives along -200 and left 100.
    const double dx = double(line.p1.x) - attach.x, dy = double(line.p1.y) - attach.y;
    along = dx * frame.cos + dy * frame.sin;
    left = dy * frame.cos - dx * frame.sin;
}

void ROUTING_LEAD::from_lead_edges(const lPOLY_EDGE& in, const lPOLY_EDGE& out, lPOLY& path,
                                   int32_t diameter) {
    int32_t in_index = 0, out_index = 0;
    const lPOINT attach = closest_path_point(path, in.end_point(), in_index);
    const lPOINT leave = closest_path_point(path, out.start_point(), out_index);
    // from_line only ever clears the mode, so it is set first; a 0 afterwards means that no lead
    // was found.
    mode = 1;
    from_line(END_PTS(in.start_point(), attach), path);
    if (mode == 0)
        return;
    if (in.is_arc())
        mode = 2;
    // The inverse of the run in compute(): leaving 500 units past the attach point with a diameter
    // of 1000 gives an overlap of 0.5. Without a diameter the old overlap stays.
    if (diameter > 0)
        overlap = path.boundary_path_length(attach, in_index, leave, out_index, INFINITY) /
                  double(diameter);
}

lPOINT lead_vector_at(const lPOLY_EDGE& edge, lPOINT p, double along, double left) {
    SIN_COS frame;
    frame.set_direction(edge.tangent_at(p));
    // The inverse of the rotation in from_line: along -200 and left 100 on an edge towards +y give
    // (-100, -200) again.
    return dPOINT(frame.cos * along - frame.sin * left, frame.sin * along + frame.cos * left)
        .round();
}

lPOLY_EDGE tangent_arc_to(const lPOLY_EDGE& edge, lPOINT p, lPOINT from, lPOINT to) {
    lPOLY_EDGE arc;
    arc.start = from;
    arc.end = to;
    if (from == to)
        return arc;
    const LINE_ABC normal(p, p + edge.normal_at(p, true));
    // A centre on the bisector is equally far from both ends, and one on the normal at p makes the
    // arc touch the edge there. This relies on p being one of the two ends, as it is in compute().
    const lPOINT c = normal.intersect(LINE_ABC::perpendicular_bisector(from.x, from.y, to.x, to.y));
    // A chord along the path's own direction: the straight lead already touches it.
    if (c.is_invalid() || !poly_coord_valid(c.x) || !poly_coord_valid(c.y) ||
        edge.normal_at(p, true) == lPOINT{})
        return arc;
    arc.flags = EDGE_ARC;
    arc.centre = c;
    arc.start = from - c;
    arc.end = to - c;
    // The sign of the cross product picks the short way round: from (100, 0) to (0, 100) about the
    // centre it is 10000, so counterclockwise. Doubles keep the products from overflowing 32 bits.
    const bool ccw = double(arc.start.x) * arc.end.y - double(arc.start.y) * arc.end.x > 0;
    try {
        arc.complete(ccw);
    } catch (const std::runtime_error&) {
        // No integer centre fits the ends: the straight lead.
        arc = lPOLY_EDGE{};
        // The ends were made relative to the centre above, so the straight edge needs the absolute
        // points again.
        arc.start = from;
        arc.end = to;
        return arc;
    }
    // complete() leaves the ends in clockwise order; the traversal sense follows from it.
    arc.flags = EDGE_ARC | EDGE_CW_FORM | (ccw ? EDGE_CCW : 0u);
    arc.from_clockwise_form();
    return arc;
}

int32_t LEAD_EDGES::compute(const ROUTING_LEAD& lead, lPOLY& path, int32_t diameter) {
    if (path.count < 1) {
        lead_in = lead_out = lPOLY_EDGE{};
        return 0;
    }
    if (path.is_open() || path.count < 2) {
        lead_in = zero_length_edge(path.vertex_point(0));
        lead_out = zero_length_edge(path.vertex_point(path.last_vertex_index()));
        return 0;
    }
    const int32_t snap = rout_snap_tolerance();
    int32_t index = 0;
    lPOINT p = path.point_at_fraction(lead.position, index, snap);
    lPOLY_EDGE edge = path.get_edge_cw(index);
    if (within(p, edge.start_point(), snap)) {
        p = edge.start_point();
    } else if (within(p, edge.end_point(), snap)) {
        // A point at an edge's end is moved to the start of the next edge, so a lead at a corner
        // belongs to the leaving edge. update_entry_direction recognises a corner by this.
        p = edge.end_point();
        index = path.next_vertex_index(index);
        edge = path.get_edge_cw(index);
    }
    if (lead.mode == 0) {
        lead_in = lead_out = zero_length_edge(p);
        return index;
    }
    const lPOINT s = p + lead_vector_at(edge, p, lead.along, lead.left);

    const double perimeter = path.perimeter();
    // Whole rounds are dropped: diameter 1000, overlap 1.5 and perimeter 1200 leave a run of 300.
    // The test avoids fmod by zero, which would give NaN.
    const double run = perimeter > 0 ? std::fmod(diameter * lead.overlap, perimeter) : 0.0;
    lPOLY_EDGE from_p = path.get_edge(index);
    from_p.move_end(0, p);
    int32_t q_index = index;
    // No snapping here: a short overlap must not fall back onto the attach point.
    const lPOINT q = path.advance_along(run, from_p, q_index, 0);
    lPOLY_EDGE q_edge = path.get_edge_cw(q_index);
    // At a vertex the lead-out leaves along the edge that arrives there.
    if (q == q_edge.start_point()) {
        q_index = path.prev_vertex_index(q_index);
        q_edge = path.get_edge_cw(q_index);
    }
    // The lead-out mirrors the lead-in: with along -200 and left 100 the tool starts 200 before p
    // and ends 200 beyond q, both 100 to the left.
    const lPOINT e = q + lead_vector_at(q_edge, q, -lead.along, lead.left);

    if (lead.mode == 2) {
        lead_in = tangent_arc_to(edge, p, s, p);
        lead_out = tangent_arc_to(q_edge, q, q, e);
    } else {
        lead_in.clear();
        lead_in.start = s;
        lead_in.end = p;
        lead_out.clear();
        lead_out.start = q;
        lead_out.end = e;
    }
    return index;
}

void ROUTING_PATH::update_entry_direction() {
    lPOLY& c = comp();
    LEAD_EDGES edges;
    const int32_t index = edges.compute(lead, c, tool_diameter());
    lead_in = edges.lead_in;
    lead_out = edges.lead_out;
    entry_direction = {};
    if (lead.mode != 0) {
        entry_direction = lead_in.normal_at(lead_in.start_point(), true);
        return;
    }
    if (c.count < 2)
        return;
    const lPOINT p = lead_in.end_point();
    const lPOLY_EDGE edge = c.get_edge(index);
    // The start of an open path has no arriving edge, so it falls through to the plain normal. At
    // any other corner the direction bisects the way back along the arriving edge and the way on
    // along the leaving one.
    if (p == edge.start_point() && !(c.is_open() && index == 0)) {
        const lPOLY_EDGE arriving = c.get_edge(c.prev_vertex_index(index));
        const lPOINT back = lPOINT{} - arriving.tangent_at(p);
        entry_direction = angle_bisector_direction(back, edge.tangent_at(p));
        return;
    }
    entry_direction = edge.normal_at(p, true);
}

bool ROUTING_PATH::set_lead(const END_PTS& line, int32_t mode, double overlap) {
    const lPOINT remembered = lead_in.end_point();
    const END_PTS reversed(line.p2, line.p1);
    lead.mode = mode;
    lead.overlap = overlap;
    lead.from_line(reversed, comp());
    if (lead.mode == 0) {
        update_entry_direction();
        return false;
    }
    update_entry_direction();
    // A positive along means that the lead starts ahead of the attach point; after the reversal
    // the same line gives a negative one.
    if (lead.along > 0 && !path.is_open()) {
        // Entering against the path's direction: run the path the other way round, on the same
        // physical side of it.
        path.reverse();
        compensation_flags ^= k_rout_positive_side;
        cache_.reset();
        lead.from_line(reversed, comp());
        update_entry_direction();
    }
    if (compensation_flags & k_rout_compensated) {
        lPOLY& c = comp();
        // The right-hand side of a clockwise ring is its inside, as is the left of a
        // counterclockwise one, so both lead ends must lie inside exactly when the two flags
        // agree.
        const bool inside = c.is_open() || (((compensation_flags & k_rout_positive_side) != 0) ==
                                            path.is_clockwise());
        const lPOINT s = lead_in.start_point(), e = lead_out.end_point();
        if ((c.contains_point(s.x, s.y) != 0) != inside ||
            (c.contains_point(e.x, e.y) != 0) != inside) {
            // This also sets the mode to 0, so the rejected lead does not stay in the record.
            set_start_point(remembered);
            return false;
        }
    }
    return true;
}

void ROUTING_PATH::reset_lead() {
    lead = ROUTING_LEAD{};
    lPOLY& c = comp();
    if (c.count > 0) {
        const lPOINT first = c.vertex_point(0);
        lead.from_line(END_PTS(first, first), c);
    }
    update_entry_direction();
}
