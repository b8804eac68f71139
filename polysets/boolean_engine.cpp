/*
 * Forwards polygon boolean and repair calls to implementations held in one table of entries. Each
 * wrapper first checks that its own entry is filled, then passes the operands on and hands back
 * what the entry returns, keeping no state of its own. The table must be filled before the first
 * call; the registration lets a start-up check list the entries that are still empty, and a call
 * to an empty one ends in an exception.
 */
#include "polysets/boolean_engine.h"

#include "foundation/exceptions.h"
#include "foundation/seam_check.h"
#include "polysets/pkPOLY.h"

BOOLEAN_ENGINE_HOOKS g_boolean_engine;

namespace {

// Every program fills the whole engine (install_boolean_engine).
std::vector<const char*> unfilled_boolean_engine(SeamProgram) {
    // A new entry needs a line here as well as a test in its wrapper, or the start-up check passes
    // while it is empty. The program argument is unused, as the answer is the same for any
    // program.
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

// The function is handed over, not its result: at static initialisation the table is still
// unfilled.
const SeamRegistration g_boolean_engine_seam("BOOLEAN_ENGINE_HOOKS", unfilled_boolean_engine);

// A program checks the seam at start (foundation/seam_check.h); a test or tool that left the
// engine out gets an error naming the entry, and the operands stay as they were.
template <typename F> void require_entry(const F& entry, const char* name) {
    // A template, since the entries differ in signature and just need to convert to bool.
    if (entry)
        return;
    CString text;
    text.Format("The seam BOOLEAN_ENGINE_HOOKS has no entry %s: install_boolean_engine was not "
                "called",
                name);
    throw KRV_EXCEPTION(text);
}

} // namespace

int merge_indexed_groups(pkPOLY& a, pkPOLY& b) {
    require_entry(g_boolean_engine.merge, "merge");
    return g_boolean_engine.merge(a, b);
}

// Goes through the free function so that the member form gets the same entry check.
int pkPOLY::merge(pkPOLY& b) {
    return merge_indexed_groups(*this, b);
}

int subtract_indexed_group(pkPOLY& e, pkPOLY& cutter, lPOLYGROUP_CHAIN& pieces) {
    require_entry(g_boolean_engine.subtract, "subtract");
    return g_boolean_engine.subtract(e, cutter, pieces);
}

int subtract_indexed_groups(pkPOLY& e, pkPOLY* const* cutters, size_t count,
                            lPOLYGROUP_CHAIN& pieces) {
    require_entry(g_boolean_engine.subtract_all, "subtract_all");
    return g_boolean_engine.subtract_all(e, cutters, count, pieces);
}

void intersect_indexed_groups(pkPOLY& a, pkPOLY& b, lPOLYGROUP_CHAIN& out) {
    require_entry(g_boolean_engine.intersect, "intersect");
    g_boolean_engine.intersect(a, b, out);
}

void clean_group_as_filled(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    require_entry(g_boolean_engine.clean, "clean");
    g_boolean_engine.clean(group, out);
}

bool repair_crossing_groups(lPOLYGROUP_CHAIN& chain, uint32_t tolerance, uint8_t split_first) {
    require_entry(g_boolean_engine.repair, "repair");
    return g_boolean_engine.repair(chain, tolerance, split_first);
}

STRIP_PARTITION plan_chain_strips(const lPOLYGROUP_CHAIN& chain) {
    require_entry(g_boolean_engine.plan_strips, "plan_strips");
    return g_boolean_engine.plan_strips(chain);
}

bool slice_group_at_strips(const STRIP_PARTITION& strips, const lPOLYGROUP& group,
                           lPOLYGROUP_CHAIN& out) {
    require_entry(g_boolean_engine.slice, "slice");
    return g_boolean_engine.slice(strips, group, out);
}

bool find_self_crossing(const lPOLYGROUP& group, lPOINT& where) {
    require_entry(g_boolean_engine.first_self_crossing, "first_self_crossing");
    return g_boolean_engine.first_self_crossing(group, where);
}
