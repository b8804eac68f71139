/*
 * Reads, compares and edits the property lists of the selected elements, and prepares the texts
 * and choices for the property dialog. Reading and writing both start from selected_owners, which
 * flattens layers, groups and nested blocks into a list of pointers to property lists. The setters
 * pass a small edit function to change_selection, which applies it to a copy of each list and
 * handles undo, counting and redraw. The dialog helpers change no elements; they consult the
 * property registry and, for numbers, the values already in use.
 */
#include "editing/custom_props.h"

#include "database/ELEMENT_TABLE.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/prop_list_compare.h"
#include "database/undo_recording.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

// One property list of the selection: an element's, or a text block's own.
struct PROP_OWNER {
    // Points at the list inside the element, not at a copy, so it must not outlive the element,
    // and writing through it changes the job.
    PROP_LIST* list;
    REGION* region;  // the element's group, or the text block
    ITEM_LINK* item; // null for a text block
};

// Walks nested blocks recursively, so their contents count as separate owners. A text block gives
// one owner however long its text, while other groups give one per item for which item_props
// returns a list.
void collect_owners(LIST_HOLDER* holder, std::vector<PROP_OWNER>& out) {
    for (REGION* r = holder->first; r; r = r->next) {
        if (SR_BLOCK* sr = r->sr_block())
            collect_owners(sr, out);
        else if (r->kind == KIND_TEXT)
            out.push_back({&r->text_block()->props, r, nullptr});
        else if (r->is_leaf())
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                if (PROP_LIST* list = item_props(r->kind, i))
                    out.push_back({list, r, i});
    }
}

// The selected elements of the active layers, highest layer first.
std::vector<PROP_OWNER> selected_owners() {
    std::vector<PROP_OWNER> out;
    ELEMENT_TABLE& t = ELEMENT_TABLES[1];
    // This order decides which owner comes first, and thereby the order of the properties in
    // collect_selection_props.
    for (int l = t.highest_layer; l >= 1; --l)
        if (t.layers[l].is_visible())
            for (SUBLAYER* s = t.layers[l].head; s; s = s->next)
                collect_owners(s, out);
    return out;
}

bool contains_equal(const std::vector<EL_PROP>& v, const EL_PROP& p) {
    return std::any_of(v.begin(), v.end(), [&](const EL_PROP& q) { return q.equals(p); });
}

// A null definition counts as reserved too, so callers may dereference the definition once this
// returns false.
bool is_reserved(const PROP_DEF* def) {
    return !def || def->kind == k_prop_text_value || def->name.Left(1) == "_";
}

// Changes the lists of the selection as one undo step: each changed owner is recorded as it was
// and as it becomes. `change` answers whether it changed the list.
int change_selection(const std::function<bool(PROP_LIST&)>& change) {
    int changed = 0;
    undo_step(true);
    for (const PROP_OWNER& o : selected_owners()) {
        // The edit runs on this copy, leaving the element untouched until its old state is
        // recorded. If the edit declines, the copy is freed and the element gets no undo record.
        PROP_LIST before;
        prop_list_append_all(before, *o.list);
        if (!change(before)) {
            prop_list_free(before);
            continue;
        }
        // The record with flag 1 must precede the swap and the one with flag 0 must follow it,
        // since each captures the element as it stands at that moment.
        if (o.item)
            undo_record_item(1, o.region, o.item);
        else
            undo_record_region(o.region, 1);
        // After the swap the element owns the edited list and `before` holds the old one, so the
        // free that follows releases the old properties.
        std::swap(before.head, o.list->head);
        prop_list_free(before);
        if (o.item)
            undo_record_item(0, o.region, o.item);
        else
            undo_record_region(o.region, 0);
        ++changed;
    }
    undo_step(false);
    if (changed) {
        if (g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
        g_db_services.redraw_view();
    }
    return changed;
}

// Splits at a comma followed by a space, so a comma alone stays inside an item. Empty items are
// dropped: "a=1, , b=2" gives "a=1" and "b=2". Null text gives no items.
std::vector<CString> split_items(const char* text) {
    std::vector<CString> out;
    const std::string s = text ? text : "";
    size_t from = 0;
    while (from <= s.size()) {
        const size_t at = s.find(", ", from);
        const std::string item =
            s.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!item.empty())
            out.emplace_back(item.c_str());
        if (at == std::string::npos)
            break;
        from = at + 2;
    }
    return out;
}

} // namespace

// The first owner seeds `common`; later owners can only shrink it. With A=1, B=2 on the first and
// A=1, B=3 on the second, `common` ends as A=1 and `some` as B=3, B=2. An owner with an empty list
// therefore empties `common`, and no selection leaves both lists empty.
SELECTION_PROPS collect_selection_props() {
    SELECTION_PROPS r;
    bool first = true;
    for (const PROP_OWNER& o : selected_owners()) {
        std::vector<EL_PROP> carried;
        prop_list_for_each_const(*o.list, [&](const EL_PROP& p) { carried.push_back(p); });
        if (first) {
            r.common = carried;
            first = false;
            continue;
        }
        for (const EL_PROP& p : carried)
            if (!contains_equal(r.common, p) && !contains_equal(r.some, p))
                r.some.push_back(p);
        // Common properties this element does not carry become some.
        for (auto it = r.common.begin(); it != r.common.end();) {
            if (contains_equal(carried, *it)) {
                ++it;
            } else {
                r.some.push_back(*it);
                // Erasing invalidates the iterator, so the loop continues from the one that erase
                // returns.
                it = r.common.erase(it);
            }
        }
    }
    return r;
}

CString get_custom_properties() {
    CString text;
    for (const EL_PROP& p : collect_selection_props().common) {
        if (!text.IsEmpty())
            text += ", ";
        text += p.format(false);
    }
    return text;
}

// Entries that cannot be parsed are skipped without an error, so the rest of the text still
// applies. Null or empty text leaves the target empty and clears the lists of the whole selection.
int set_custom_properties(const char* text) {
    std::vector<EL_PROP> wanted;
    for (const CString& item : split_items(text)) {
        EL_PROP p;
        if (p.set_from_text(item.GetString(), true) && p.has_value() &&
            !(p.def && p.def->kind == k_prop_boolean && p.is_false()))
            wanted.push_back(p);
    }
    PROP_LIST target;
    for (const EL_PROP& p : wanted)
        prop_list_set(target, p);
    const int n = change_selection([&](PROP_LIST& list) {
        // Lists that already match are reported as unchanged, which keeps them out of both the
        // undo step and the count.
        if (prop_lists_equal(list, target))
            return false;
        // Each owner gets its own copy of the entries, because `target` is reused for the next one
        // and freed at the end.
        prop_list_free(list);
        prop_list_append_all(list, target);
        return true;
    });
    prop_list_free(target);
    return n;
}

CString get_custom_property(const char* name) {
    const PROP_DEF* def = find_property_def(name ? name : "");
    if (is_reserved(def))
        return CString();
    const SELECTION_PROPS props = collect_selection_props();
    // An exact common value wins; the search through `some` only establishes that the property
    // occurs with differing values or on part of the selection.
    for (const EL_PROP& p : props.common)
        if (p.def == def)
            return p.format(true);
    for (const EL_PROP& p : props.some)
        if (p.def == def)
            return "?";
    return CString();
}

int set_custom_property(const char* name, const char* value) {
    const CString n = CString(name ? name : "").Trim();
    const CString v = CString(value ? value : "").Trim();
    if (v == "?") {
        const PROP_DEF* def = find_property_def(n.GetString());
        if (is_reserved(def))
            return -1;
        return change_selection([&](PROP_LIST& list) {
            // The removal's success is read from the list size, so an element without the property
            // counts as unchanged. The result can thus be 0, which differs from the -1 for a
            // refused name.
            const int before = prop_list_size(list);
            prop_list_remove_first_if(list, [&](const EL_PROP& p) { return p.def == def; });
            return prop_list_size(list) != before;
        });
    }
    EL_PROP prop;
    if (n.IsEmpty() || n.Left(1) == "_" || !prop.set_from_text((n + "=" + v).GetString(), true) ||
        !prop.has_value())
        return -1;
    return change_selection([&](PROP_LIST& list) {
        const EL_PROP* same =
            prop_list_find_if(list, [&](const EL_PROP& p) { return p.def == prop.def; });
        // An element that already holds this value is skipped, so setting the same value twice
        // returns 0 the second time and records nothing more.
        if (same && same->word == prop.word)
            return false;
        prop_list_set(list, prop);
        return true;
    });
}

CString check_custom_property_entry(const CString& name_text, const CString& value_text,
                                    CString& result, bool& value_field) {
    const CString name = CString(name_text).Trim();
    const CString value = CString(value_text).Trim();
    const CString reserved =
        "Strings starting with an underscore\nare reserved for system properties";
    value_field = false;
    // An empty name is accepted and gives an empty result, so the caller must be ready for a good
    // entry without a property.
    if (name.IsEmpty()) {
        result.Empty();
        return CString();
    }
    if (name.Left(1) == "_")
        return reserved;
    if (!value.IsEmpty() && value.Left(1) == "_") {
        value_field = true;
        return reserved;
    }
    EL_PROP p;
    // Without a value the name alone is parsed, since a property may be complete without "=".
    const CString text = value.IsEmpty() ? name : name + "=" + value;
    if (!p.set_from_text(text.GetString(), true) || !p.has_value()) {
        value_field = true;
        // The definition is looked up only to word the message, and may be null for an unknown
        // name. If "abc" is refused for a number property Width, the text names both and ends with
        // "(Property type is <Number>)".
        const PROP_DEF* def = find_property_def(name.GetString());
        CString message;
        message.Format("'%s' is not a valid value for property '%s'\n", value.GetString(),
                       name.GetString());
        if (def && def->kind == k_prop_text) {
            message += "'Name' and 'Value' cannot be the same";
        } else {
            const char* kind = !def                          ? "Undefined"
                               : def->kind == k_prop_boolean ? "Boolean"
                               : def->kind == k_prop_number  ? "Number"
                                                             : "Undefined";
            CString line;
            line.Format("(Property type is <%s>)", kind);
            message += line;
        }
        return message;
    }
    result = p.format(false);
    return CString();
}

std::vector<CString> custom_property_name_choices() {
    std::vector<CString> out{"<New name>"};
    for (const auto& [name, def] : g_prop_registry.entries())
        if (!is_reserved(def))
            out.push_back(name);
    return out;
}

std::vector<CString> custom_property_value_choices(const CString& name, int flags) {
    std::vector<CString> out;
    if (flags & 4)
        out.push_back("?");
    const PROP_DEF* def = find_property_def(CString(name).Trim().GetString());
    // An unknown or reserved name gets the choices of all three kinds. Testing this flag first in
    // the conditions below also keeps a null definition from being dereferenced.
    const bool unregistered = is_reserved(def);
    if (unregistered || def->kind == k_prop_boolean) {
        out.push_back("False");
        out.push_back("True");
    }
    if (unregistered || def->kind == k_prop_number) {
        out.push_back("<A number>");
        if (!unregistered) {
            // The set drops duplicates and sorts ascending, so 5, 2.5 and 5 are offered as 2.5 and
            // 5.
            std::set<double> values;
            // Both tables and all their layers are searched, visible or not, so the values offered
            // are not limited to the selection.
            for (int t = 0; t < 2; ++t) {
                ELEMENT_TABLE& table = ELEMENT_TABLES[t];
                std::vector<PROP_OWNER> owners;
                for (int l = table.highest_layer; l >= 1; --l)
                    for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                        collect_owners(s, owners);
                for (const PROP_OWNER& o : owners)
                    prop_list_for_each_const(*o.list, [&](const EL_PROP& p) {
                        if (p.def == def)
                            values.insert(p.number);
                    });
            }
            for (double v : values) {
                // A temporary property carries the number so that it is written in the same format
                // as a real one of this definition.
                EL_PROP p;
                p.def = def;
                p.number = v;
                out.push_back(p.format(true));
            }
        }
    }
    // Text properties take other property names as values, so the name list is reused here,
    // including its "<New name>" entry.
    if (unregistered || def->kind == k_prop_text)
        for (const CString& n : custom_property_name_choices())
            out.push_back(n);
    return out;
}

CString custom_property_value_title(const CString& name) {
    const PROP_DEF* def = find_property_def(CString(name).Trim().GetString());
    // This test must come first, because the lines below read the definition's kind.
    if (is_reserved(def))
        return "Property Value";
    return def->kind == k_prop_boolean  ? "Boolean Value"
           : def->kind == k_prop_number ? "Numeric Value"
                                        : "Text Value";
}
