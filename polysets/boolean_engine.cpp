#include "polysets/boolean_engine.h"

#include "foundation/exceptions.h"
#include "foundation/seam_check.h"
#include "polysets/pkPOLY.h"

BOOLEAN_ENGINE_HOOKS g_boolean_engine;

namespace {

// Every program fills the whole engine (install_boolean_engine).
std::vector<const char*> unfilled_boolean_engine(SeamProgram) {
    const BOOLEAN_ENGINE_HOOKS& e = g_boolean_engine;
    std::vector<const char*> missing;
    note_unfilled(missing, e.merge != nullptr, "merge");
    note_unfilled(missing, e.subtract != nullptr, "subtract");
    note_unfilled(missing, e.subtract_all != nullptr, "subtract_all");
    note_unfilled(missing, e.intersect != nullptr, "intersect");
    note_unfilled(missing, e.clean != nullptr, "clean");
    note_unfilled(missing, e.repair != nullptr, "repair");
    note_unfilled(missing, e.plan_strips != nullptr, "plan_strips");
    note_unfilled(missing, e.slice != nullptr, "slice");
    note_unfilled(missing, e.first_self_crossing != nullptr, "first_self_crossing");
    return missing;
}

const SeamRegistration g_boolean_engine_seam("BOOLEAN_ENGINE_HOOKS", unfilled_boolean_engine);

} // namespace

int merge_indexed_groups(pkPOLY& a, pkPOLY& b) {
    if (!g_boolean_engine.merge)
        throw KRV_EXCEPTION("The union of overlapping polygons is not built: the Boolean engine "
                            "of the polygon operations is missing");
    return g_boolean_engine.merge(a, b);
}

int pkPOLY::merge(pkPOLY& b) {
    return merge_indexed_groups(*this, b);
}

int subtract_indexed_group(pkPOLY& e, pkPOLY& cutter, lPOLYGROUP_CHAIN& pieces) {
    if (!g_boolean_engine.subtract)
        throw KRV_EXCEPTION("The difference of overlapping polygons is not built: the Boolean "
                            "engine of the polygon operations is missing");
    return g_boolean_engine.subtract(e, cutter, pieces);
}

int subtract_indexed_groups(pkPOLY& e, pkPOLY* const* cutters, size_t count,
                            lPOLYGROUP_CHAIN& pieces) {
    if (!g_boolean_engine.subtract_all)
        throw KRV_EXCEPTION("The difference of overlapping polygons is not built: the Boolean "
                            "engine of the polygon operations is missing");
    return g_boolean_engine.subtract_all(e, cutters, count, pieces);
}

void intersect_indexed_groups(pkPOLY& a, pkPOLY& b, lPOLYGROUP_CHAIN& out) {
    if (!g_boolean_engine.intersect)
        throw KRV_EXCEPTION("The intersection of overlapping polygons is not built: the Boolean "
                            "engine of the polygon operations is missing");
    g_boolean_engine.intersect(a, b, out);
}

void clean_group_as_filled(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    if (!g_boolean_engine.clean)
        throw KRV_EXCEPTION("The clean-up of self-crossing polygons is not built: the Boolean "
                            "engine of the polygon operations is missing");
    g_boolean_engine.clean(group, out);
}

bool repair_crossing_groups(lPOLYGROUP_CHAIN& chain, uint32_t tolerance, uint8_t split_first) {
    if (!g_boolean_engine.repair)
        throw KRV_EXCEPTION("The repair of self-crossing polygons is not built: the Boolean "
                            "engine of the polygon operations is missing");
    return g_boolean_engine.repair(chain, tolerance, split_first);
}

STRIP_PARTITION plan_chain_strips(const lPOLYGROUP_CHAIN& chain) {
    if (!g_boolean_engine.plan_strips)
        throw KRV_EXCEPTION("The strip partition of large polygon sets is not built: the polygon "
                            "operations are missing");
    return g_boolean_engine.plan_strips(chain);
}

bool slice_group_at_strips(const STRIP_PARTITION& strips, const lPOLYGROUP& group,
                           lPOLYGROUP_CHAIN& out) {
    if (!g_boolean_engine.slice)
        throw KRV_EXCEPTION("The slicing of polygons into strips is not built: the polygon "
                            "operations are missing");
    return g_boolean_engine.slice(strips, group, out);
}

bool find_self_crossing(const lPOLYGROUP& group, lPOINT& where) {
    if (!g_boolean_engine.first_self_crossing)
        throw KRV_EXCEPTION("The validity check of polygons is not built: the polygon operations "
                            "are missing");
    return g_boolean_engine.first_self_crossing(group, where);
}
