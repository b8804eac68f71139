// Crossings of a horizontal line with the edges of an indexed polygon group, from which the
// cutting of polygons builds its cut lines. A vertex on the line is reported once where the
// boundary passes through it and twice where it turns back (a local top or bottom).

#include "geometry/lPOLYGROUP.h"
#include "polyops/INTERSECTION.h"
#include "polysets/pkPOLY.h"

#include <cmath>
#include <list>

namespace {

int sign_of(int64_t v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// The edge arrives at the line at its end vertex: crossing at the vertex with the following
// edge's reference, twice when the following edge turns back.
void arrival(const lPOLY& p, int32_t i, int32_t y, std::list<INTERSECTION>& out) {
    const int32_t j = p.next_vertex_index(i);
    const lPOINT a = p.vertex_point(i), v = p.vertex_point(j);
    const lPOINT f = p.vertex_point(p.next_vertex_index(j));
    out.push_back({{v.x, y}, &p, j});
    const int following = sign_of(int64_t(f.y) - v.y);
    if (following != 0 && sign_of(int64_t(a.y) - v.y) == following)
        out.push_back({{v.x, y}, &p, j});
}

// The vertical sense of the nearest non-horizontal edge before edge i.
int previous_sense(const lPOLY& p, int32_t i) {
    int32_t k = i;
    for (int32_t n = 0; n < p.count; ++n) {
        k = p.prev_vertex_index(k);
        const END_PTS s = p.edge_end_points(k);
        if (s.p1.y != s.p2.y)
            return sign_of(int64_t(s.p2.y) - s.p1.y);
    }
    return 0;
}

void edge_line_crossing(const lPOLY& p, int32_t i, int32_t y, std::list<INTERSECTION>& out) {
    const int32_t j = p.next_vertex_index(i);
    const lPOINT a = p.vertex_point(i), b = p.vertex_point(j);
    if (!p.is_arc_vertex(i)) {
        if (y != a.y && y != b.y) {
            if ((a.y < y) == (b.y < y))
                return;
            const int64_t x =
                int64_t(a.x) + (int64_t(y) - a.y) * (int64_t(b.x) - a.x) / (int64_t(b.y) - a.y);
            out.push_back({{int32_t(x), y}, &p, i});
        } else if (y == b.y && y != a.y) {
            arrival(p, i, y, out);
        } else if (y == a.y && y == b.y) {
            // Along the line: the edge that arrived reported the start once; a second report
            // at the end makes a turning-back run a pair, and leaves a passing one single.
            const lPOINT f = p.vertex_point(p.next_vertex_index(j));
            const int following = sign_of(int64_t(f.y) - b.y);
            if (following != 0 && following == -previous_sense(p, i))
                out.push_back({{b.x, y}, &p, j});
        }
        return;
    }
    const int32_t cx = p.coords[i + 1], cy = p.coords[i + 2], r = p.coords[i + 3];
    const int64_t dy = int64_t(y) - cy;
    const int64_t sy = int64_t(a.y) - cy, ey = int64_t(b.y) - cy;
    if (dy == sy)
        return;
    if (dy == ey) {
        arrival(p, i, y, out);
        return;
    }
    if ((sy < dy) == (ey < dy))
        return;
    int64_t x = std::llround(std::sqrt(std::max(0.0, double(r) * r - double(dy) * dy)));
    const int64_t sx = int64_t(a.x) - cx, ex = int64_t(b.x) - cx;
    if (std::min(sx, ex) < 0)
        x = -x;
    x = std::max(std::min(sx, ex), std::min(std::max(sx, ex), x));
    out.push_back({{int32_t(x + cx), y}, &p, i});
}

void tree_crossings(const BBNODE* n, int32_t y, std::list<INTERSECTION>& out) {
    if (!n || y < n->box.ymin || y > n->box.ymax)
        return;
    if (n->is_leaf()) {
        edge_line_crossing(*n->edge.poly, n->edge.index, y, out);
        return;
    }
    tree_crossings(n->left.get(), y, out);
    tree_crossings(n->right.get(), y, out);
}

} // namespace

std::list<INTERSECTION> pkPOLY::line_crossings(int32_t y) {
    std::list<INTERSECTION> out;
    ensure_index(true);
    if (!group)
        return out;
    tree_crossings(outline_index->root.get(), y, out);
    if (hole_tree) {
        const lRECT line(outline_box().xmin, y, outline_box().xmax, y);
        hole_tree->query(line, [&](BOX_TREE_ENTRY& e) {
            tree_crossings(static_cast<const BBNODE*>(e.root), y, out);
        });
    }
    return out;
}
