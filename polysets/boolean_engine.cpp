#include "polysets/boolean_engine.h"

#include "foundation/exceptions.h"

BOOLEAN_ENGINE_HOOKS g_boolean_engine;

int merge_indexed_groups(pkPOLY& a, pkPOLY& b) {
    if (!g_boolean_engine.merge)
        throw KRV_EXCEPTION("The union of overlapping polygons is not built: the Boolean engine "
                            "of the polygon operations is missing");
    return g_boolean_engine.merge(a, b);
}

int subtract_indexed_group(pkPOLY& e, pkPOLY& cutter, lPOLYGROUP_CHAIN& pieces) {
    if (!g_boolean_engine.subtract)
        throw KRV_EXCEPTION("The difference of overlapping polygons is not built: the Boolean "
                            "engine of the polygon operations is missing");
    return g_boolean_engine.subtract(e, cutter, pieces);
}

void intersect_indexed_groups(pkPOLY& a, pkPOLY& b, lPOLYGROUP_CHAIN& out) {
    if (!g_boolean_engine.intersect)
        throw KRV_EXCEPTION("The intersection of overlapping polygons is not built: the Boolean "
                            "engine of the polygon operations is missing");
    g_boolean_engine.intersect(a, b, out);
}
