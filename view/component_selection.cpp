/*
 * Gathers the names that components, pads and polygons carry, and selects elements by them. The
 * lists walk both tables through for_each_named_item, while the selecting functions hand a group
 * test and a name test to select_by_predicates; both ways judge groups by group_takes_part. A
 * selecting call zooms only when its count is above zero.
 */
#include "view/component_selection.h"

#include "database/COMP_ITEM_BASE.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PROP.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

uint8_t g_component_grouping = 0;

namespace {

bool named_kind(int kind) {
    return kind == KIND_PAD || kind == KIND_POLYGON || kind == KIND_COMPONENT;
}

// The groups whose elements carry names: pads, polygons and components of visible layers,
// not scratch, not inside blocks.
bool group_takes_part(const REGION* r) {
    if (!r->is_top_level() || !named_kind(r->kind) || r->is_scratch())
        return false;
    const int layer = r->layer();
    // The range is tested before the number is used as an index into the descriptors.
    return layer >= 1 && layer <= 255 && LAYER_DESCRIPTORS[layer].is_visible();
}

CString property_text(const PROP_LIST* list, const PROP_DEF* def) {
    CString out;
    if (!list)
        return out;
    // The loop does not stop at a match, so the last of several equal properties wins; without a
    // match the text stays empty.
    for (const EL_PROP* p = list->head; p; p = p->next)
        if (p->def == def)
            out = p->format(true);
    return out;
}

// The next pointers are read after f returns, so f must not move or unlink the element it is
// given.
template <class F> void for_each_named_item(int table, F&& f) {
    ELEMENT_TABLE& t = ELEMENT_TABLES[table];
    for (int l = 1; l <= t.highest_layer && l <= 255; ++l)
        for (SUBLAYER* s = t.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (group_takes_part(r))
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        f(DBP{r, i});
}

} // namespace

CString component_list_name(const DBP& element, int mode) {
    if (element.empty())
        return CString();
    const int kind = element.kind();
    if (kind == KIND_COMPONENT) {
        const auto* c = static_cast<const COMP_ITEM_BASE*>(element.item);
        return mode == 0 ? c->ref_designator() : c->package_name();
    }
    const PROP_DEF* def =
        mode == 0 ? g_prop_registry.component_name_def() : g_prop_registry.component_type_def();
    return property_text(item_props(kind, element.item), def);
}

COMPONENT_NAME_LISTS component_name_lists(int mode) {
    COMPONENT_NAME_LISTS lists;
    for (int table = 0; table < 2; ++table)
        for_each_named_item(table, [&](const DBP& e) {
            const CString name = component_list_name(e, mode);
            if (!name.IsEmpty())
                (table == 0 ? lists.visible : lists.selected).insert(name.str());
        });
    return lists;
}

int move_chosen_components(int direction, const std::set<std::string>& names, int mode) {
    if (names.empty())
        return 0;
    // Only the sign of direction counts, and zero acts like a negative value.
    const int n = select_by_predicates(
        direction > 0 ? 1 : -1, [](const REGION* r) { return group_takes_part(r); },
        [&](const DBP& e) {
            // The lists take their names from the same function, so a listed name matches as long
            // as the mode is the same.
            const CString name = component_list_name(e, mode);
            return !name.IsEmpty() && names.count(name.str()) != 0;
        });
    if (n > 0)
        zoom_to_selection();
    return n;
}

std::set<std::string> component_designators() {
    std::set<std::string> out;
    // The set keeps a designator once, even when several components or both tables carry it.
    for (int table = 0; table < 2; ++table)
        for_each_named_item(table, [&](const DBP& e) {
            if (e.kind() == KIND_COMPONENT) {
                const CString& name = static_cast<const COMP_ITEM_BASE*>(e.item)->ref_designator();
                if (!name.IsEmpty())
                    out.insert(name.str());
            }
        });
    return out;
}

int select_components_named(const std::string& designator) {
    const int n = select_by_predicates(
        0, [](const REGION* r) { return group_takes_part(r) && r->kind == KIND_COMPONENT; },
        [&](const DBP& e) {
            // The cast relies on the group test above, which admits KIND_COMPONENT alone.
            return static_cast<const COMP_ITEM_BASE*>(e.item)->ref_designator().str() == designator;
        });
    if (n > 0)
        zoom_to_selection();
    return n;
}
