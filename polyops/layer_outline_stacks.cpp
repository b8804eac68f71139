#include "polyops/layer_outline_stacks.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/element_engine.h"
#include "database/element_walks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "polyops/element_outlines.h"

namespace {

// The sublayer's number as the stack counts it: odd for paint as drawn, even for scratch.
uint32_t run_number(const SUBLAYER& s) {
    const uint32_t n = uint32_t(s.number);
    const bool paint_by_number = (n & 1u) != 0;
    const bool paint = !s.is_scratch();
    return paint == paint_by_number ? n : n + 1;
}

struct OUTLINE_WALK {
    ELEMENT_OUTLINER outliner;
    GRP_QT* set = nullptr;
};

bool add_group_outlines(REGION* region, void* context) {
    auto& walk = *static_cast<OUTLINE_WALK*>(context);
    if (!region->is_leaf())
        return true;
    const lPOINT offset{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
    lPOLYGROUP_CHAIN chain;
    for (ITEM_LINK* item = region->first_item(); item; item = item->next)
        walk.outliner.add_item(*region, item, offset, chain);
    while (lPOLYGROUP* g = chain.pop_front())
        walk.set->push_group(g);
    return true;
}

} // namespace

bool polarity_switch(POLARITY_STACK& stack, GRP_QT& set, const SUBLAYER& sublayer) {
    const uint32_t number = run_number(sublayer);
    if (set.layer != 0) {
        if (((set.layer ^ number) & 1u) != 0) {
            stack.append_layer(set);
            set.release(true);
            set.layer = number;
        }
    } else {
        if ((number & 1u) == 0)
            return false;
        set.layer = number;
    }
    g_current_grp_qt = &set;
    return true;
}

bool build_layer_polarity_stack(POLARITY_STACK& stack, LAYER_DATA& layer, bool visible_only,
                                bool into_text) {
    stack.layers.clear();
    stack.box = lRECT::empty();
    stack.total = 0;
    stack.large = layer.count > 3;
    stack.ok = true;
    progress_detail("1");
    if (stack.large) {
        stack.box = layer.extent(true, false, true);
        stack.total = 0;
    }
    CURRENT_SR_OFFSET = SR_OFFSET{};
    GRP_QT_SCOPE keep(g_current_grp_qt);
    GRP_QT set(0, 1);
    OUTLINE_WALK walk;
    walk.set = &set;
    for (SUBLAYER* s = layer.head; s; s = s->next) {
        if (!polarity_switch(stack, set, *s))
            continue;
        if (!walk_regions(s, visible_only, into_text, SR_EXPAND, add_group_outlines, &walk)) {
            stack.ok = false;
            return false;
        }
    }
    stack.append_layer(set);
    stack.drop_layer_trees();
    return true;
}

bool layer_polarity_stack(POLARITY_STACK& stack, int layer) {
    if (layer < 0 || layer > 255)
        throw KRV_EXCEPTION("No such layer");
    g_op_count = 0;
    g_last_error_code = 0;
    const bool ok = build_layer_polarity_stack(stack, ELEMENT_TABLES[0].layers[layer], false, true);
    return ok;
}

lPOLYGROUP_CHAIN merge_polarity_stack(POLARITY_STACK& stack) {
    const CString saved = progress_swap_prefix("Merging");
    struct RESTORE {
        const CString& prefix;
        ~RESTORE() { progress_restore_prefix(prefix); }
    } restore{saved};
    POLY_OP_SCOPE scope;
    stack.prepare();
    GRP_QT_SCOPE keep(g_current_grp_qt);
    GRP_QT result(0, 1);
    stack.merge_into(result);
    result.drop_tree();
    return result.take_chain();
}
