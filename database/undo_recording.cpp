#include "database/undo_recording.h"

#include "database/COMP_ITEM_BASE.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PROP.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/TEXT_BLOCK.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/same_text_block.h"
#include "database/selection_moves.h"
#include "database/sr_blocks.h"
#include "database/undo_layer_payloads.h"
#include "database/undo_order.h"
#include "database/undo_slot_moves.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <unordered_map>

UNDO_ARRAY g_undo;
uint32_t g_undo_total_memory = 0;
uint8_t g_undo_recording = 0;
bool g_undo_prompt_when_exceeded = false;
bool (*g_undo_limit_exceeded_dialog)() = nullptr;

namespace {

uint32_t g_undo_limit = 512000;

// Bytes charged for the records that hold saved items.
constexpr uint32_t k_region_bytes = 36;
constexpr uint32_t k_sublayer_bytes = 16;
constexpr uint32_t k_sr_header_bytes = 68;

uint32_t list_memory(const LIST_HOLDER* holder);

uint32_t region_memory(const REGION* r) {
    if (r->is_leaf()) {
        uint32_t n = k_region_bytes;
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
            n += undo_item_memory_size(r->kind, i);
        return n;
    }
    if (const SR_BLOCK* sr = r->sr_block())
        return k_sr_header_bytes + list_memory(sr);
    if (const TEXT_BLOCK* t = r->text_block())
        return static_cast<uint32_t>(sizeof(TEXT_BLOCK)) +
               static_cast<uint32_t>(t->text.GetLength()) + list_memory(t);
    return k_region_bytes;
}

uint32_t list_memory(const LIST_HOLDER* holder) {
    uint32_t n = 0;
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next)
        n += region_memory(r);
    return n;
}

// The node of the open step, appended by the first record of the step.
UNDO_NODE* step_node() {
    if (!g_undo_recording)
        return nullptr;
    if (!g_undo.current) {
        g_undo.nodes.push_back(std::make_unique<UNDO_NODE>());
        g_undo.step_index = static_cast<int32_t>(g_undo.nodes.size()) - 1;
        g_undo.current = g_undo.nodes.back().get();
    }
    return g_undo.current;
}

// Set when the open step was given up for the limit: its close says so once more, after what
// the command itself reported, so that the status line ends with it.
bool g_step_too_large = false;

CString step_too_large_text() {
    CString text;
    text.Format("Undo memory limit (%.2f K bytes) has been exceeded. Current operation will not be "
                "undoable.",
                double(g_undo_limit) / 1024.0);
    return text;
}

// The operation that runs cannot be undone: said on the status line while it runs. The error
// code for scripts (142, LastErrorNumber) waits for the step's close: the element walks stop at
// any error code, and the operation itself must go on.
void report_step_too_large() {
    g_step_too_large = true;
    show_status_text(step_too_large_text());
}

// Charges n bytes to the open step; drops the oldest steps while the total exceeds the limit.
// False (the whole stack cleared, recording off) when the open step alone exceeds it.
bool undo_reserve(uint32_t n) {
    if (!step_node())
        return false;
    g_undo.current->memory += n;
    g_undo_total_memory += n;
    for (;;) {
        if (g_undo_total_memory <= g_undo_limit)
            return true;
        while (g_undo.nodes.size() >= 2) {
            undo_remove_node(0);
            if (g_undo.step_index < 0) {
                g_undo.nodes.push_back(std::make_unique<UNDO_NODE>());
                g_undo.step_index = static_cast<int32_t>(g_undo.nodes.size()) - 1;
            }
            g_undo.current = g_undo.nodes[static_cast<size_t>(g_undo.step_index)].get();
            if (g_undo_total_memory <= g_undo_limit)
                return true;
        }
        if (!(g_undo_prompt_when_exceeded && g_undo_limit_exceeded_dialog &&
              g_undo_limit_exceeded_dialog()))
            break;
    }
    clear_undo();
    report_step_too_large();
    return false;
}

LAYER_DATA_LIST& saved_list(UNDO_NODE& node, int list) {
    return list ? node.before : node.after;
}

// The saved sublayer of a place, created when missing (its bytes already charged).
SUBLAYER* saved_sublayer(UNDO_NODE& node, int list, int layer, int number) {
    LAYER_DATA& data = saved_list(node, list).get(layer);
    SUBLAYER* s = data.find_sublayer(number);
    if (SUBLAYER::matches_number(s, number))
        return s;
    return data.get_sublayer(number);
}

bool has_saved_sublayer(UNDO_NODE& node, int list, int layer, int number) {
    for (LAYER_DATA& data : saved_list(node, list).layers())
        if (data.layer == layer)
            return SUBLAYER::matches_number(data.find_sublayer(number), number);
    return false;
}

// The picture of a sublayer's order, taken before the step's first record there.
UNDO_ORDER& node_order(UNDO_NODE& node, int layer, int number) {
    UNDO_ORDER& order = undo_order_of(&node);
    undo_order_take(order, layer, number);
    return order;
}

void link_at_head(LIST_HOLDER* holder, REGION* r) {
    r->holder = holder;
    r->next = holder->first;
    holder->first = r;
}

// The plain groups of the open step's saved sublayers by kind and slot. A step that saves
// thousands of groups of one sublayer would otherwise search the saved list once per group.
// Only the two savers below add plain groups to a saved sublayer, each after a lookup here, so
// a sublayer's table, once built from its list, stays exact until the step ends; it is dropped
// whenever a step opens or closes and whenever a node goes.
struct SAVED_GROUP_INDEX {
    const UNDO_NODE* node = nullptr;
    std::unordered_map<const LIST_HOLDER*, std::unordered_map<uint64_t, REGION*>> groups;
};
SAVED_GROUP_INDEX g_saved_groups;

void forget_saved_groups() {
    g_saved_groups.node = nullptr;
    g_saved_groups.groups.clear();
}

uint64_t group_key(int kind, int slot) {
    return (uint64_t(uint32_t(kind)) << 32) | uint32_t(slot);
}

std::unordered_map<uint64_t, REGION*>& saved_groups_of(const UNDO_NODE& node, LIST_HOLDER* s) {
    if (g_saved_groups.node != &node) {
        forget_saved_groups();
        g_saved_groups.node = &node;
    }
    auto [it, added] = g_saved_groups.groups.try_emplace(s);
    if (added) {
        // The first match in list order is the one a search would find.
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf())
                it->second.try_emplace(group_key(r->kind, r->slot), r);
    }
    return it->second;
}

// The saved plain group of that kind and slot in s; null when there is none.
REGION* find_saved_group(const UNDO_NODE& node, LIST_HOLDER* s, int kind, int slot) {
    const auto& groups = saved_groups_of(node, s);
    const auto it = groups.find(group_key(kind, slot));
    return it == groups.end() ? nullptr : it->second;
}

// The saved plain group of that kind and slot in s, made at the list's head when missing.
REGION* saved_group(const UNDO_NODE& node, LIST_HOLDER* s, int kind, int slot) {
    REGION*& to = saved_groups_of(node, s)[group_key(kind, slot)];
    if (!to) {
        to = new REGION(kind, slot);
        link_at_head(s, to);
    }
    return to;
}

// Takes out of the open step an after image equal to an item that the step now removes or
// changes: the step made that element itself, so the element's before image would give back
// something the step never found (undo cannot take away an after image that is gone, and would
// then restore the element). True when one was taken out; the before image is then not kept.
bool take_back_after_image(UNDO_NODE& node, int layer, int number, int kind, int slot,
                           const ITEM_LINK* item) {
    if (!has_saved_sublayer(node, 0, layer, number))
        return false;
    REGION* group = find_saved_group(node, saved_sublayer(node, 0, layer, number), kind, slot);
    if (!group)
        return false;
    for (ITEM_LINK* link = &group->items; link->next; link = link->next)
        if (items_equal(kind, link->next, item)) {
            ITEM_LINK* found = link->next;
            link->next = found->next;
            free_item(kind, found);
            return true;
        }
    return false;
}

// Remembers the D code that a slot holds the first time this step saves an element of it, so
// that undo can give the element its own aperture back even if the slot was freed or reused.
void remember_slot(UNDO_NODE& node, int kind, int slot) {
    if ((kind > KIND_ARC && kind != KIND_TEXT) || slot < 0 || slot >= k_no_dcode_slot ||
        node.slot_dcodes.count(slot))
        return;
    const DIX_DESC& e = g_dcode_table.entries[slot];
    if (e.number == 0)
        return;
    node.slot_dcodes.emplace(slot, UndoDcode{e.number, e.aperture});
}

void remember_list_slots(UNDO_NODE& node, const LIST_HOLDER* holder) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        remember_slot(node, r->kind, r->slot);
        if (r->is_block())
            remember_list_slots(node, r->block_holder());
    }
}

// Saves a copy of one region (all its items, a block with its nested list or only its header)
// at its place in the node's list.
void save_region_copy(REGION* region, int list, bool with_contents) {
    const int layer = region->layer();
    const int number = region->sublayer_number();
    UNDO_NODE* node = step_node();
    if (!node)
        return;
    uint32_t bytes = 0;
    if (!has_saved_sublayer(*node, list, layer, number))
        bytes += k_sublayer_bytes;
    if (region->kind == KIND_SR)
        bytes += k_sr_header_bytes + (with_contents ? list_memory(region->sr_block()) : 0);
    else
        bytes += region_memory(region);
    if (!undo_reserve(bytes))
        return;
    node = g_undo.current;
    UNDO_ORDER& order = node_order(*node, layer, number);
    SUBLAYER* s = saved_sublayer(*node, list, layer, number);
    const bool before = list == 1;
    if (region->is_leaf()) {
        if (before)
            remember_slot(*node, region->kind, region->slot);
        REGION* to = saved_group(*node, s, region->kind, region->slot);
        for (const ITEM_LINK* i = region->first_item(); i; i = i->next) {
            if (before &&
                take_back_after_image(*node, layer, number, region->kind, region->slot, i))
                continue;
            if (ITEM_LINK* copy = copy_item(region->kind, i)) {
                copy->next = to->items.next;
                to->items.next = copy;
                to->include_item_extent(copy);
                if (before)
                    undo_order_saved(order, i, copy);
            }
        }
    } else if (const SR_BLOCK* sr = region->sr_block()) {
        SR_BLOCK* saved = create_sr_block(s, sr_params_of(*sr));
        if (before)
            undo_order_saved(order, region, s->first);
        if (with_contents) {
            if (before)
                remember_list_slots(*node, sr);
            copy_region_list(saved, sr);
        }
    } else if (const TEXT_BLOCK* t = region->text_block()) {
        // A text block this step made and now removes: its after image goes, nothing is kept.
        if (before && has_saved_sublayer(*node, 0, layer, number)) {
            SUBLAYER* made = saved_sublayer(*node, 0, layer, number);
            for (REGION** link = &made->first; *link; link = &(*link)->next) {
                REGION* r = *link;
                if (r->kind == KIND_TEXT && r->slot == region->slot &&
                    same_text_block(*r->text_block(), *t)) {
                    forget_saved_groups();
                    *link = r->next;
                    r->next = nullptr;
                    free_region(r);
                    return;
                }
            }
        }
        if (before) {
            remember_slot(*node, region->kind, region->slot);
            remember_list_slots(*node, t);
        }
        // The store copies lists: the text block is copied as a list of one.
        REGION* next = region->next;
        region->next = nullptr;
        LIST_HOLDER one;
        one.first = region;
        copy_region_list(s, &one);
        region->next = next;
        s->first->box = region->box;
        if (before)
            undo_order_saved(order, region, s->first);
    }
}

// The D-code and tool tables as the open step found them; compared at the close, so that every
// step, whatever it calls, keeps what it did to them without recording it itself.
struct STEP_START_TABLES {
    bool taken = false;
    std::vector<UndoDcode> dcodes; // in number order
    UndoToolTable tools;
};
STEP_START_TABLES g_step_start;

void take_step_start_tables() {
    g_step_start.dcodes.clear();
    g_step_start.dcodes.reserve(static_cast<size_t>(g_dcode_table.count));
    for_each_dcode([](DIX_DESC& e) {
        if (e.number != 0)
            g_step_start.dcodes.push_back(UndoDcode{e.number, e.aperture});
    });
    // The table walks its index in number order: the sort is only a safeguard.
    const auto by_number = [](const UndoDcode& a, const UndoDcode& b) {
        return a.number < b.number;
    };
    if (!std::is_sorted(g_step_start.dcodes.begin(), g_step_start.dcodes.end(), by_number))
        std::stable_sort(g_step_start.dcodes.begin(), g_step_start.dcodes.end(), by_number);
    std::copy(std::begin(g_tool_table.diameters), std::end(g_tool_table.diameters),
              std::begin(g_step_start.tools.diameters));
    std::copy(std::begin(g_tool_table.types), std::end(g_tool_table.types),
              std::begin(g_step_start.tools.types));
    std::copy(std::begin(g_tool_table.type_defaulted), std::end(g_tool_table.type_defaulted),
              std::begin(g_step_start.tools.type_defaulted));
    std::copy(std::begin(g_tool_table.params), std::end(g_tool_table.params),
              std::begin(g_step_start.tools.params));
    g_step_start.taken = true;
}

bool tools_changed_since_start() {
    const UndoToolTable& s = g_step_start.tools;
    for (int t = 0; t < TOOL_TABLE::k_tools; ++t)
        if (s.diameters[t] != g_tool_table.diameters[t] || s.types[t] != g_tool_table.types[t] ||
            s.type_defaulted[t] != g_tool_table.type_defaulted[t] ||
            !(s.params[t] == g_tool_table.params[t]))
            return true;
    return false;
}

// Keeps in the open step's node what the step did to the D-code and tool tables.
void record_table_changes() {
    std::vector<int32_t> created;
    std::vector<UndoDcode> changed;
    const std::vector<UndoDcode>& start = g_step_start.dcodes;
    std::vector<char> present(start.size(), 0);
    const auto by_number = [](const UndoDcode& d, int32_t n) { return d.number < n; };
    for_each_dcode([&](DIX_DESC& e) {
        if (e.number == 0)
            return;
        auto it = std::lower_bound(start.begin(), start.end(), e.number, by_number);
        if (it == start.end() || it->number != e.number) {
            created.push_back(e.number);
            return;
        }
        present[static_cast<size_t>(it - start.begin())] = 1;
        if (it->aperture.shape != e.aperture.shape || !it->aperture.same_as(e.aperture, 0))
            changed.push_back(*it);
    });
    for (size_t i = 0; i < start.size(); ++i)
        if (!present[i])
            changed.push_back(start[i]);
    const bool tools = tools_changed_since_start();
    if (created.empty() && changed.empty() && !tools)
        return;
    const auto bytes = static_cast<uint32_t>(4 * created.size() + 64 * changed.size() +
                                             (tools ? sizeof(UndoToolTable) : 0));
    if (!undo_reserve(bytes))
        return;
    UNDO_NODE& node = *g_undo.current;
    node.created_dcodes = std::move(created);
    node.changed_dcodes = std::move(changed);
    if (tools)
        node.tools = std::make_unique<UndoToolTable>(g_step_start.tools);
}

template <class F> void guarded(F&& f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        // The edit goes on without undo.
        clear_undo();
    }
}

} // namespace

uint32_t undo_item_memory_size(int kind, const ITEM_LINK* item) {
    auto props = [&](const PROP_LIST* list) {
        return static_cast<uint32_t>(list ? prop_list_byte_size(*list) : 4);
    };
    auto* any = const_cast<ITEM_LINK*>(item);
    switch (kind) {
    case KIND_PAD:
        return sizeof(PAD_ITEM) + props(item_props(kind, any));
    case KIND_TRACE:
        return sizeof(TRACE_ITEM) + props(item_props(kind, any));
    case KIND_ARC:
        return sizeof(ARC_ITEM) + props(item_props(kind, any));
    case KIND_POLYGON:
        return static_cast<uint32_t>(sizeof(POLY_ITEM) +
                                     static_cast<const POLY_ITEM*>(item)->group.memory_size()) +
               props(item_props(kind, any));
    case KIND_COMPONENT:
        return static_cast<const COMP_ITEM_BASE*>(item)->byte_size();
    case KIND_PATH:
        return static_cast<uint32_t>(sizeof(ITEM_LINK) +
                                     path_item_memory_size(*static_cast<const PATH_ITEM*>(item)));
    default:
        return 64 + props(item_props(kind, any));
    }
}

void undo_remove_node(size_t index) {
    if (index >= g_undo.nodes.size())
        return;
    UNDO_NODE* node = g_undo.nodes[index].get();
    if (node == g_saved_groups.node)
        forget_saved_groups();
    g_undo_total_memory -= std::min(g_undo_total_memory, node->memory);
    if (node == g_undo.current)
        g_undo.current = nullptr;
    forget_undo_order(node);
    forget_undo_slot_moves(node);
    g_undo.nodes.erase(g_undo.nodes.begin() + static_cast<std::ptrdiff_t>(index));
    if (g_undo.step_index >= 0 && static_cast<size_t>(g_undo.step_index) > index)
        --g_undo.step_index;
    else if (g_undo.step_index >= 0 && static_cast<size_t>(g_undo.step_index) == index)
        g_undo.step_index = -1;
}

void set_undo_memory_limit(uint32_t bytes) {
    g_undo_limit = std::min(bytes, k_undo_memory_ceiling);
}

uint32_t undo_memory_limit() {
    return g_undo_limit;
}

bool undo_available() {
    return !g_undo.nodes.empty();
}

void clear_undo() {
    forget_saved_groups();
    g_undo.nodes.clear();
    forget_all_undo_orders();
    forget_all_undo_slot_moves();
    g_undo.current = nullptr;
    g_undo.step_index = -1;
    g_undo.step_open = 0;
    g_undo_total_memory = 0;
    g_undo_recording = 0;
}

void clear_undo_after(int changes) {
    if (changes > 0)
        clear_undo();
}

void undo_step(bool open) {
    forget_saved_groups();
    if (open) {
        if (!g_undo.step_open && g_undo_limit != 0) {
            g_undo.step_open = 1;
            g_undo.step_index = -1;
            g_undo.current = nullptr;
            g_undo_recording = 1;
            guarded(take_step_start_tables);
        } else {
            g_undo_recording = 0;
        }
        return;
    }
    if (g_undo.step_open && g_undo_recording && g_step_start.taken)
        guarded(record_table_changes);
    g_step_start.taken = false;
    g_step_start.dcodes.clear();
    if (g_undo.step_open && !g_undo_recording && g_undo.current) {
        // Recording stopped inside the step: what it kept would take back only part of it.
        for (size_t i = 0; i < g_undo.nodes.size(); ++i) {
            if (g_undo.nodes[i].get() == g_undo.current) {
                undo_remove_node(i);
                break;
            }
        }
    }
    g_undo.step_open = 0;
    g_undo.step_index = -1;
    g_undo.current = nullptr;
    g_undo_recording = 0;
    if (g_step_too_large) {
        // Said again after what the command reported (kept in front), so that the status line
        // ends with it; a box never (the prompt option asks instead).
        g_step_too_large = false;
        const CString text = step_too_large_text();
        const CString reported = g_status_text;
        show_status_text(reported.IsEmpty() || reported.Find(text) >= 0 ? text
                                                                        : reported + " - " + text);
        g_last_error_text = text;
        if (g_last_error_code < 1)
            g_last_error_code = 142;
    }
}

bool undo_is_recording() {
    return g_undo_recording != 0;
}

// The open step's node charged with n more bytes (declared with the slot moves that use it).
UNDO_NODE* undo_charge_open_step(uint32_t bytes) {
    if (!g_undo_recording)
        return nullptr;
    UNDO_NODE* node = nullptr;
    guarded([&] {
        if (undo_reserve(bytes))
            node = g_undo.current;
    });
    return node;
}

void undo_record_current_item(int list) {
    if (g_walk_cursor.region && g_walk_cursor.item)
        undo_record_item(list, g_walk_cursor.region, g_walk_cursor.item);
}

void undo_record_item(int list, REGION* region, const ITEM_LINK* item) {
    if (!g_undo_recording || !region || !item || !region->is_leaf())
        return;
    guarded([&] {
        const int layer = region->layer();
        const int number = region->sublayer_number();
        UNDO_NODE* node = step_node();
        if (list == 1 &&
            take_back_after_image(*node, layer, number, region->kind, region->slot, item))
            return;
        uint32_t bytes = undo_item_memory_size(region->kind, item);
        if (!has_saved_sublayer(*node, list, layer, number))
            bytes += k_sublayer_bytes + k_region_bytes;
        else if (!find_saved_group(*node, saved_sublayer(*node, list, layer, number),
                                   region->kind, region->slot))
            bytes += k_region_bytes;
        if (!undo_reserve(bytes))
            return;
        node = g_undo.current;
        UNDO_ORDER& order = node_order(*node, layer, number);
        if (list == 1)
            remember_slot(*node, region->kind, region->slot);
        SUBLAYER* s = saved_sublayer(*node, list, layer, number);
        REGION* to = saved_group(*node, s, region->kind, region->slot);
        if (ITEM_LINK* copy = copy_item(region->kind, item)) {
            copy->next = to->items.next;
            to->items.next = copy;
            to->include_item_extent(copy);
            if (list == 1)
                undo_order_saved(order, item, copy);
        }
    });
}

void undo_record_region(REGION* region, int list) {
    if (!g_undo_recording || !region)
        return;
    guarded([&] { save_region_copy(region, list, list == 1); });
}

void undo_record_layer(LAYER_DATA* layer, int list) {
    if (!g_undo_recording || !layer)
        return;
    for (SUBLAYER* s = layer->head; s && g_undo_recording; s = s->next)
        undo_record_region_list(s->first, list);
}

void undo_record_region_list(REGION* first, int list) {
    for (REGION* r = first; r && g_undo_recording; r = r->next)
        undo_record_region(r, list);
}

namespace {

// The first payload of a step describes the state before the whole step; later ones are
// dropped, and their bytes are never made.
template <class BUILD> void store_payload(int type, BUILD build) {
    guarded([&] {
        UNDO_NODE* node = step_node();
        if (node->payload_type != k_undo_no_payload)
            return;
        std::vector<uint8_t> bytes = build();
        if (!undo_reserve(static_cast<uint32_t>(bytes.size())))
            return;
        node = g_undo.current;
        node->payload = std::move(bytes);
        node->payload_type = static_cast<int8_t>(type);
    });
}

} // namespace

void undo_record_payload(int type, const void* data) {
    if (!g_undo_recording || type < 0 || type > 10 || type == k_undo_dcodes || !data)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    store_payload(type,
                  [&] { return std::vector<uint8_t>(bytes, bytes + undo_payload_size(type)); });
}

void undo_record_element_order(std::vector<uint8_t> bytes) {
    if (g_undo_recording)
        store_payload(k_undo_element_order, [&] { return std::move(bytes); });
}

void undo_record_layer_descriptors() {
    if (g_undo_recording)
        store_payload(k_undo_descriptors, layer_descriptors_image);
}

void undo_record_layer_change(int type, const LAYER_CHOOSER_BASE& first,
                              const LAYER_CHOOSER_BASE* second) {
    if (!g_undo_recording)
        return;
    store_payload(type, [&] {
        std::vector<uint8_t> bytes;
        for (const LAYER_CHOOSER_BASE* set : {&first, second}) {
            if (!set)
                continue;
            const auto* base = reinterpret_cast<const uint8_t*>(&set->base);
            const auto* bits = reinterpret_cast<const uint8_t*>(set->bits);
            bytes.insert(bytes.end(), base, base + 4);
            bytes.insert(bytes.end(), bits, bits + 32);
        }
        const std::vector<uint8_t> descriptors = layer_descriptors_image();
        bytes.insert(bytes.end(), descriptors.begin(), descriptors.end());
        return bytes;
    });
}

namespace {

void record_dcodes_where(const std::function<bool(const DIX_DESC&)>& take) {
    if (!g_undo_recording)
        return;
    guarded([&] {
        UNDO_NODE* node = step_node();
        if (node->payload_type != k_undo_no_payload)
            return;
        std::vector<UndoDcode> saved;
        saved.reserve(static_cast<size_t>(g_dcode_table.count));
        for_each_dcode([&](DIX_DESC& e) {
            if (e.number != 0 && take(e))
                saved.push_back(UndoDcode{e.number, e.aperture});
        });
        if (!undo_reserve(static_cast<uint32_t>(64 * (saved.size() + 1))))
            return;
        node = g_undo.current;
        node->payload_dcodes = std::move(saved);
        node->payload_type = k_undo_dcodes;
    });
}

} // namespace

void undo_record_dcodes(uint32_t marker_mask) {
    record_dcodes_where(
        [&](const DIX_DESC& e) { return marker_mask == 0 || (e.markers & marker_mask); });
}

void undo_record_dcode(int number) {
    record_dcodes_where([&](const DIX_DESC& e) { return e.number == number; });
}

void run_undoable_edit(const std::function<void()>& fn) {
    undo_step(true);
    try {
        undo_record_current_item(1);
        fn();
        undo_record_current_item(0);
    } catch (...) {
        undo_step(false);
        throw;
    }
    g_db_services.mark_data_changed();
    g_db_services.redraw_view();
    undo_step(false);
}

UndoOffScope::UndoOffScope() : limit_(g_undo_limit) {
    g_undo_limit = 0;
}
UndoOffScope::~UndoOffScope() {
    g_undo_limit = limit_;
}

UndoRecordingPause::UndoRecordingPause() : recording_(g_undo_recording) {
    g_undo_recording = 0;
}
UndoRecordingPause::~UndoRecordingPause() {
    g_undo_recording = recording_;
}

void apply_undo_settings(APP_SETTINGS& settings) {
    set_undo_memory_limit(settings.get(settings_field::undo_memory_limit));
}

void keep_undo_settings(APP_SETTINGS& settings) {
    settings.set(settings_field::undo_memory_limit, g_undo_limit);
}
