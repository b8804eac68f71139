#pragma once
// The calls the polygon sets make into the Boolean engine of the polygon operations
// (polyops/): the union and the intersection of two indexed groups, the difference of an
// indexed group and a cutter, the self-clean of a group whose rings cross or touch, the validity
// check of a group's rings, the repair of a chain whose groups cross themselves, and the strip
// partition of large chains with the slicing of a group at the strip lines. The engine sits above
// this subsystem, so it fills `g_boolean_engine` when it starts (every program checks the seam at
// start); while an entry is empty its call throws KRV_EXCEPTION naming the seam and entry, and
// the operands stay as they were.
// User-interface thread only.

#include <cstddef>
#include <cstdint>

class pkPOLY;
struct lPOINT;
class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

// Horizontal strips over a chain's box: strip k runs from start + k * width to
// start + (k + 1) * width on the y axis; count is at least 1 and width at least 1.
struct STRIP_PARTITION {
    int32_t count = 1;
    int32_t start = 0;
    int32_t width = 1;
};

struct BOOLEAN_ENGINE_HOOKS {
    // Union of two indexed groups: 0 when they share no area (neither changed), 1 when `a` now
    // holds the union, 2 when `b` does; the other one may have been emptied.
    int (*merge)(pkPOLY& a, pkPOLY& b) = nullptr;
    // e minus the cutter: 0 e unchanged; 1 nothing of e is left; 2 e changed in place and the
    // further pieces are pushed onto `pieces`; 3 e is to be replaced by `pieces`.
    int (*subtract)(pkPOLY& e, pkPOLY& cutter, lPOLYGROUP_CHAIN& pieces) = nullptr;
    // e minus the union of several cutters that share no area (they may touch), in one run:
    // results as `subtract` (0, 1 or 3). The cutters are only read.
    int (*subtract_all)(pkPOLY& e, pkPOLY* const* cutters, size_t count,
                        lPOLYGROUP_CHAIN& pieces) = nullptr;
    // The area a and b share, as groups pushed onto `out`.
    void (*intersect)(pkPOLY& a, pkPOLY& b, lPOLYGROUP_CHAIN& out) = nullptr;
    // The simple groups covering the area the group's rings enclose, each ring read as it would
    // be filled (inside where its winding count is not 0), pushed onto `out`; nothing for a
    // group without such area. The groups linked behind it (`next`) are read with it: for
    // outlines counter-clockwise and holes clockwise that is their union.
    void (*clean)(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) = nullptr;
    // The group-chain repair: false, the chain untouched, when no group crosses or touches
    // itself; otherwise such groups are replaced by groups of simple polygons covering the same
    // area, true. split_first 0 rebuilds each group first; tolerance in database units.
    bool (*repair)(lPOLYGROUP_CHAIN& chain, uint32_t tolerance, uint8_t split_first) = nullptr;
    // The strip partition of the chain's outlines (one strip for small chains).
    STRIP_PARTITION (*plan_strips)(const lPOLYGROUP_CHAIN& chain) = nullptr;
    // The group cut into pieces that each fit one strip widened by 5 units on either side
    // (neighbouring pieces overlap by 10), pushed onto `out`. True with `out` empty: the group
    // fits one widened strip and needs no cutting; true with pieces: they replace it; false:
    // nothing of the group is left. The group is only read.
    bool (*slice)(const STRIP_PARTITION& strips, const lPOLYGROUP& group,
                  lPOLYGROUP_CHAIN& out) = nullptr;
    // The polygon validity check: true, with `where` the first point in ring order (outline
    // first, then the holes) at which a ring passes twice or crosses itself; false, `where`
    // untouched, when every ring is simple. The group is only read.
    bool (*first_self_crossing)(const lPOLYGROUP& group, lPOINT& where) = nullptr;
};

extern BOOLEAN_ENGINE_HOOKS g_boolean_engine;

// The entry points every polygon-set operation uses (never the hooks directly).
int merge_indexed_groups(pkPOLY& a, pkPOLY& b);
int subtract_indexed_group(pkPOLY& e, pkPOLY& cutter, lPOLYGROUP_CHAIN& pieces);
int subtract_indexed_groups(pkPOLY& e, pkPOLY* const* cutters, size_t count,
                            lPOLYGROUP_CHAIN& pieces);
void intersect_indexed_groups(pkPOLY& a, pkPOLY& b, lPOLYGROUP_CHAIN& out);
void clean_group_as_filled(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out);
bool repair_crossing_groups(lPOLYGROUP_CHAIN& chain, uint32_t tolerance, uint8_t split_first);
STRIP_PARTITION plan_chain_strips(const lPOLYGROUP_CHAIN& chain);
bool slice_group_at_strips(const STRIP_PARTITION& strips, const lPOLYGROUP& group,
                           lPOLYGROUP_CHAIN& out);
bool find_self_crossing(const lPOLYGROUP& group, lPOINT& where);
