#pragma once
// Sort by proximity: the pads, traces and polygons of each group of the worked layers are put in
// nearest-neighbour order (straight-line distance rounded half away from zero, or max(|dx|, |dy|)),
// so that plotters and drills travel less; groups of one kind and D code are merged first. A group
// keeps its order unless the new path is shorter. The nearest point comes from the element point
// tree (database/QT1P.h); equal distances go to the point stored first. One undo step gives the
// old order back. User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <functional>
#include <vector>

struct REGION;
struct LIST_HOLDER;
struct SUBLAYER;
struct ITEM_LINK;

struct PROXIMITY_TOTALS {
    double old_total = 0;
    double new_total = 0;
};
extern PROXIMITY_TOTALS g_proximity_totals;

// The distance of the sort: max(|dx|, |dy|) when use_max, else the rounded straight line.
uint32_t proximity_distance(lPOINT a, lPOINT b, bool use_max);

// One sort point: a pad's position, a polygon's box centre, or one end of a trace (partner: the
// index of the other end, -1 for none).
struct SORT_POINT {
    lPOINT at;
    int32_t element = 0; // index of the item in the group
    int32_t partner = -1;
    uint8_t end = 0; // 0 first end, 1 second end
};

// The sort points of a group (pads, traces, polygons) in stored order.
std::vector<SORT_POINT> group_sort_points(const REGION* group);
// The nearest-neighbour order of the points: indexes into points, start at the smallest point
// (x, then y), a trace's partner end following its first end. `old_length` and `new_length`
// receive the path lengths of the stored and the new order.
std::vector<int32_t> proximity_order(const std::vector<SORT_POINT>& points, bool use_max,
                                     double* old_length, double* new_length);

// Sorts one pad, trace or polygon group: relinks its items when the new path is shorter (a trace
// reached at its second end is reversed). Adds to g_proximity_totals. True when relinked.
bool sort_group(REGION* group, bool use_max);

// Within one list: groups of kinds 0 to 5 sorted by kind and D code, each run of equal kind and
// D code merged into its first group, empty groups removed; the list's blocks follow in their
// order. True when the list changed.
bool merge_same_dcode_groups(LIST_HOLDER* holder);

// Relinks the group's items in the order given (every item of the group exactly once).
void relink_region_items(REGION* group, const std::vector<ITEM_LINK*>& items);

// The reordering step shared by the element and drill sorts: merges the sublayer's groups of one
// kind and D code, then offers every group to `sort` (true when it reordered the group). When
// anything changed, the old order of the sublayer is appended to `words`, which
// record_element_order_undo turns into one undo record (Undo puts every order back).
int reorder_sublayer(SUBLAYER& sublayer, const std::function<bool(REGION*)>& sort,
                     std::vector<int32_t>& words);
void record_element_order_undo(const std::vector<int32_t>& words);

// Tools > Sort By Proximity: the active layers with data (the current layer unless all layers are
// worked on), deselected first; reports the path lengths. Returns the number of groups reordered.
int sort_by_proximity(bool use_max);

// Installs the undo action that puts a recorded order back.
void install_proximity_sort_undo();
