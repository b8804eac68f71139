/*
 * Measures, indexes and searches plain lists of points. The searches load the points into a box
 * tree as zero-size boxes and read each point back as its box's minimum corner. Ordering empties
 * its tree one nearest point at a time, while the closest-pair search leaves its tree intact and
 * queries it once per point.
 */
#include "geometry/point_lists.h"

#include "geometry/LINE_ABC.h"
#include "geometry/distance.h"

namespace {

BOX_TREE_ENTRY point_entry(const lPOINT& p) {
    return {nullptr, nullptr, lRECT::of_point(p)};
}

void fill_tree(BOX_TREE& tree, const std::vector<lPOINT>& points, const lRECT& bounds,
               bool depth_by_count) {
    tree.init(bounds, uint32_t(points.size()));
    // The fixed depth replaces whatever init set, and is in place before the first insert.
    if (!depth_by_count)
        tree.header.depth = 7;
    for (const lPOINT& p : points)
        tree.insert(point_entry(p));
}

} // namespace

double point_list_length(const std::vector<lPOINT>& points) {
    double sum = 0;
    for (size_t i = 1; i < points.size(); ++i)
        sum += points[i - 1].distance(points[i]);
    return sum;
}

double point_list_length(const std::vector<lPOINT>& points, std::vector<lPOINT>& copy) {
    // Appends to what the copy already holds; it is not cleared first.
    copy.insert(copy.end(), points.begin(), points.end());
    return point_list_length(points);
}

void point_box_tree_from_list(BOX_TREE& tree, const std::vector<lPOINT>& points) {
    fill_tree(tree, points, point_list_bbox(points), false);
}

void visit_points_in_box(BOX_TREE& tree, const lRECT& box,
                         const std::function<void(const lPOINT&)>& fn) {
    tree.query(box, [&](BOX_TREE_ENTRY& e) { fn(e.box.min_corner()); });
}

void order_points_by_nearest(std::list<lPOINT>& chain) {
    if (chain.empty())
        return;
    const std::vector<lPOINT> points(chain.begin(), chain.end());
    const lRECT extent = point_list_bbox(points);
    BOX_TREE tree;
    fill_tree(tree, points, extent, true);
    chain.clear();
    // The walk starts at the extent's corner, which need not be a listed point. For (10,0), (0,5),
    // (1,0) it starts at (0,0) and yields (1,0), (0,5), (10,0).
    lPOINT at = extent.min_corner();
    while (tree.count() > 0) {
        uint32_t best = NO_DISTANCE;
        BOX_TREE_ENTRY* chosen = nullptr;
        tree.find_nearest(at, best, [&](BOX_TREE_ENTRY& e, uint32_t d) {
            best = d;
            chosen = &e;
        });
        if (!chosen) // every distance saturated: take any point rather than loop forever
            tree.walk_until([&](BOX_TREE_ENTRY& e) { return (chosen = &e) != nullptr; });
        at = chosen->box.min_corner();
        chain.push_back(at);
        // Matching by entry address removes one entry only, so coincident points each reach the
        // chain.
        tree.remove_if([&](BOX_TREE_ENTRY& e) { return &e == chosen; }, chosen->box);
    }
}

END_PTS closest_point_pair(const std::vector<lPOINT>& points) {
    END_PTS result = END_PTS::invalid();
    if (points.size() < 2)
        return result;
    BOX_TREE tree;
    fill_tree(tree, points, point_list_bbox(points), true);
    // Shared by all the queries, so a later point replaces the pair only by being closer.
    uint32_t best = NO_DISTANCE;
    for (const lPOINT& p : points) {
        tree.find_nearest(p, best, [&](BOX_TREE_ENTRY& e, uint32_t d) {
            // Each point meets its own entry at distance 0. Skipping it also skips duplicates, so
            // a list of identical points gives the invalid pair.
            if (d == 0)
                return;
            best = d;
            result = {p, e.box.min_corner()};
        });
    }
    return result;
}
