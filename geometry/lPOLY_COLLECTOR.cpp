/*
 * Builds outlines in a flat array of words, where a plain vertex takes two words and an arc vertex
 * seven: a five-word header followed by its point. Lines and arcs are appended in traversal order,
 * with a pending pen point that is written only once a later step leaves it. `last_index_` must
 * always lead to the last complete vertex, because the duplicate test and the joining of arcs read
 * it. Finished words are handed to an `lPOLY`, either raw through `get` or cleaned up through
 * `make_polygon` and `polygon`.
 */
#include "geometry/lPOLY_COLLECTOR.h"

#include "geometry/lPOLY.h"
#include "geometry/lpEDGE_PTR.h"

#include <algorithm>
#include <list>

// `open_` is left alone, so a `set_open` call also holds for the outlines that follow.
void lPOLY_COLLECTOR::start(const lPOINT* first) {
    words_.clear();
    vertices_ = 0;
    last_index_ = -1;
    header_at_ = -1;
    pen_set_ = false;
    if (first) {
        first_ = *first;
        add_point(first->x, first->y);
    }
}

void lPOLY_COLLECTOR::push_plain(lPOINT p) {
    // A waiting header and this point form one vertex, which begins at the header. With a header
    // at word 4 the point goes to words 9 and 10, and `last_index_` becomes 4.
    last_index_ = header_at_ >= 0 ? header_at_ : int32_t(words_.size());
    header_at_ = -1;
    words_.push_back(p.x);
    words_.push_back(p.y);
    ++vertices_;
}

// `i` must be the first word of a vertex. The marker in that word is the only thing that tells the
// two layouts apart, so no x coordinate may equal `ARC_MARKER`.
lPOINT lPOLY_COLLECTOR::vertex_point_at(int32_t i) const {
    const int32_t* v = words_.data() + i;
    if (v[0] == ARC_MARKER)
        v += 5;
    return {v[0], v[1]};
}

void lPOLY_COLLECTOR::add_point(int32_t x, int32_t y) {
    // The duplicate test is skipped while a header waits: dropping the point would leave that
    // header without its vertex.
    if (last_index_ >= 0 && header_at_ < 0) {
        const int32_t* v = words_.data() + last_index_;
        if (v[0] == ARC_MARKER)
            v += 5;
        if (v[0] == x && v[1] == y)
            return;
    }
    push_plain({x, y});
}

// Writes the old pen, not (x, y). Starting at (0, 0), lines to (10, 0), (10, 10) and (0, 0) write
// three vertices, and the closing point stays in the pen instead of being stored twice.
void lPOLY_COLLECTOR::line_to(int32_t x, int32_t y) {
    if (pen_set_)
        add_point(pen_);
    pen_ = {x, y};
    pen_set_ = true;
}

void lPOLY_COLLECTOR::edge_to(const END_PTS& e) {
    const lPOINT pen = pen_set_ ? pen_ : last_point();
    if (pen_set_)
        add_point(pen_);
    pen_ = e.p1 == pen ? e.p2 : e.p1;
    pen_set_ = true;
}

void lPOLY_COLLECTOR::add_edge(const lPOLY_EDGE& e) {
    if (!e.is_arc()) {
        if (e.start == e.end)
            return;
        // Consecutive edges share a vertex. `add_point` drops the second copy, so a run of joined
        // edges gives each corner once.
        add_point(e.start);
        add_point(e.end);
        return;
    }
    lPOLY_EDGE cw = e;
    cw.to_clockwise_form();
    lARC a = cw;
    if (!a.is_full_circle())
        a.update_quadrants();
    // The pen is hidden during the call so that `add_arc` doesn't join a full circle to it. It is
    // restored afterwards because `add_arc` unsets it when the end is written.
    const bool saved = pen_set_;
    pen_set_ = false;
    add_arc(a, e.is_ccw() ? 1 : 0, true);
    pen_set_ = saved;
}

void lPOLY_COLLECTOR::add_arc(const lARC& arc, int direction, bool with_end) {
    if (arc.radius <= 0 && arc.max_end_radius() <= 0)
        return;
    bool ccw;
    if (direction >= 0)
        ccw = direction > 0;
    else if (pen_set_ && !arc.is_full_circle())
        ccw = arc.start_abs() != pen_;
    else
        ccw = (arc.quadrants & ARC_FROM_CCW) != 0;
    lARC cw = arc;
    if (!cw.is_full_circle())
        cw.update_quadrants();
    std::list<lARC> pieces;
    cw.split_at_quadrants(pieces);
    // A full circle entered from a pen point elsewhere on it: the ring runs along the circle
    // from the pen to the circle's first point before the whole circle, so the pen point is kept.
    if (cw.is_full_circle() && pen_set_ && pen_ != cw.start_abs()) {
        lARC lead = cw;
        // The copy still carries the quadrants of the whole circle, so they are cleared and worked
        // out again from the new ends.
        lead.quadrants = 0;
        if (ccw)
            lead.end = pen_ - cw.centre;
        else
            lead.start = pen_ - cw.centre;
        lead.update_quadrants();
        std::list<lARC> lead_pieces;
        lead.split_at_quadrants(lead_pieces);
        // Clockwise order of the whole run: the lead before the circle when traversed
        // clockwise, after it when traversed counter-clockwise (the list is reversed below).
        pieces.splice(ccw ? pieces.end() : pieces.begin(), lead_pieces);
    }
    if (ccw)
        pieces.reverse();
    lPOINT last_end{};
    bool wrote = false;
    for (const lARC& a : pieces) {
        // Traversal order of this piece: clockwise pieces run start to end, the others back.
        lPOINT s = (ccw ? a.end : a.start) + a.centre;
        lPOINT e = (ccw ? a.start : a.end) + a.centre;
        // A piece whose ends coincide has no extent and would only add a repeated vertex. If all
        // pieces are like this, nothing is written and the pen keeps its state.
        if (s == e)
            continue;
        // The arc leaves the vertex at its start: reuse a plain last vertex there.
        if (last_index_ >= 0 && words_[last_index_] != ARC_MARKER && words_[last_index_] == s.x &&
            words_[last_index_ + 1] == s.y) {
            // This also absorbs the plain end written by the previous piece. A half circle of two
            // pieces thus ends as two arc vertices and one plain vertex, 7 + 7 + 2 = 16 words.
            words_.resize(size_t(last_index_));
            --vertices_;
        }
        last_index_ = int32_t(words_.size());
        // Without a positive radius on the arc, the radius is taken from the ends of the piece.
        int32_t r = arc.radius > 0 ? arc.radius : a.max_end_radius();
        words_.insert(words_.end(),
                      {ARC_MARKER, a.centre.x, a.centre.y, r,
                       ccw ? (ARC_VERTEX_ARC | ARC_VERTEX_CCW) : ARC_VERTEX_ARC, s.x, s.y});
        ++vertices_;
        push_plain(e);
        last_end = e;
        wrote = true;
    }
    if (!wrote)
        return;
    if (!with_end) {
        // The end stays with the pen: drop the plain vertex just written.
        words_.resize(words_.size() - 2);
        --vertices_;
        // Vertices differ in size, so the last one can't be found by stepping back from the end.
        // The array is walked from the front instead.
        last_index_ = -1;
        for (int32_t i = 0; i < int32_t(words_.size()); i += words_[i] == ARC_MARKER ? 7 : 2)
            last_index_ = i;
        pen_ = last_end;
        pen_set_ = true;
    } else {
        pen_set_ = false;
    }
}

// Relies on the quadrant byte as passed in and doesn't recompute it. The caller has to add the
// arc's end as the next vertex.
int lPOLY_COLLECTOR::add_arc_pieces(const lARC& arc) {
    const size_t before = words_.size();
    const bool ccw = (arc.quadrants & ARC_FROM_CCW) != 0;
    std::list<lARC> pieces;
    arc.split_at_quadrants(pieces);
    if (ccw)
        pieces.reverse();
    for (const lARC& a : pieces) {
        const lPOINT s = (ccw ? a.end : a.start) + a.centre;
        last_index_ = int32_t(words_.size());
        words_.insert(words_.end(),
                      {ARC_MARKER, a.centre.x, a.centre.y, arc.radius,
                       ccw ? (ARC_VERTEX_ARC | ARC_VERTEX_CCW) : ARC_VERTEX_ARC, s.x, s.y});
        ++vertices_;
    }
    return int((words_.size() - before) * 4);
}

// The vertex count and `last_index_` change only when the point arrives through `push_plain`.
void lPOLY_COLLECTOR::add_arc_header(const int32_t header[5]) {
    header_at_ = int32_t(words_.size());
    words_.insert(words_.end(), header, header + 5);
}

// Only the five header words come from `v`, so the point may differ from that of `v`. Neither
// branch drops a repeated point.
void lPOLY_COLLECTOR::add_point_with_arc_of(int32_t x, int32_t y, const lpEDGE_PTR& v) {
    if (v.poly->coords[v.index] == ARC_MARKER) {
        last_index_ = int32_t(words_.size());
        words_.insert(words_.end(), v.poly->coords + v.index, v.poly->coords + v.index + 5);
        words_.push_back(x);
        words_.push_back(y);
        ++vertices_;
        return;
    }
    push_plain({x, y});
}

void lPOLY_COLLECTOR::add_vertex_of(const lpEDGE_PTR& v) {
    const lPOINT p = v.poly->vertex_point(v.index);
    add_point_with_arc_of(p.x, p.y, v);
}

namespace {

// `from` and `to` are relative to the centre and given in clockwise order.
lARC half_circle(lPOINT centre, lPOINT from, lPOINT to, int32_t r) {
    lARC a;
    a.centre = centre;
    a.start = from;
    a.end = to;
    a.radius = r;
    a.update_quadrants();
    return a;
}

} // namespace

// For length 100 and diameter 20, the path starts at (-50, 10), rounds (50, 0) down to (50, -10),
// returns to (-50, -10) and rounds (-50, 0) back to the start, which stays in the pen. `length`
// measures the straight part only. Using `length - h` for the far side keeps an odd length whole:
// 101 gives -50 and 51.
void lPOLY_COLLECTOR::add_obround_x(int32_t length, int32_t diameter) {
    const int32_t r = diameter / 2, h = length / 2;
    add_point(-h, r);
    // The pen is set by hand to the arc's clockwise start, which makes direction -1 resolve to
    // clockwise.
    pen_ = {length - h, r};
    pen_set_ = true;
    add_arc(half_circle({length - h, 0}, {0, r}, {0, -r}, r), -1, false);
    line_to(-h, -r);
    add_arc(half_circle({-h, 0}, {0, -r}, {0, r}, r), -1, false);
}

// The same path turned upright: up the left side, over the top, down the right side and round the
// bottom.
void lPOLY_COLLECTOR::add_obround_y(int32_t length, int32_t diameter) {
    const int32_t r = diameter / 2, h = length / 2;
    add_point(-r, -h);
    pen_ = {-r, length - h};
    pen_set_ = true;
    add_arc(half_circle({0, length - h}, {-r, 0}, {r, 0}, r), -1, false);
    line_to(r, -h);
    add_arc(half_circle({0, -h}, {r, 0}, {-r, 0}, r), -1, false);
}

lPOINT lPOLY_COLLECTOR::first_point() const {
    if (pen_set_)
        return first_;
    if (words_.empty())
        return lPOINT::invalid();
    return vertex_point_at(0);
}

lPOINT lPOLY_COLLECTOR::last_point() const {
    if (pen_set_)
        return pen_;
    if (last_index_ < 0)
        return lPOINT::invalid();
    return vertex_point_at(last_index_);
}

bool lPOLY_COLLECTOR::start_at_vertex(int32_t x, int32_t y) {
    if (words_.empty())
        return true;
    for (int32_t i = 0; i < int32_t(words_.size()); i += words_[i] == ARC_MARKER ? 7 : 2) {
        if (vertex_point_at(i) == lPOINT{x, y}) {
            // A vertex holds the arc that leaves it, so turning the array by whole vertices keeps
            // every edge intact.
            std::rotate(words_.begin(), words_.begin() + i, words_.end());
            last_index_ = -1;
            for (int32_t k = 0; k < int32_t(words_.size()); k += words_[k] == ARC_MARKER ? 7 : 2)
                last_index_ = k;
            return true;
        }
    }
    return false;
}

void lPOLY_COLLECTOR::reverse() {
    if (words_.empty())
        return;
    lPOLY path;
    // The words are handed over before they are cleared, because the edges are read from `path`
    // while the collector is being refilled.
    path.set_coords(words_.data(), int32_t(words_.size()), vertices_);
    path.recount();
    words_.clear();
    vertices_ = 0;
    last_index_ = -1;
    pen_set_ = false;
    // The collector holds an open path: its edges end at the last vertex.
    std::vector<int32_t> starts;
    for (int32_t i = 0; i < path.used; i += path.vertex_size(i))
        starts.push_back(i);
    if (starts.size() == 1) {
        add_point(path.vertex_point(0));
        return;
    }
    // The loop starts at the last but one vertex, since the edge leaving the last would be the
    // closing edge of a ring. Four vertices give the edges from vertices 2, 1 and 0, each one
    // reversed.
    for (size_t k = starts.size() - 1; k-- > 0;) {
        lPOLY_EDGE e = path.get_edge(starts[k]);
        e.reverse();
        if (!e.is_arc() && e.start == e.end)
            continue;
        add_edge(e);
    }
}

void lPOLY_COLLECTOR::view_as_polygon(lPOLY& out) {
    out.release_coords();
    if (!words_.empty())
        out.attach_coords(words_.data(), int32_t(words_.size()));
}

bool lPOLY_COLLECTOR::get(lPOLY& target) {
    if (words_.empty())
        return false;
    target.set_coords(words_.data(), int32_t(words_.size()), vertices_);
    if (open_)
        target.flags |= POLY_OPEN;
    else
        target.flags &= ~POLY_OPEN;
    words_.clear();
    vertices_ = 0;
    last_index_ = -1;
    pen_set_ = false;
    return true;
}

bool lPOLY_COLLECTOR::make_polygon(lPOLY& target) {
    target.release_coords();
    if (!get(target)) {
        target.box = lRECT::empty();
        return false;
    }
    // These flags described the target's former outline and must not be believed for the new one.
    target.flags &= ~(POLY_NORMALIZED | POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
    target.recount();
    target.normalize(4, 3);
    return !target.is_degenerate();
}

lPOLY lPOLY_COLLECTOR::polygon(int flags) const {
    lPOLY out;
    if (words_.empty()) {
        out.box = lRECT::empty();
        return out;
    }
    // `get` empties its collector, so a copy is drained and this one keeps its contents.
    lPOLY_COLLECTOR copy = *this;
    copy.get(out);
    out.recount();
    out.fix_arc_records();
    if (flags & POLYGON_REPAIR)
        out.repair((flags & POLYGON_REPAIR_PROTECT) != 0);
    if (!out.is_degenerate())
        out.straighten_flat_arcs();
    return out;
}

// Unlike `polygon`, this normalises the outline through `make_polygon`. A degenerate result is
// returned as it stands, and an open path skips the arc fixes.
lPOLY lPOLY::from_collector(const lPOLY_COLLECTOR& collector) {
    lPOLY out;
    lPOLY_COLLECTOR copy = collector;
    if (!copy.make_polygon(out))
        return out;
    if (!out.is_open()) {
        out.fix_arc_records();
        out.straighten_flat_arcs();
    }
    return out;
}
