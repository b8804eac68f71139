/*
 * Writes an element's component name, pin and type as properties and reads the first two back. The
 * text setters fetch the property definition, intern the text in g_prop_registry, and store a
 * pointer to that entry through dbp_set_property.
 */
#include "database/component_attributes.h"

#include "database/EL_PROP.h"
#include "database/element_items.h"

namespace {

void set_interned(const DBP& element, const PROP_DEF* def, const PROP_DEF* value) {
    if (!def || !value)
        return;
    EL_PROP prop;
    prop.def = def;
    // The word holds the address of the registry entry, not a copy of the text, so the entry must
    // outlive the property.
    prop.word = reinterpret_cast<uintptr_t>(value);
    dbp_set_property(element, prop);
}

void set_text(const DBP& element, const PROP_DEF* def, const char* text) {
    if (!text || !*text)
        return;
    set_interned(element, def, g_prop_registry.find_or_add(text, k_prop_text_value));
}

} // namespace

void set_component_attributes(const DBP& element, const char* name, const char* pin) {
    // Both definitions first: interning a text equal to a reserved name that is not yet
    // registered would take that name as a value.
    const PROP_DEF* name_def = g_prop_registry.component_name_def();
    const PROP_DEF* pin_def = g_prop_registry.component_pin_def();
    set_text(element, name_def, name);
    set_text(element, pin_def, pin);
}

void set_component_attribute_ids(const DBP& element, const PROP_DEF* name, const PROP_DEF* pin) {
    // Without a name the pin is dropped too, unlike in set_component_attributes, where each text
    // stands alone.
    if (!name)
        return;
    set_interned(element, g_prop_registry.component_name_def(), name);
    set_interned(element, g_prop_registry.component_pin_def(), pin);
}

void set_component_name(const DBP& element, const CString& name) {
    set_text(element, g_prop_registry.component_name_def(), name.GetString());
}

void set_component_type(const DBP& element, const char* type) {
    set_text(element, g_prop_registry.component_type_def(), type);
}

void component_name_and_pin(const DBP& element, CString& name, CString& pin) {
    // Cleared first, so that an element with no region, item or property list gives empty texts.
    name.Empty();
    pin.Empty();
    if (!element.region || !element.item)
        return;
    if (const PROP_LIST* list = item_props(element.region->kind, element.item))
        prop_list_component_name_and_pin(*list, name, pin);
}
