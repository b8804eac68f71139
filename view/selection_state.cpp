/*
 * Keeps the current layer, net, property and element-type criterion, and decides from them which
 * elements a selection may take. Candidates are judged in two parts: region_passes_dcode_filter
 * looks at a group's kind and slot, and element_passes_select_filter at one element's net,
 * properties and type. take_over goes the other way and makes an element's own values current. The
 * status texts are built from the same state and the contents of ELEMENT_TABLES[1].
 * install_selection_services connects the database's hooks to the one global state, so it has to
 * run before those hooks can reach it.
 */
#include "view/selection_state.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/db_services.h"
#include "database/element_clipboard.h"
#include "database/element_counts.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "database/net_names.h"
#include "database/property_purge.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/item_text.h"
#include "foundation/messages.h"
#include "polysets/boolean_engine.h"
#include "view/outline_info_text.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

END_PTS g_match_points = END_PTS::invalid();

// clang-format off
const SELECTION_CRITERION SELECTION_CRITERIA[38] = {
    {"Any", 0},           {"Pads", 1},           {"Traces", 2},          {"Arcs", 3},
    {"Polygons", 4},      {"Text", 25},          {"Routing Paths", 26},  {"Invalid Polygons", 24},
    {"Paint Elements", 33}, {"Scratch Elements", 32}, {"Orthogonals", 5}, {"Verticals", 6},
    {"Horizontals", 7},   {"45-Degree", 8},      {"Non-Orthogonals", 9}, {"Shape C", 10},
    {"Shape S", 11},      {"Shape R", 12},       {"Shape O", 13},        {"Shape Q", 14},
    {"Shape D", 15},      {"Shape H", 16},       {"Shape T", 17},        {"Shape E", 18},
    {"Shape N", 19},      {"Shape M", 20},       {"Shape F", 21},        {"Shape ?", 22},
    {"Open Paths", 27},   {"Closed Paths", 28},  {"No Lead-In", 29},     {"Net Midpoints", 30},
    {"Net Endpoints", 31}, {"Plated N", 34},     {"Non-plated N", 35},   {"Via Holes", 36},
    {"Components", 37},   {nullptr, 0},
};
// clang-format on

SELECTION_STATE g_selection_state;

// The state owns the nodes of its property list; copying is deleted so that two states never free
// the same nodes.
SELECTION_STATE::~SELECTION_STATE() {
    prop_list_free(properties);
}

bool SELECTION_STATE::set_current_layer(int new_layer, bool describe) {
    // Only layers 1..255 exist; anything else is refused, not stored.
    if (new_layer < 1 || new_layer > 255 || new_layer == layer)
        return false;
    layer = new_layer;
    if (describe)
        show_status_text(format_string("Layer %d", layer).GetString());
    return true;
}

bool SELECTION_STATE::all_layers() const {
    return ALL_LAYERS_MODE;
}

void SELECTION_STATE::set_layer_scope(bool all) {
    ALL_LAYERS_MODE = all;
}

bool SELECTION_STATE::all_dcodes() const {
    return ALL_DCODES_MODE;
}

void SELECTION_STATE::set_all_dcodes(bool all) {
    ALL_DCODES_MODE = all;
}

int32_t SELECTION_STATE::dcode() const {
    return g_active_dcode.number;
}

bool SELECTION_STATE::set_current_dcode(int number) {
    // The slot is looked up before anything is written, so an undefined number leaves the current
    // D code as it was. Number and slot are stored together because current_dcode_index checks one
    // against the other.
    const int slot = dcode_slot_of(number);
    if (slot == k_no_dcode_slot)
        return false;
    g_active_dcode.number = number;
    g_active_dcode.slot = slot;
    return true;
}

int SELECTION_STATE::current_dcode_index() {
    // The stored slot is only a cache: it counts while its entry still carries the current number,
    // since entries can be removed or renumbered.
    const int slot = g_active_dcode.slot;
    if (slot >= 0 && slot < k_dcode_slots && g_dcode_table.entries[slot].number != 0 &&
        g_dcode_table.entries[slot].number == g_active_dcode.number)
        return slot;
    // The number may now live in another slot; only when it is gone does the lowest D code take
    // over. If D12 is deleted and D10 is the lowest left, D10 becomes current. With no D codes at
    // all the number stays and the slot becomes the sentinel.
    int again = dcode_slot_of(g_active_dcode.number);
    if (again == k_no_dcode_slot) {
        const int lowest = first_dcode_number();
        again = lowest > 0 ? dcode_slot_of(lowest) : k_no_dcode_slot;
        g_active_dcode.number = lowest > 0 ? lowest : g_active_dcode.number;
    }
    g_active_dcode.slot = again;
    return again;
}

// Without remember the caller gets the previous row back and can restore it later. A row that is
// out of range or already set changes nothing and also returns the old row. The range check keeps
// the narrowing cast and later table lookups valid.
int SELECTION_STATE::set_select_mode(int index, bool remember) {
    const int old = type_filter;
    if (index < 0 || index >= k_selection_criteria_count || index == old)
        return old;
    type_filter = static_cast<uint8_t>(index);
    if (!remember)
        return old;
    // Row 0, "Any", is not remembered, so last_type_filter keeps the last real criterion.
    if (index != 0)
        last_type_filter = static_cast<uint8_t>(index);
    return index;
}

int SELECTION_STATE::set_type_filter_by_code(int code, bool remember) {
    // Rows and codes are different numbers: "Text" is row 5 but has code 25. An unknown code
    // leaves the filter alone, and the loop stops before the terminating row, whose code 0 would
    // otherwise look like "Any".
    for (int i = 0; i < k_selection_criteria_count; ++i)
        if (SELECTION_CRITERIA[i].code == code)
            return set_select_mode(i, remember);
    return type_filter;
}

bool SELECTION_STATE::set_type_filter_by_name(const char* text, bool remember) {
    // Null or empty text matches at once and selects row 0. Otherwise table order settles
    // ambiguous prefixes: "p" gives "Pads", "pol" gives "Polygons" and "shape" gives "Shape C".
    const size_t n = text ? std::strlen(text) : 0;
    for (int i = 0; i < k_selection_criteria_count; ++i)
        if (n == 0 || strncasecmp(SELECTION_CRITERIA[i].name, text, n) == 0) {
            set_select_mode(i, remember);
            return true;
        }
    return false;
}

uint8_t SELECTION_STATE::type_filter_code() const {
    return SELECTION_CRITERIA[type_filter].code;
}

const char* SELECTION_STATE::type_filter_name() const {
    return SELECTION_CRITERIA[type_filter].name;
}

bool SELECTION_STATE::set_current_property(const char* text, bool allow_undefined) {
    // Parsing goes into a local, so text that is refused leaves the current property untouched.
    EL_PROP parsed;
    if (!parsed.set_from_text(text, allow_undefined))
        return false;
    property = parsed;
    return true;
}

CString SELECTION_STATE::property_text(bool force) const {
    // The list of the element last taken over wins over the single current property, and only its
    // head is shown. The "?" for an unset property appears only without force.
    if (!properties.empty())
        return properties.head->format(false);
    if (!property.has_value() && property.def == nullptr && !force)
        return "?";
    return property.format(false);
}

bool SELECTION_STATE::no_limits() const {
    return all_layers() && all_dcodes() && all_nets && all_properties && type_filter == 0;
}

void SELECTION_STATE::take_over(const ELEMENT_VALUE& value) {
    // Only for these kinds is the slot a D-code slot. A routing path keeps its tool number there,
    // which would pick an unrelated D code.
    if (value.kind <= KIND_ARC || value.kind == KIND_TEXT) {
        const DIX_DESC* entry = value.slot >= 0 && value.slot < k_dcode_slots
                                    ? &g_dcode_table.entries[value.slot]
                                    : nullptr;
        // An unused entry, numbered 0, never becomes current.
        if (entry && entry->number != 0 && entry->number != g_active_dcode.number) {
            g_active_dcode.number = entry->number;
            g_active_dcode.slot = value.slot;
        }
    }
    net = value.attribute;
    if (value.layer != 0)
        set_current_layer(value.layer, false);
    // The value may point at this very list; freeing it first would destroy the source before it
    // is copied.
    if (value.properties != &properties) {
        prop_list_free(properties);
        if (value.properties)
            prop_list_append_all(properties, *value.properties);
    }
    if (properties.empty()) {
        property.make_undefined();
        return;
    }
    // A current property that the new element also carries is kept, so moving between elements
    // with the same property does not change it. Otherwise the head of the list becomes current.
    if (property.has_value() &&
        prop_list_find_if(properties, [&](const EL_PROP& p) { return p.equals(property); }))
        return;
    property = *properties.head;
}

// The net, tool, type filter and limit flags keep their values; the list nodes are freed here
// because the state owns them.
void SELECTION_STATE::reset() {
    property.make_undefined();
    prop_list_free(properties);
    layer = 1;
    last_type_filter = 0;
}

void SELECTION_STATE::forget_job_properties() {
    property.make_undefined();
    prop_list_free(properties);
    all_properties = 1;
}

// Each active limit adds one part. With the scope narrowed to layer 3 and the criterion "Pads" the
// result is "Only L3, Only Pads".
CString limits_text(const SELECTION_STATE& state) {
    CString out;
    auto add = [&](const CString& part) {
        if (!out.IsEmpty())
            out += ", ";
        out += part;
    };
    if (!state.all_layers())
        add(format_string("Only L%d", state.layer));
    if (!state.all_dcodes())
        add(format_string("Only D%d", state.dcode()));
    if (!state.all_nets)
        add(format_string("Only net %s", net_word_text(state.net, false).GetString()));
    if (state.type_filter != 0)
        add(format_string("Only %s", state.type_filter_name()));
    // Forcing the text makes an undefined property show its own format rather than "?".
    if (!state.all_properties)
        add(format_string("Only %s", state.property_text(true).GetString()));
    return out;
}

namespace {

// Aperture shape codes of the "Shape" criteria, by type code 10..22.
constexpr uint8_t k_shape_of_code[13] = {0, 1, 2, 3, 17, 8, 5, 6, 16, 15, 14, 11, 12};

// A net word holds the net above its low six bits, which are flags. A current word whose upper
// part is -2 names no net but a set of flags the element must all have: -127 shifts to -2 and
// leaves mask 1, so any element with bit 0 set passes.
bool passes_net_limit(const SELECTION_STATE& s, const ELEMENT_VALUE& v) {
    if (s.all_nets)
        return true;
    if ((s.net >> 6) == -2) {
        const int mask = s.net & 63;
        return (v.attribute & mask) == mask;
    }
    // The flags are ignored here: words 320 and 321 both belong to net 5 and match each other.
    return (v.attribute >> 6) == (s.net >> 6);
}

bool passes_property_filter(const SELECTION_STATE& s, const ELEMENT_VALUE& v) {
    // With neither a definition nor a word there is no property to compare, so everything passes
    // even while the limit is on.
    if (s.all_properties || (s.property.def == nullptr && s.property.word == 0))
        return true;
    if (!v.properties)
        return false;
    // A definition without a value asks only whether the element has that property, whatever its
    // value; with a value the whole property must be equal.
    if (s.property.def && !s.property.has_value())
        return prop_list_find_if(*v.properties, [&](const EL_PROP& p) {
                   return p.def == s.property.def;
               }) != nullptr;
    return prop_list_find_if(*v.properties,
                             [&](const EL_PROP& p) { return s.property.equals(p); }) != nullptr;
}

bool shape_is(const ELEMENT_VALUE& v, uint8_t shape) {
    // Other kinds are turned away first, because their slot does not name an aperture.
    if (!(v.kind <= KIND_ARC || v.kind == KIND_TEXT))
        return false;
    const APERTURE* a = aperture_of_slot(v.slot);
    return a && a->shape == shape;
}

bool is_drill_of_type(const ELEMENT_VALUE& v, int code) {
    const APERTURE* a = aperture_of_slot(v.slot);
    if (!a || !(v.kind <= KIND_ARC || v.kind == KIND_TEXT))
        return false;
    // Code 34 also takes vias, of any kind allowed above. The default branch serves code 36, which
    // takes via drills only when they are flashed as pads.
    switch (code) {
    case 34:
        return a->is_plated_drill() || a->is_via_drill();
    case 35:
        return a->is_nonplated_drill();
    default:
        return v.kind == KIND_PAD && a->is_via_drill();
    }
}

bool passes_type(const ELEMENT_VALUE& v, uint8_t code) {
    // Widening before subtracting keeps the difference of two distant 32-bit coordinates from
    // overflowing.
    const int64_t dx = static_cast<int64_t>(v.seg.p2.x) - v.seg.p1.x;
    const int64_t dy = static_cast<int64_t>(v.seg.p2.y) - v.seg.p1.y;
    const bool trace = v.kind == KIND_TRACE;
    switch (code) {
    case 0:
        return true;
    case 1:
        return v.kind == KIND_PAD;
    case 2:
        // "Traces" includes arcs, while the direction criteria below accept straight traces only.
        return trace || v.kind == KIND_ARC;
    case 3:
        return v.kind == KIND_ARC;
    case 4:
        return v.kind == KIND_POLYGON;
    case 5:
        // "Orthogonals" covers diagonals as well as both axes: a trace with dx 100 and dy -100
        // passes here and under code 8. A trace of zero length passes codes 5 to 8 but not 9.
        return trace && (dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy));
    case 6:
        return trace && dx == 0;
    case 7:
        return trace && dy == 0;
    case 8:
        return trace && std::llabs(dx) == std::llabs(dy);
    case 9:
        return trace && dx != 0 && dy != 0 && std::llabs(dx) != std::llabs(dy);
    case 25:
        // The element itself is not examined: the answer depends on g_current_text_block, which
        // must be set while a text block's elements are tested.
        return g_current_text_block != nullptr;
    case 26:
        return v.kind == KIND_PATH;
    case 27:
    case 28:
    case 29: {
        // Routing paths by their outline: open or closed, and closed without a lead-in.
        if (v.kind != KIND_PATH || !v.record)
            return false;
        const ROUTING_PATH& path = static_cast<const PATH_ITEM*>(v.record)->path;
        const bool open = (path.path.flags & POLY_OPEN) != 0;
        if (code == 27)
            return open;
        // Code 28 takes any closed path; code 29 also needs lead mode 0.
        return !open && (code == 28 || path.lead.mode == 0);
    }
    case 30:
        // Bit 0 of the net word tells the two pad criteria apart: clear for a midpoint here, set
        // for an endpoint in the next case. Pads without a net fit neither.
        return v.kind == KIND_PAD && !v.has_no_net() && (v.attribute & 1) == 0;
    case 31:
        return v.kind == KIND_PAD && !v.has_no_net() && (v.attribute & 1) != 0;
    case 32:
        return EL_PLACE{v.table, v.layer, v.sublayer}.is_scratch();
    case 33:
        return !EL_PLACE{v.table, v.layer, v.sublayer}.is_scratch();
    case 34:
    case 35:
    case 36:
        return is_drill_of_type(v, code);
    case 37:
        return v.kind == KIND_COMPONENT;
    case 24:
        // This test has a side effect, as the crossing point is written to g_match_points.p1. The
        // checks before it keep other kinds and missing outlines from reaching the search.
        return v.kind == KIND_POLYGON && v.polygon &&
               find_self_crossing(*v.polygon, g_match_points.p1);
    default:
        // Codes 10 to 22 index the shape table from 0, so code 14, "Shape Q", reads index 4 and
        // compares with shape 17.
        if (code >= 10 && code <= 22)
            return shape_is(v, k_shape_of_code[code - 10]);
        return false;
    }
}

} // namespace

// Layer and D code are not tested here, so callers apply those limits separately. The type test
// runs last: an element that fails the net or property limit never touches g_match_points.
bool element_passes_select_filter(const ELEMENT_VALUE& value) {
    const SELECTION_STATE& s = g_selection_state;
    return passes_net_limit(s, value) && passes_property_filter(s, value) &&
           passes_type(value, s.type_filter_code());
}

int item_tool_number(int kind, int slot) {
    if (kind == KIND_PATH)
        return slot;
    const APERTURE* a = kind <= KIND_ARC || kind == KIND_TEXT ? aperture_of_slot(slot) : nullptr;
    // A drill aperture carries its tool number in y. For other shapes y is not a tool, so the
    // result is 0.
    return a && a->shape == k_shape_drill ? a->y : 0;
}

bool region_passes_dcode_filter(const SELECTION_STATE& state, int kind, int slot) {
    // The NC-tool limit replaces the D-code limit: paths by their own tool, flashes, traces, arcs
    // and text by their D code's tool.
    if (state.tool != 0)
        return (kind == KIND_PATH || kind <= KIND_ARC || kind == KIND_TEXT) &&
               item_tool_number(kind, slot) == state.tool;
    if (state.all_dcodes())
        return true;
    // Slots are compared, not numbers, so g_active_dcode.slot must be up to date;
    // current_dcode_index refreshes it. Polygons, paths and components never pass while this limit
    // is on.
    return (kind <= KIND_ARC || kind == KIND_TEXT) && slot == g_active_dcode.slot;
}

DBP first_selected_element() {
    // Empty leaf groups are skipped, since items.next is null when a group has no first element.
    const ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= table.highest_layer; ++l)
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->items.next)
                    return DBP{r, r->items.next};
    return DBP{};
}

DBP single_selected_element() {
    // The result can be empty although the count is 1, because the search does not look inside
    // step-and-repeat blocks.
    return count_selected_elements() == 1 ? first_selected_element() : DBP{};
}

// Mode 0 reports a new selection, a positive mode an addition and a negative one a removal. count
// is the number of elements changed, while the total is counted afresh, so the tables must already
// hold the new selection when this is called.
CString selection_change_text(int mode, int count, bool take_current, bool with_limits) {
    const int total = count_selected_elements();
    CString text = count_found_text(count, "element",
                                    mode == 0  ? "selected"
                                    : mode > 0 ? "added to selection"
                                               : "removed from selection");
    if (mode != 0)
        text += format_string(". Total elements selected: %d", total);
    const DBP single = total == 1 ? first_selected_element() : DBP{};
    // Nothing is described after a removal or when nothing changed, even if one element remains
    // selected.
    if (count != 0 && mode >= 0 && !single.empty()) {
        // The one selected element's aperture and net.
        const int kind = single.region->kind;
        if (kind <= KIND_ARC || kind == KIND_TEXT)
            if (const APERTURE* a = aperture_of_slot(single.region->slot))
                text += paren_suffix(a->describe().GetString());
        // Only kinds up to KIND_PATH are asked for a net word, and the pointer can still be null,
        // so it is checked before use.
        const int32_t* word = kind <= KIND_PATH ? item_net_word(kind, single.item) : nullptr;
        if (word && net_word_has_net(*word))
            text += " Net: " + net_word_text(*word, false);
    }
    // Info To Clipboard When Selecting: a new selection of one pad or polygon puts its
    // measures on the clipboard.
    if (mode == 0 && !single.empty() && g_app_settings.get(settings_field::info_to_clipboard)) {
        const CString info = outline_info_text(single);
        // An element without measures gives empty text; skipping the copy keeps what the clipboard
        // already holds.
        if (!info.IsEmpty())
            copy_text_to_clipboard(info);
    }
    if (take_current) {
        // Resetting first means that g_element_value ends up empty, not stale, unless exactly one
        // element can be loaded.
        g_element_value.reset();
        if (!single.empty())
            g_element_value.load(single);
        if (!ELEMENT_TABLES[1].is_shown())
            g_view_dirty = 1;
    }
    if (with_limits && !g_selection_state.no_limits())
        text += format_string(" (%s)", limits_text(g_selection_state).GetString());
    return text;
}

namespace {

// The hooks carry no state argument, so these small wrappers bind each of them to
// g_selection_state.
int state_current_layer() {
    return g_selection_state.layer;
}
void state_set_current_layer(int layer) {
    g_selection_state.set_current_layer(layer, false);
}
void state_set_current_dcode(int number) {
    g_selection_state.set_current_dcode(number);
}
bool state_passes_dcode_filter(int kind, int slot) {
    return region_passes_dcode_filter(g_selection_state, kind, slot);
}
CString state_selection_change_text(int change_kind, int count) {
    // Both flags are off, so text requested through the hook leaves g_element_value alone and
    // lists no limits.
    return selection_change_text(change_kind, count, false, false);
}
void mark_state_properties(const PROPERTY_LIST_VISIT& mark) {
    mark(g_selection_state.properties);
    // The current property is a single value but mark takes lists, so it is wrapped in a temporary
    // one, freed after the call. The condition is the same "is one set" test that
    // passes_property_filter uses.
    if (g_selection_state.property.def || g_selection_state.property.word) {
        PROP_LIST one;
        prop_list_set(one, g_selection_state.property);
        mark(one);
        prop_list_free(one);
    }
}

} // namespace

void install_selection_services() {
    g_db_services.current_layer = state_current_layer;
    g_db_services.set_current_layer = state_set_current_layer;
    g_db_services.set_current_dcode = state_set_current_dcode;
    g_db_services.passes_dcode_filter = state_passes_dcode_filter;
    g_db_services.selection_change_text = state_selection_change_text;
    g_mark_selection_properties = mark_state_properties;
}
