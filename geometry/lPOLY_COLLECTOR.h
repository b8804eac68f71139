#pragma once
// lPOLY_COLLECTOR: builds a polygon vertex by vertex. Points, edges and arcs are collected in
// traversal order into the vertex-array encoding of lPOLY; consecutive repeated points are
// dropped and arcs are cut into one-quadrant pieces, so the result is a well-formed vertex array.
//
// The pen: producers that draw a path keep a pending point (the pen position not yet written).
// line_to and edge_to write the pen and move it; add_arc(..., with_end = false) writes the arc
// without its end and leaves the pen there. The pen is never written by the collector itself: a
// closed path ends where it began and the ring closes from the last written vertex. start(p)
// writes p at once (the pen is then at the last written vertex, i.e. unset).
// Not thread-safe; allocation failure throws std::bad_alloc.

#include "geometry/lARC.h"

#include <cstdint>
#include <vector>

class lPOLY;
struct END_PTS;
struct lPOLY_EDGE;
struct lpEDGE_PTR;

class lPOLY_COLLECTOR {
public:
    // Starts a new outline, optionally at a first point (written at once); the pen is unset.
    void start(const lPOINT* first = nullptr);
    // Empties the collector and unsets its pen (a start without a first point).
    void reset() { start(); }
    void add_point(int32_t x, int32_t y);
    void add_point(lPOINT p) { add_point(p.x, p.y); }
    // Writes the pen (when set), then the pen moves to (x, y).
    void line_to(int32_t x, int32_t y);
    // Writes the pen, then moves it to the end of e that is not the pen (e.p2 when e.p1 is the
    // pen, else e.p1).
    void edge_to(const END_PTS& e);
    // Appends an edge in traversal or clockwise form: a straight edge as its two ends (nothing
    // for a zero-length one), an arc as its one-quadrant arc vertices and its end as a plain
    // vertex.
    void add_edge(const lPOLY_EDGE& e);
    // Adds an arc from its traversal start to its end (nothing for a radius of 0 or less).
    // direction: 0 clockwise, 1 counter-clockwise, -1 decided: with the pen set, counter-
    // clockwise when the arc's clockwise start is not the pen; else counter-clockwise when the
    // quadrant byte carries ARC_FROM_CCW. With with_end false the end is not written and the pen
    // moves there; with_end true writes it and unsets the pen.
    void add_arc(const lARC& arc, int direction, bool with_end = true);
    // The arc vertices of the arc's start and axis crossings (not its end): counter-clockwise
    // when the quadrant byte has ARC_FROM_CCW. Returns the number of bytes written (28 each).
    int add_arc_pieces(const lARC& arc);
    // A 5-word arc header; the next point written completes the arc vertex.
    void add_arc_header(const int32_t header[5]);
    // (x, y) as a vertex, carrying the arc that leaves vertex v of another polygon (if any).
    void add_point_with_arc_of(int32_t x, int32_t y, const lpEDGE_PTR& v);
    // A copy of vertex v of another polygon (7 words for an arc vertex, else 2).
    void add_vertex_of(const lpEDGE_PTR& v);
    // Obrounds centred on the origin, traced clockwise; r = diameter / 2, h = length / 2.
    void add_obround_x(int32_t length, int32_t diameter);
    void add_obround_y(int32_t length, int32_t diameter);

    void set_open(bool open) { open_ = open; }
    bool empty() const { return words_.empty(); }
    int32_t vertex_count() const { return vertices_; }
    // The start point when the pen is set, else the first vertex's point.
    lPOINT first_point() const;
    // The pen when set, else the last vertex's point, else the invalid point.
    lPOINT last_point() const;
    // Rotates the collected ring so that the first vertex at (x, y) comes first; true at once
    // when nothing was collected, false when no vertex is there.
    bool start_at_vertex(int32_t x, int32_t y);
    // Replaces the collected open path by its reverse (each edge reversed); the pen is unset.
    void reverse();
    // Makes `out` a view of the collected words (no copy); valid until the collector changes.
    void view_as_polygon(lPOLY& out);

    // Replaces the target's array by the collected vertices (the target keeps its serial and
    // next), normalises with (4, 3); false when the result is degenerate. Empties the collector.
    bool make_polygon(lPOLY& target);
    // Moves the collected coordinates into a polygon with the count and open flag, without
    // normalising; false when nothing was collected. Empties the collector.
    bool get(lPOLY& target);
    // Flags of polygon(): repair the result, with its touch points protected.
    static constexpr int POLYGON_REPAIR = 0x10;
    static constexpr int POLYGON_REPAIR_PROTECT = 0x2;
    // A new polygon of the collected vertices with its arc records fixed, repaired when the
    // flags ask, and its flat arc pieces straightened when not degenerate; an empty collector
    // gives an empty polygon. The collector keeps its contents.
    lPOLY polygon(int flags) const;

private:
    void push_plain(lPOINT p);
    lPOINT vertex_point_at(int32_t i) const;
    std::vector<int32_t> words_;
    int32_t vertices_ = 0;
    int32_t last_index_ = -1; // word index of the last vertex
    int32_t header_at_ = -1;  // word index of an arc header waiting for its point
    bool open_ = false;
    bool pen_set_ = false;
    lPOINT pen_;
    lPOINT first_;
};
