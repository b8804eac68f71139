// Edge overlaps: straight edges filed in a box tree; an edge that overlaps a filed one takes it
// out, and the parts the two do not share are filed again as new edges.

#include "polyops/edge_overlaps.h"

#include "geometry/BOX_TREE.h"
#include "geometry/EDGE_CHAIN.h"

#include <algorithm>
#include <list>

namespace {

bool point_less(const lPOINT& a, const lPOINT& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// Coordinate differences need up to 33 bits and their products can pass 64, so 128-bit arithmetic
// keeps the zero test for collinear points exact.
__int128 cross(lPOINT o, lPOINT a, lPOINT b) {
    return __int128(int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) -
           __int128(int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

END_PTS ordered(const END_PTS& s) {
    return point_less(s.p2, s.p1) ? END_PTS(s.p2, s.p1) : s;
}

} // namespace

int overlap_pieces(const END_PTS& a, const END_PTS& b, std::vector<END_PTS>& pieces) {
    pieces.clear();
    if (a.p1 == a.p2 || b.p1 == b.p2)
        return -1;
    if (cross(a.p1, a.p2, b.p1) != 0 || cross(a.p1, a.p2, b.p2) != 0)
        return -1;
    END_PTS first = ordered(a), second = ordered(b);
    // On equal starts the shorter segment goes first, so equal segments compare equal below
    // whatever direction they were drawn in.
    if (point_less(second.p1, first.p1) ||
        (second.p1 == first.p1 && point_less(second.p2, first.p2)))
        std::swap(first, second);
    // On one line, ordered along it: the second must start before the first ends.
    if (!point_less(second.p1, first.p2))
        return -1;
    if (first == second) {
        pieces.push_back(first);
        return 0;
    }
    // The common stretch is piece 0 when the starts coincide and piece 1 after a leading piece:
    // (0,0)-(10,0) with (4,0)-(6,0) gives 0-4, 4-6 and 6-10 along x, and returns 1.
    int common = 0;
    if (first.p1 != second.p1) {
        pieces.push_back({first.p1, second.p1});
        common = 1;
    }
    const lPOINT end_low = point_less(first.p2, second.p2) ? first.p2 : second.p2;
    const lPOINT end_high = point_less(first.p2, second.p2) ? second.p2 : first.p2;
    pieces.push_back({second.p1, end_low});
    if (end_low != end_high)
        pieces.push_back({end_low, end_high});
    return common;
}

bool remove_overlaps(EDGE_CHAIN& chain) {
    // Leftover pieces lie within their source edges, so these bounds also hold everything filed
    // later.
    lRECT box = lRECT::empty();
    for (const lPOLY_EDGE& e : chain.edges)
        box.include(e.bounding_box());
    // The tree keeps pointers to these elements, so the container must not move them when pieces
    // are appended; a list does not.
    std::list<lPOLY_EDGE> straight; // the queue; records appended while it is walked are visited
    std::list<lPOLY_EDGE> arcs;
    for (const lPOLY_EDGE& e : chain.edges)
        (e.is_arc() ? arcs : straight).push_back(e);
    BOX_TREE tree;
    tree.init(box, uint32_t(straight.size()));
    bool changed = false;
    std::vector<END_PTS> pieces;
    // Each edge is matched against one filed edge at a time; its leftovers rejoin the queue and
    // meet the other filed edges later. Every match shortens the total length, so the queue runs
    // out.
    for (auto it = straight.begin(); it != straight.end(); ++it) {
        const END_PTS probe = it->end_points();
        const lRECT probe_box = it->bounding_box();
        lPOLY_EDGE* found = nullptr;
        int common = -1;
        tree.any_entry(
            [&](BOX_TREE_ENTRY& entry) {
                auto* other = static_cast<lPOLY_EDGE*>(entry.item);
                common = overlap_pieces(probe, other->end_points(), pieces);
                if (common < 0)
                    return false;
                found = other;
                return true;
            },
            probe_box);
        if (!found) {
            BOX_TREE_ENTRY entry;
            entry.item = &*it;
            entry.box = probe_box;
            tree.insert(entry);
            continue;
        }
        changed = true;
        // The matched edge stays in the list but leaves the tree, and the probe is never filed;
        // only filed edges reach the result. Of three identical edges the second cancels the first
        // and the third survives.
        tree.remove_if([found](BOX_TREE_ENTRY& entry) { return entry.item == found; },
                       found->bounding_box());
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (int(k) == common)
                continue;
            lPOLY_EDGE piece;
            piece.move_end(0, pieces[k].p1);
            piece.move_end(1, pieces[k].p2);
            straight.push_back(piece);
        }
    }
    if (!changed)
        return false;
    // The chain is replaced only by the final swap, so a throw while rebuilding leaves it
    // untouched.
    EDGE_CHAIN rebuilt;
    rebuilt.open = chain.open;
    tree.visit_all(
        [&](BOX_TREE_ENTRY& entry) { rebuilt.push_back(*static_cast<lPOLY_EDGE*>(entry.item)); });
    for (const lPOLY_EDGE& a : arcs)
        rebuilt.push_back(a);
    chain.edges.swap(rebuilt.edges);
    return true;
}
