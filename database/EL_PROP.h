#pragma once
// One custom property of one element: a definition from the registry and an 8-byte value.
// Boolean: 0 false, true stored as the definition's own address (all true values of a property
// are equal word for word); Number: a double; Text: the address of the interned kind-4 entry.
// Without a definition a non-zero word makes the property a pattern (the word is the address of
// a definition; the pattern matches that property with any value), zero makes it undefined.
// Properties link into their element's PROP_LIST (doubly linked, insertion order); the list owns
// them. Nothing here throws or reports: failures come back as false or null.

#include "database/PROP_LIST.h"
#include "database/PROP_REGISTRY.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>

struct EL_PROP {
    EL_PROP* next = nullptr;
    EL_PROP* prev = nullptr;
    const PROP_DEF* def = nullptr;
    union {
        uintptr_t word = 0;
        double number;
    };

    EL_PROP() = default;
    // A Text property of def with the text interned.
    EL_PROP(const PROP_DEF* text_def, const char* text);
    EL_PROP(const EL_PROP& other) : def(other.def), word(other.word) {}
    EL_PROP& operator=(const EL_PROP& other) {
        def = other.def;
        word = other.word;
        return *this;
    }

    // The kind from the value text (empty or True/False: Boolean; an unsigned decimal: Number;
    // "?": a pattern of an existing property; else Text). A name cannot change kind. On failure
    // the property is left undefined.
    bool set(const char* name, const char* value_text);
    // "name=value" (value trimmed, a leading "(" and everything from ")" on removed); unless
    // allow_new the name must already be a property definition.
    bool set_from_text(const char* item_text, bool allow_new);
    bool has_value() const;
    bool is_false() const;
    // "name=value" or the value alone; a pattern "name=?", an undefined property "?".
    CString format(bool value_only) const;
    const char* kind_name() const;
    // Patterns match any value of their property; Numbers compare as doubles.
    bool equals(const EL_PROP& other) const;
    void make_undefined() {
        def = nullptr;
        word = 0;
    }
};

// Case-insensitive comparison of a name with a text (strcasecmp semantics).
int compare_name_no_case(const char* name, const char* text);

// Operations on an element's property list.
void prop_list_for_each(PROP_LIST& list, const std::function<void(EL_PROP&)>& f);
void prop_list_for_each_const(const PROP_LIST& list, const std::function<void(const EL_PROP&)>& f);
EL_PROP* prop_list_find_if(const PROP_LIST& list, const std::function<bool(const EL_PROP&)>& pred);
void prop_list_remove_first_if(PROP_LIST& list, const std::function<bool(const EL_PROP&)>& pred);
// Replaces the value of the property with the same definition, else appends a copy.
void prop_list_set(PROP_LIST& list, const EL_PROP& prop);
// Appends a copy of every property of source, duplicates included.
void prop_list_append_all(PROP_LIST& list, const PROP_LIST& source);
// `to` becomes a copy of `from` (what `to` held is not freed).
void prop_list_copy(PROP_LIST& to, const PROP_LIST& from);
void prop_list_free(PROP_LIST& list);
int prop_list_size(const PROP_LIST& list);
// 4 + 16 per property.
int prop_list_byte_size(const PROP_LIST& list);
// The values of the "_Component_Name" and "_Component_Pin" properties (the last of each), empty
// when absent.
void prop_list_component_name_and_pin(const PROP_LIST& list, CString& component, CString& pin);
// "<component>-<pin>", the component alone when the pin is empty, empty without a component.
CString prop_list_component_pin_text(const PROP_LIST& list);

struct DBP;
// prop_list_set on the list of one element (no list for kinds without properties: nothing).
// Only what the job file can hold is attached: a Boolean, Number or Text definition, and for
// Text an interned value (the file stores a Text value as the index of its text, so a Text
// property without one would vanish at the next save). Anything else is refused: false, the
// element unchanged.
bool dbp_set_property(const DBP& element, const EL_PROP& prop);
