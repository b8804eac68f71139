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

lPOLYGROUP* even_odd_region(const std::vector<EVEN_ODD_RING>& rings) {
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
    // The engine reads each operand by the even-odd rule: the union with nothing is that area.
    return combine_groups(operand.head, nullptr, SET_UNION);
}
