#pragma once
// lPOLY_COLLECTOR: builds a polygon vertex by vertex. Points and arcs are collected in order;
// consecutive repeated points are dropped and arcs are cut into one-quadrant pieces, so the
// result is a well-formed vertex array. make_polygon hands it to an lPOLY and normalises it.

#include "geometry/lARC.h"

#include <cstdint>
#include <vector>

class lPOLY;

class lPOLY_COLLECTOR {
public:
    // Starts a new outline, optionally at a first point.
    void start(const lPOINT* first = nullptr);
    void add_point(int32_t x, int32_t y);
    void add_point(lPOINT p) { add_point(p.x, p.y); }
    // Adds an arc from its traversal start to its end. direction: -1 automatic (counter-
    // clockwise when the arc's quadrant byte carries ARC_FROM_CCW), 0 clockwise, 1 counter-
    // clockwise. `last` is reserved and must be 0.
    void add_arc(const lARC& arc, int direction, int last = 0);
    void set_open(bool open) { open_ = open; }
    bool empty() const { return words_.empty(); }
    int32_t vertex_count() const { return vertices_; }

    // Replaces the target's array by the collected vertices (the target keeps its serial and
    // next), normalises with (4, 3); false when the result is degenerate.
    bool make_polygon(lPOLY& target);
    // Moves the collected coordinates into a polygon with the count and open flag, without
    // normalising; false when nothing was collected.
    bool get(lPOLY& target);

private:
    void push_plain(lPOINT p);
    std::vector<int32_t> words_;
    int32_t vertices_ = 0;
    int32_t last_index_ = -1; // word index of the last vertex
    bool open_ = false;
};
