/*
 * Finds unused property definitions by marking and sweeping: it gathers the address of each
 * definition that the selection's lists and the element tables refer to, then erases the registry
 * entries whose address was not gathered. The marking must be complete before the first erasure,
 * because a holder it misses would be left pointing at a removed definition.
 */
#include "database/property_purge.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PROP.h"
#include "database/LAYER_DATA.h"
#include "database/PROP_REGISTRY.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"

#include <set>
#include <vector>

void (*g_mark_selection_properties)(const PROPERTY_LIST_VISIT& mark) = nullptr;

namespace {

using USED_SET = std::set<const PROP_DEF*>;

// Marks by what the property holds, whether or not it has a value: a property without a value
// still names its definition, and a pattern names its definition through its word.
void mark_property(USED_SET& used, const EL_PROP& p) {
    if (p.def) {
        used.insert(p.def);
        // Only for the text kind is the word taken as the address of a registry entry; with other
        // kinds it is not one and must not be cast.
        if (p.def->kind == k_prop_text && p.word)
            used.insert(reinterpret_cast<const PROP_DEF*>(p.word));
    } else if (p.word) {
        used.insert(reinterpret_cast<const PROP_DEF*>(p.word));
    }
}

void mark_list(USED_SET& used, const PROP_LIST& list) {
    prop_list_for_each_const(list, [&](const EL_PROP& p) { mark_property(used, p); });
}

// Declared ahead because lists and groups mark each other in turn, down through nested blocks.
void mark_region_list(USED_SET& used, const LIST_HOLDER* holder);

void mark_region(USED_SET& used, REGION* r) {
    if (r->kind == KIND_SR) {
        if (const SR_BLOCK* b = r->sr_block())
            mark_region_list(used, b);
    } else if (r->kind == KIND_TEXT) {
        if (const TEXT_BLOCK* t = r->text_block()) {
            mark_list(used, t->props);
            // Elements inside a text block may carry properties of their own.
            mark_region_list(used, t);
        }
    } else {
        for (ITEM_LINK* item = r->first_item(); item; item = item->next)
            if (const PROP_LIST* props = item_props(r->kind, item))
                mark_list(used, *props);
    }
}

void mark_region_list(USED_SET& used, const LIST_HOLDER* holder) {
    for (REGION* r = holder->first; r; r = r->next)
        mark_region(used, r);
}

} // namespace

int purge_unused_property_definitions() {
    if (g_prop_registry.size() == 0)
        return 0;
    USED_SET used;
    if (g_mark_selection_properties)
        g_mark_selection_properties([&](const PROP_LIST& list) { mark_list(used, list); });
    // Starts at layer 0 and ignores whether a layer is shown, since hidden elements refer to
    // definitions too.
    for (ELEMENT_TABLE& table : ELEMENT_TABLES)
        for (int l = 0; l <= table.highest_layer && l < 256; ++l)
            for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                mark_region_list(used, s);
    // The names are copied out first, as erasing during the loop would invalidate the registry's
    // iterator and the name it refers to.
    std::vector<CString> removal;
    for (const auto& [name, def] : g_prop_registry.entries())
        if (!used.count(def))
            removal.push_back(name);
    for (const CString& name : removal)
        g_prop_registry.erase(name.GetString());
    return static_cast<int>(removal.size());
}
