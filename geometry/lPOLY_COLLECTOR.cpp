#include "geometry/lPOLY_COLLECTOR.h"

#include "geometry/lPOLY.h"

#include <list>

void lPOLY_COLLECTOR::start(const lPOINT* first) {
    words_.clear();
    vertices_ = 0;
    last_index_ = -1;
    if (first)
        add_point(first->x, first->y);
}

void lPOLY_COLLECTOR::push_plain(lPOINT p) {
    last_index_ = int32_t(words_.size());
    words_.push_back(p.x);
    words_.push_back(p.y);
    ++vertices_;
}

void lPOLY_COLLECTOR::add_point(int32_t x, int32_t y) {
    if (last_index_ >= 0) {
        const int32_t* v = words_.data() + last_index_;
        if (v[0] == ARC_MARKER)
            v += 5;
        if (v[0] == x && v[1] == y)
            return;
    }
    push_plain({x, y});
}

void lPOLY_COLLECTOR::add_arc(const lARC& arc, int direction, int) {
    const bool ccw = direction < 0 ? (arc.quadrants & ARC_FROM_CCW) != 0 : direction == 1;
    std::list<lARC> pieces;
    arc.split_at_quadrants(pieces);
    if (ccw)
        pieces.reverse();
    for (const lARC& a : pieces) {
        // Traversal order of this piece: clockwise pieces run start to end, the others back.
        lPOINT s = (ccw ? a.end : a.start) + a.centre;
        lPOINT e = (ccw ? a.start : a.end) + a.centre;
        if (s == e)
            continue;
        // The arc leaves the vertex at its start: reuse a plain last vertex there.
        if (last_index_ >= 0 && words_[last_index_] != ARC_MARKER && words_[last_index_] == s.x &&
            words_[last_index_ + 1] == s.y) {
            words_.resize(size_t(last_index_));
            --vertices_;
        }
        last_index_ = int32_t(words_.size());
        int32_t r = arc.radius > 0 ? arc.radius : a.max_end_radius();
        words_.insert(words_.end(),
                      {ARC_MARKER, a.centre.x, a.centre.y, r,
                       ccw ? (ARC_VERTEX_ARC | ARC_VERTEX_CCW) : ARC_VERTEX_ARC, s.x, s.y});
        ++vertices_;
        push_plain(e);
    }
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
    return true;
}

bool lPOLY_COLLECTOR::make_polygon(lPOLY& target) {
    target.release_coords();
    if (!get(target)) {
        target.box = lRECT::empty();
        return false;
    }
    target.flags &= ~(POLY_NORMALIZED | POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
    target.recount();
    target.normalize(4, 3);
    return !target.is_degenerate();
}
