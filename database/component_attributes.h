#pragma once
// The reserved component properties of one element ("_Component_Name", "_Component_Pin",
// "_Component_Type"), set while readers and generators create elements. Each setter replaces a
// property of the same name already on the element; an empty text, a null value or an element
// kind without a property list adds nothing. Texts are interned in g_prop_registry; a text that
// cannot be interned (it is the name of a property definition) is left out. Nothing throws.

#include "database/REGION.h"
#include "platform/CString.h"

struct PROP_DEF;

void set_component_attributes(const DBP& element, const char* name, const char* pin);
// The same with values already interned (kind 4 registry entries): nothing when name is null;
// the pin only when given.
void set_component_attribute_ids(const DBP& element, const PROP_DEF* name, const PROP_DEF* pin);
void set_component_name(const DBP& element, const CString& name);
void set_component_type(const DBP& element, const char* type);
// The element's component name and pin values, empty when absent.
void component_name_and_pin(const DBP& element, CString& name, CString& pin);
