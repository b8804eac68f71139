#include "polyops/even_odd_region.h"

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/set_operations.h"

namespace {

// Owns the operand chain while the engine reads it.
struct OPERAND_CHAIN {
    lPOLYGROUP* head = nullptr;
    lPOLYGROUP* tail = nullptr;
    ~OPERAND_CHAIN() { free_poly_group_chain(head); }
    void append(lPOLYGROUP* g) {
        (tail ? tail->next : head) = g;
        tail = g;
    }
};

} // namespace

namespace {

// The rings as one chain of operand groups (null when none encloses anything), and the mode's run.
lPOLYGROUP* region_by_rule(const std::vector<EVEN_ODD_RING>& rings, SET_MODE mode) {
    OPERAND_CHAIN operand;
    for (const EVEN_ODD_RING& ring : rings) {
        if (ring.size() < 3)
            continue;
        const lPOLY outline(ring.data(), int(ring.size()));
        if (outline.count < 3)
            continue;
        operand.append(new lPOLYGROUP(outline));
    }
    if (!operand.head)
        return nullptr;
    return combine_groups(operand.head, nullptr, mode);
}

} // namespace

lPOLYGROUP* even_odd_region(const std::vector<EVEN_ODD_RING>& rings) {
    // The engine reads each operand by the even-odd rule: the union with nothing is that area.
    return region_by_rule(rings, SET_UNION);
}

lPOLYGROUP* nonzero_region(const std::vector<EVEN_ODD_RING>& rings) {
    return region_by_rule(rings, SET_CLEAN_OUTLINE);
}
