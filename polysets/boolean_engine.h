#pragma once
// The calls the polygon sets make into the Boolean engine of the polygon operations
// (polyops/): the union and the intersection of two indexed groups and the difference of an
// indexed group and a cutter. The engine sits above this subsystem, so it fills `g_boolean_engine`
// when it starts; while it is empty the calls throw KRV_EXCEPTION saying that the engine is not
// built, and the operands stay as they were. User-interface thread only.

#include <cstdint>

class pkPOLY;
class lPOLYGROUP_CHAIN;

struct BOOLEAN_ENGINE_HOOKS {
    // Union of two indexed groups: 0 when they share no area (neither changed), 1 when `a` now
    // holds the union, 2 when `b` does; the other one may have been emptied.
    int (*merge)(pkPOLY& a, pkPOLY& b) = nullptr;
    // e minus the cutter: 0 e unchanged; 1 nothing of e is left; 2 e changed in place and the
    // further pieces are pushed onto `pieces`; 3 e is to be replaced by `pieces`.
    int (*subtract)(pkPOLY& e, pkPOLY& cutter, lPOLYGROUP_CHAIN& pieces) = nullptr;
    // The area a and b share, as groups pushed onto `out`.
    void (*intersect)(pkPOLY& a, pkPOLY& b, lPOLYGROUP_CHAIN& out) = nullptr;
};

extern BOOLEAN_ENGINE_HOOKS g_boolean_engine;

// The entry points every polygon-set operation uses (never the hooks directly).
int merge_indexed_groups(pkPOLY& a, pkPOLY& b);
int subtract_indexed_group(pkPOLY& e, pkPOLY& cutter, lPOLYGROUP_CHAIN& pieces);
void intersect_indexed_groups(pkPOLY& a, pkPOLY& b, lPOLYGROUP_CHAIN& out);
