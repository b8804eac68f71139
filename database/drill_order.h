#pragma once
// Orders of element lists for drilling: a serpentine order in bands and a nearest-neighbour chain,
// with the sorts and comparators they rest on. Every element is taken at its reference point
// (item_reference_point). Both orders are deterministic: sorts are stable (equal elements keep
// their order in the list), and the chain breaks ties of distance by the rule stated at
// order_nearest_neighbour. No process-wide state; any thread may order its own lists.

#include "database/element_visits.h"

// Three-way comparators (DBP_COMPARE) on element handles by reference point.
int compare_x(const DBP& a, const DBP& b);
int compare_y(const DBP& a, const DBP& b);
int compare_x_then_y(const DBP& a, const DBP& b);
int compare_x_desc_then_y(const DBP& a, const DBP& b);
int compare_y_then_x(const DBP& a, const DBP& b);
int compare_y_desc_then_x(const DBP& a, const DBP& b);

// The same six orders on plain points.
using POINT_COMPARE = int (*)(const lPOINT& a, const lPOINT& b);
int compare_points_x(const lPOINT& a, const lPOINT& b);
int compare_points_y(const lPOINT& a, const lPOINT& b);
int compare_points_x_then_y(const lPOINT& a, const lPOINT& b);
int compare_points_x_desc_then_y(const lPOINT& a, const lPOINT& b);
int compare_points_y_then_x(const lPOINT& a, const lPOINT& b);
int compare_points_y_desc_then_x(const lPOINT& a, const lPOINT& b);

// The reference point of an element; (0, 0) for an empty handle.
lPOINT dbp_reference_point(const DBP& element);
// The box of the list's reference points; empty for an empty list.
lRECT dbp_list_point_extent(const DBP_LIST& list);

// Stable sort of the list by the comparator; nodes are relinked, not copied.
void sort_dbp_list(DBP_LIST& list, DBP_COMPARE compare);

// How wide the bands of a serpentine order are: 0.8 x the extent across the bands divided by the
// count of elements (the element lists' rule) or by its square root (the mean spacing of a grid
// of holes: the drill sort's rule).
enum class SERPENTINE_BANDS { per_count, per_root_count };

// Serpentine order. Mode 1: vertical bands when the extent is less wide than high, else
// horizontal; 3: vertical bands (strips stepping in x); other: horizontal bands (strips stepping
// in y). Band width 0.8 x extent across the bands / (count or its square root, by `bands`),
// rounded, 0 giving 2 units. Bands alternate ascending and descending along their direction.
void order_serpentine(DBP_LIST& list, int mode,
                      SERPENTINE_BANDS bands = SERPENTINE_BANDS::per_count);

// Nearest-neighbour chain from the extent's bottom-left corner (start 4: top-left). Each step
// takes the remaining element nearest to the current point. Ties: the smaller rounded distance,
// then the smaller exact squared distance, then the smaller x, then the smaller y, then the
// element earlier in the list.
void order_nearest_neighbour(DBP_LIST& list, int start);
