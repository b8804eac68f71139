#pragma once
// Custom properties of the selection: which properties the selected elements (and text blocks,
// each as a whole) share, the automation properties `CustomProperties` and `CustomProperty`
// that read and set them, and the checks of the custom-property dialog. Every change of the
// elements' properties is one undo step (each changed element recorded before and after), and
// marks the job changed. User-interface thread only.

#include "database/EL_PROP.h"
#include "platform/CString.h"

#include <vector>

// The result of one collection: the properties every visited element carries with one value,
// and those only some carry (or carry with different values). Copies, in meeting order.
struct SELECTION_PROPS {
    std::vector<EL_PROP> common;
    std::vector<EL_PROP> some;
};
SELECTION_PROPS collect_selection_props();

// CustomProperties: the common properties as "name=value" texts joined by ", ". Setting it gives
// every selected element (and text block) exactly the listed properties with a value (a Boolean
// False counts as none); the number of elements changed.
CString get_custom_properties();
int set_custom_properties(const char* text);
// CustomProperty: the common value of a registered, non-reserved property, "?" when only some
// elements carry it, empty otherwise. Setting a value adds or replaces it on every selected
// element; "?" removes it. The number of elements changed (-1: the name or value was refused).
CString get_custom_property(const char* name);
int set_custom_property(const char* name, const char* value);

// The check of the custom-property dialog's OK. Empty when the entry is good (`result` then holds
// the property text); otherwise the message, with `value_field` telling which edit is at fault.
CString check_custom_property_entry(const CString& name, const CString& value, CString& result,
                                    bool& value_field);

// The entries of the dialog's pick lists: names ("<New name>" and the registered, non-reserved
// names in the registry's order), and values for a name (flag 4 puts "?" first).
std::vector<CString> custom_property_name_choices();
std::vector<CString> custom_property_value_choices(const CString& name, int flags);
// The title of the value list: "Boolean Value", "Numeric Value", "Text Value" or "Property Value".
CString custom_property_value_title(const CString& name);
