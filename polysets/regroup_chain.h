#pragma once
// The union of a chain of polygon groups: regroup_chain replaces groups whose areas overlap by
// one group (outline and holes) covering their union, so that no two groups of the chain share
// area. The groups are indexed copies (pkPOLY) swept along the axis on which their boxes overlap
// less; a group is compared only with those whose box starts before its own box ends, and the
// pairs that share area (the interaction test) join one component. Each component of two or
// more groups is united in one run of the Boolean engine (clean_group_as_filled,
// polysets/boolean_engine.h, which throws while the engine is not installed): one rounding of each
// crossing, and a cost that grows with the component, not with its group count times the merged
// group's size as a chain of pairwise unions would. A united group whose outline or a hole
// crosses or touches itself is replaced by the groups of simple polygons the engine's
// group-chain repair gives (repair_crossing_groups, tolerance 3). merge_into is the pairwise
// step for a caller that merges one entry into a sorted list (merge_pair: apart and covered
// pairs settled here, the rest by merge_indexed_groups).
//
// Large chains (6 groups or more, when allowed) take the strip path: the chain's box is divided
// into horizontal strips by the engine's strip partition, each strip is swept on its own, groups
// well inside a strip are finished at once, and the strips are merged pairwise in doubling
// steps. A group that reaches over a strip border is not cut: it joins at the first doubling
// step whose merged strips hold it (cutting would round its crossings with the strip lines and
// move its edges, so that the union would depend on the partition), and the finished groups it
// may meet wait for it. Both paths give
// the same area; the strip path reports its progress in percent ("%d%%") through the
// foundation's progress contexts and polls for a user abort (USER_CANCEL_EXCEPTION).
//
// Results: outlines counter-clockwise, holes clockwise. The order of the result comes from the
// sort (ties keep the chain's order), so it is the same from run to run. User-interface thread
// only (the progress range and tick below are process-wide); the chain keeps its groups when an
// error or an abort is thrown before the result is written back.

#include "polysets/pkPOLY_QT.h"

#include <cstdint>
#include <list>

class lPOLY;
class lPOLYGROUP_CHAIN;

// The progress of the strip union. The outermost range spans 100 percent in n ticks; a nested
// range takes share i of c of its parent's span, in n ticks. The percent shown is
// base + ticks x step, rounded, from 1 to 99, reported when it grew.
struct PROGRESS_RANGE {
    double span = 100.0;
    double base = 0.0;
    double step = 0.0;
    int32_t ticks = 0;
    PROGRESS_RANGE* parent = nullptr;
    int32_t last_percent = 0;

    int32_t percent() const;
};

// The current range and the tick function (progress_tick_none unless a progress context with a
// callback that shows something is active).
extern PROGRESS_RANGE* g_progress_range;
extern void (*g_progress_tick)();
void progress_tick_none();
// One tick of the current range: the percent reported through progress_detail_throttled when it
// grew; a user abort throws USER_CANCEL_EXCEPTION.
void progress_tick_counting();

// Makes a range current for the scope's life (the outermost one, or share `index` of `count` of
// the current one) and restores the previous range afterwards, also when an exception passes.
class PROGRESS_RANGE_SCOPE {
public:
    explicit PROGRESS_RANGE_SCOPE(int32_t ticks);
    PROGRESS_RANGE_SCOPE(int32_t index, int32_t count, int32_t ticks);
    ~PROGRESS_RANGE_SCOPE();
    PROGRESS_RANGE_SCOPE(const PROGRESS_RANGE_SCOPE&) = delete;
    PROGRESS_RANGE_SCOPE& operator=(const PROGRESS_RANGE_SCOPE&) = delete;

private:
    PROGRESS_RANGE range_;
    PROGRESS_RANGE* saved_;
};

// Empty groups removed, the chain oriented (holes clockwise), overlapping groups united: by the
// sweep, or with allow_strips and at least 6 groups by the strip union.
void regroup_chain(lPOLYGROUP_CHAIN& chain, bool allow_strips);
// The strip union of the chain's groups (any number of them); the chain's groups are replaced
// by the result in the order the groups were finished.
void regroup_chain_in_strips(lPOLYGROUP_CHAIN& chain);
// regroup_chain(chain, true) inside a POLY_OP_SCOPE.
void regroup_chain_scoped(lPOLYGROUP_CHAIN& chain);
// Sweeps the list: every component of entries that share area becomes the groups of its union
// (one engine run per component); the list then holds the results in the order of each
// component's first entry.
void merge_sorted_groups(PKPOLY_LIST& list);
// Merges e with every entry of the (sorted) list that starts before `end` on the axis (0 x,
// 1 y) and shares area with it, repeating until nothing merges; the merged entry, or null when
// nothing of it is left.
std::unique_ptr<pkPOLY> merge_into(PKPOLY_LIST& list, std::unique_ptr<pkPOLY> e, int32_t end,
                                   int axis);
// The sweep orders: by the outline box's x1, y1 ascending, then x2, y2 descending (and the same
// with the axes exchanged). Negative, 0 or positive.
int compare_boxes_x(const pkPOLY& a, const pkPOLY& b);
int compare_boxes_y(const pkPOLY& a, const pkPOLY& b);
// Stable sort of the list by the comparator (equal entries keep their order).
void sort_group_list(PKPOLY_LIST& list, int (*compare)(const pkPOLY&, const pkPOLY&));
// Every entry's group, in list order, pushed at the chain's head; the list ends empty.
void move_groups_to_chain(PKPOLY_LIST& list, lPOLYGROUP_CHAIN& chain);
// The union of two indexed groups: 0 when they share no area, 1 when `a` holds the union (b is
// left empty), 2 when `b` does (a is left empty). Apart and hole-free covering pairs are
// answered here; other pairs go to the Boolean engine.
int merge_pair(pkPOLY& a, pkPOLY& b);
// Places polygons left over by the strip union into the chain's groups: a polygon whose first
// edge's midpoint lies in a group becomes a hole of the innermost such group; any other becomes
// a group of its own (counter-clockwise, tag -64), united with the first group whose boundary
// it meets. The list ends empty.
void assign_leftover_polygons(lPOLYGROUP_CHAIN& chain,
                              std::list<std::unique_ptr<lPOLY>>& leftovers);
