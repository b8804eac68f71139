/*
 * Parses property text into typed values and manages the doubly linked lists that hold them. Names
 * and text values are entries of g_prop_registry, so a property refers to its definition by
 * pointer and equality can compare pointers. A defined property has def set; a pattern has a null
 * def and keeps the definition it asks for in word. set_from_text splits and cleans the text and
 * hands it to set, while dbp_set_property puts a finished property on an element's list.
 */
#include "database/EL_PROP.h"

#include "database/REGION.h"
#include "database/db_services.h"
#include "foundation/c_number.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

enum class VALUE_KIND { boolean, number, pattern, text };

// Digits with at most one '.', at least one digit; no sign, no exponent, nothing else.
bool is_unsigned_decimal(const CString& text) {
    int digits = 0;
    int dots = 0;
    // A second dot fails the middle test and reaches the final else. So "12.5", ".5" and "5." are
    // numbers, while "-5", "1e3" and a lone "." become text.
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ++dots <= 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}

// An empty value counts as boolean, which lets a bare name stand for True.
VALUE_KIND kind_of_value(const CString& trimmed) {
    if (trimmed.IsEmpty() || trimmed.CompareNoCase("True") == 0 ||
        trimmed.CompareNoCase("False") == 0)
        return VALUE_KIND::boolean;
    if (is_unsigned_decimal(trimmed))
        return VALUE_KIND::number;
    if (trimmed == "?")
        return VALUE_KIND::pattern;
    return VALUE_KIND::text;
}

int prop_kind_of(VALUE_KIND k) {
    switch (k) {
    case VALUE_KIND::boolean:
        return k_prop_boolean;
    case VALUE_KIND::number:
        return k_prop_number;
    default:
        return k_prop_text;
    }
}

void link_at_end(PROP_LIST& list, EL_PROP* p) {
    // The old links are dropped first, because the node may be a copy of one in another list.
    p->next = nullptr;
    p->prev = nullptr;
    if (!list.head) {
        list.head = p;
        return;
    }
    EL_PROP* last = list.head;
    while (last->next)
        last = last->next;
    last->next = p;
    p->prev = last;
}


} // namespace

EL_PROP::EL_PROP(const PROP_DEF* text_def, const char* text) : def(text_def) {
    word = reinterpret_cast<uintptr_t>(g_prop_registry.find_or_add(text, k_prop_text_value));
}

bool EL_PROP::set(const char* name, const char* value_text) {
    // Clearing first means that a failed call leaves the property undefined, not with its former
    // value.
    make_undefined();
    if (!name || strcasecmp(name, "?") == 0)
        return false;
    CString value(value_text ? value_text : "");
    value.Trim();
    const VALUE_KIND vk = kind_of_value(value);
    const PROP_DEF* found = g_prop_registry.find(name);
    // A pattern needs an existing definition and does not register a new name. def stays null,
    // which is what marks it as a pattern.
    if (vk == VALUE_KIND::pattern) {
        if (!found)
            return false;
        word = reinterpret_cast<uintptr_t>(found);
        return true;
    }
    const int kind = prop_kind_of(vk);
    if (!found)
        found = g_prop_registry.find_or_add(name, kind);
    // The first use of a name fixes its kind. If a name is registered as a number, giving it "abc"
    // fails and changes nothing in its definition.
    if (!found || found->kind != kind)
        return false;
    switch (kind) {
    case k_prop_boolean:
        def = found;
        // True is stored as the definition's own address, which serves as a nonzero mark; False is
        // zero.
        word = value.CompareNoCase("False") == 0 ? 0 : reinterpret_cast<uintptr_t>(found);
        return true;
    case k_prop_number:
        def = found;
        number = c_atof(value);
        return true;
    default: {
        const PROP_DEF* interned = g_prop_registry.find_or_add(value, k_prop_text_value);
        // A value equal to the name of a definition cannot be interned.
        if (!interned)
            return false;
        def = found;
        word = reinterpret_cast<uintptr_t>(interned);
        return true;
    }
    }
}

bool EL_PROP::set_from_text(const char* item_text, bool allow_new) {
    make_undefined();
    if (!item_text)
        return false;
    const CString item(item_text);
    // Only the first equals sign splits, so "a=b=c" gives the name "a" and the value "b=c".
    const int eq = item.Find('=');
    CString name = eq < 0 ? item : item.Left(eq);
    name.TrimRight();
    CString value = eq < 0 ? CString() : item.Mid(eq + 1);
    value.Trim();
    // Only the text between the parentheses is kept: "Width=(12.5) mm" gives "12.5". Without a
    // closing one, the rest of the text is the value.
    if (!value.IsEmpty() && value[0] == '(') {
        value = value.Mid(1);
        const int close = value.Find(')');
        if (close >= 0)
            value = value.Left(close);
    }
    // This has to be checked before set is called, since set registers unknown names.
    if (!allow_new) {
        const PROP_DEF* d = g_prop_registry.find(name);
        if (!d || d->kind < k_prop_boolean || d->kind > k_prop_text)
            return false;
    }
    return set(name, value);
}

bool EL_PROP::has_value() const {
    // Booleans and numbers count as having a value even when word is zero, as for False.
    if (def && (def->kind == k_prop_boolean || def->kind == k_prop_number))
        return true;
    return word != 0;
}

bool EL_PROP::is_false() const {
    return def && def->kind == k_prop_boolean && word == 0;
}

CString EL_PROP::format(bool value_only) const {
    CString out;
    // A pattern prints as its name followed by "=?", and an undefined property as "?" alone.
    if (!def) {
        const auto* pointed = reinterpret_cast<const PROP_DEF*>(word);
        if (pointed && !value_only)
            out = pointed->name + "=";
        return out + "?";
    }
    if (!value_only)
        out = def->name + "=";
    switch (def->kind) {
    case k_prop_boolean:
        return out + (word ? "True" : "False");
    case k_prop_number:
        return out + c_real_g(number, 6);
    case k_prop_text: {
        const auto* text = reinterpret_cast<const PROP_DEF*>(word);
        return out + (text ? text->name : CString("?"));
    }
    default:
        return out + "?";
    }
}

const char* EL_PROP::kind_name() const {
    if (def && def->kind >= k_prop_boolean && def->kind <= k_prop_text) {
        static const char* const names[] = {"Boolean", "Number", "Text"};
        // Relies on the three kinds being numbered 1 to 3 in the order of the names.
        return names[def->kind - 1];
    }
    return word ? "Pattern" : "Undefined";
}

bool EL_PROP::equals(const EL_PROP& other) const {
    // A pattern equals every property of the definition it points to, whatever the value and
    // whichever side it is on. Two properties without a definition compare equal without looking
    // at word. The relation is therefore not transitive: a pattern for X equals both X=1 and X=2,
    // which differ from each other.
    if (!def)
        return !other.def || word == reinterpret_cast<uintptr_t>(other.def);
    if (!other.def)
        return other.word == reinterpret_cast<uintptr_t>(def);
    if (def != other.def)
        return false;
    if (def->kind == k_prop_number)
        return number == other.number;
    return word == other.word;
}

int compare_name_no_case(const char* name, const char* text) {
    return strcasecmp(name ? name : "", text ? text : "");
}

void prop_list_for_each(PROP_LIST& list, const std::function<void(EL_PROP&)>& f) {
    // The next link is read after the callback returns, so the callback must not delete the
    // property it is given.
    for (EL_PROP* p = list.head; p; p = p->next)
        f(*p);
}

void prop_list_for_each_const(const PROP_LIST& list, const std::function<void(const EL_PROP&)>& f) {
    for (const EL_PROP* p = list.head; p; p = p->next)
        f(*p);
}

EL_PROP* prop_list_find_if(const PROP_LIST& list, const std::function<bool(const EL_PROP&)>& pred) {
    for (EL_PROP* p = list.head; p; p = p->next)
        if (pred(*p))
            return p;
    return nullptr;
}

void prop_list_remove_first_if(PROP_LIST& list, const std::function<bool(const EL_PROP&)>& pred) {
    EL_PROP* p = prop_list_find_if(list, pred);
    if (!p)
        return;
    // A node without a predecessor is the head, so the list's head must move instead. Both
    // neighbours are relinked before the node is deleted.
    if (p->prev)
        p->prev->next = p->next;
    else
        list.head = p->next;
    if (p->next)
        p->next->prev = p->prev;
    delete p;
}

void prop_list_set(PROP_LIST& list, const EL_PROP& prop) {
    // Matching on the definition keeps the existing node and its position in the list; a new
    // definition goes to the end as a copy.
    if (EL_PROP* same =
            prop_list_find_if(list, [&](const EL_PROP& p) { return p.def == prop.def; })) {
        same->word = prop.word;
        return;
    }
    link_at_end(list, new EL_PROP(prop));
}

void prop_list_append_all(PROP_LIST& list, const PROP_LIST& source) {
    // Order is kept and duplicates are not looked for. The two lists must differ, or the walk
    // would keep finding the nodes it has just added.
    for (const EL_PROP* p = source.head; p; p = p->next)
        link_at_end(list, new EL_PROP(*p));
}

void prop_list_copy(PROP_LIST& to, const PROP_LIST& from) {
    // The old head is dropped, not freed, so that a raw copy of another list's head can be
    // replaced. A target that owns properties must go through prop_list_free first.
    to.head = nullptr;
    prop_list_append_all(to, from);
}

void prop_list_free(PROP_LIST& list) {
    for (EL_PROP* p = list.head; p;) {
        // The link must be read before the node that holds it is deleted.
        EL_PROP* next = p->next;
        delete p;
        p = next;
    }
    list.head = nullptr;
}

int prop_list_size(const PROP_LIST& list) {
    int n = 0;
    for (const EL_PROP* p = list.head; p; p = p->next)
        ++n;
    return n;
}

int prop_list_byte_size(const PROP_LIST& list) {
    return 4 + 16 * prop_list_size(list);
}

void prop_list_component_name_and_pin(const PROP_LIST& list, CString& component, CString& pin) {
    const PROP_DEF* name_def = g_prop_registry.component_name_def();
    const PROP_DEF* pin_def = g_prop_registry.component_pin_def();
    component.Empty();
    pin.Empty();
    for (const EL_PROP* p = list.head; p; p = p->next) {
        // Patterns and undefined properties are skipped. If a definition occurs more than once,
        // the last one in the list wins.
        if (!p->def)
            continue;
        if (p->def == name_def)
            component = p->format(true);
        else if (p->def == pin_def)
            pin = p->format(true);
    }
}

CString prop_list_component_pin_text(const PROP_LIST& list) {
    CString component, pin;
    prop_list_component_name_and_pin(list, component, pin);
    // A pin without a component gives an empty text. Component U1 with pin 3 gives "U1-3", and
    // without a pin "U1".
    if (component.IsEmpty())
        return component;
    return pin.IsEmpty() ? component : component + "-" + pin;
}

bool dbp_set_property(const DBP& element, const EL_PROP& prop) {
    // Patterns and undefined properties are refused, as is a text property with no interned value,
    // so only complete values reach the element's list.
    if (!element.region || !element.item || !prop.def || prop.def->kind < k_prop_boolean ||
        prop.def->kind > k_prop_text || (prop.def->kind == k_prop_text && !prop.word))
        return false;
    PROP_LIST* list = item_props(element.region->kind, element.item);
    // Null here means that this kind of element has no property list.
    if (!list)
        return false;
    prop_list_set(*list, prop);
    return true;
}
