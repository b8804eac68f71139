#include "database/element_visits.h"

#include "database/ELEMENT_VALUE.h"
#include "database/PATH_ITEM.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"

#include <functional>

namespace {

// The number of visitor walks in progress (one inside another's visitor counts twice): the
// cursor names the element visited only while one runs.
int g_visits_running = 0;

class VISIT_RUNNING {
public:
    VISIT_RUNNING() { ++g_visits_running; }
    ~VISIT_RUNNING() { --g_visits_running; }
    VISIT_RUNNING(const VISIT_RUNNING&) = delete;
    VISIT_RUNNING& operator=(const VISIT_RUNNING&) = delete;
};

// Acts on one answer; false when the walk stops. A paired walk frees on 2 instead of moving.
bool apply_code(int code, REGION* r, ITEM_LINK*& link, ITEM_LINK* item, bool paired) {
    switch (code) {
    case 0:
        link = item;
        return true;
    case 1:
        return false;
    case 2:
        return apply_item_answer(paired ? ACT_DISCARD : ACT_MOVE, r, link, item, item->next, false);
    case 3:
    case 4:
        return apply_item_answer(static_cast<ACT_V>(code), r, link, item, item->next, true);
    case 5:
        throw_error("Error");
    case 6:
        throw USER_CANCEL_EXCEPTION();
    default:
        link = item;
        return true;
    }
}

} // namespace

void point_current_block_at_visited_group() {
    if (g_visits_running > 0 && g_walk_cursor.region)
        g_current_block = g_walk_cursor.region;
}

bool region_visit_items(REGION* region, const VISITOR& visitor, int target_table) {
    if (!region->is_leaf() || !region->is_visible())
        return true;
    const EL_PLACE place = EL_PLACE::of_region(region);
    g_target_table = static_cast<uint8_t>(target_table);
    const VISIT_RUNNING running;
    ITEM_LINK* link = &region->items;
    for (ITEM_LINK* item = region->items.next; item;) {
        ITEM_LINK* next = item->next;
        set_engine_cursor(place, region, item);
        if (!apply_code(visitor(), region, link, item, false))
            return false;
        item = next;
    }
    return true;
}

bool region_visit_items_paired(REGION* region, const PAIRED_VISITOR& visitor) {
    if (!region->is_leaf())
        return true;
    const VISIT_RUNNING running;
    ITEM_LINK* link = &region->items;
    for (ITEM_LINK* item = region->items.next; item;) {
        ITEM_LINK* next = item->next;
        int flag = 0;
        g_walk_cursor = DBP{region, item};
        if (!apply_code(visitor(flag, g_walk_cursor), region, link, item, true))
            return false;
        item = next;
    }
    return true;
}

bool visit_container(LIST_HOLDER* holder, const VISITOR& visitor, int target_table) {
    for (REGION* r = holder->first; r;) {
        if (!r->is_leaf()) {
            r = r->next;
            continue;
        }
        poll_walk_abort();
        g_region_removed_count = 0;
        bool go_on = region_visit_items(r, visitor, target_table);
        r = finish_region(r);
        if (!go_on)
            return false;
    }
    return true;
}

bool visit_container_filtered(LIST_HOLDER* holder, const PAIRED_VISITOR& visitor) {
    for (REGION* r = holder->first; r;) {
        int flag = 0;
        if (!r->is_leaf() || visitor(flag, DBP{r, nullptr}) == 1) {
            r = r->next;
            continue;
        }
        poll_walk_abort();
        g_region_removed_count = 0;
        bool go_on = region_visit_items_paired(r, visitor);
        r = finish_region(r);
        if (!go_on)
            return false;
    }
    return true;
}

bool layer_visit(LAYER_DATA& layer, const VISITOR& visitor, int target_table) {
    if (!layer.is_shown())
        return true;
    for (SUBLAYER* s = layer.head; s;) {
        SUBLAYER* next = s->next;
        if (!visit_container(s, visitor, target_table))
            return false;
        s = next;
    }
    return true;
}

bool layer_visit_filtered(LAYER_DATA& layer, const PAIRED_VISITOR& visitor) {
    for (SUBLAYER* s = layer.head; s;) {
        SUBLAYER* next = s->next;
        if (!visit_container_filtered(s, visitor))
            return false;
        s = next;
    }
    return true;
}

bool table_visit(ELEMENT_TABLE& table, const VISITOR& visitor, int target_table) {
    g_op_count = 0;
    g_target_table = static_cast<uint8_t>(target_table);
    for (int l = 1; l <= table.highest_layer; ++l)
        if (!layer_visit(table.layers[l], visitor, target_table))
            return false;
    return true;
}

bool table_visit_layer_set(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                           const PAIRED_VISITOR& visitor) {
    for (int l = 0; set.next(l);)
        if (!layer_visit_filtered(table.layers[l], visitor))
            return false;
    return true;
}

bool visit_layer_set_both_tables(const LAYER_CHOOSER_BASE& set, const PAIRED_VISITOR& visitor) {
    g_op_count = 0;
    return table_visit_layer_set(ELEMENT_TABLES[0], set, visitor) &&
           table_visit_layer_set(ELEMENT_TABLES[1], set, visitor);
}

void region_for_each_item(REGION* region, ITEM_FN pad, ITEM_FN trace, ITEM_FN arc, ITEM_FN polygon,
                          ITEM_FN path, void* context) {
    ITEM_FN fns[5] = {pad, trace, arc, polygon, path};
    if (region->kind > KIND_PATH || !fns[region->kind])
        return;
    for (ITEM_LINK* i = region->items.next; i; i = i->next)
        fns[region->kind](i, region, context);
}

int compare_dbp_by_item(const DBP& a, const DBP& b) {
    const std::less<const void*> less;
    if (a.item != b.item)
        return less(a.item, b.item) ? -1 : 1;
    if (a.region != b.region)
        return less(a.region, b.region) ? -1 : 1;
    return 0;
}

void DBP_LIST::add_region_items(REGION* region) {
    for (ITEM_LINK* i = region->first_item(); i; i = i->next)
        items.push_back(DBP{region, i});
}

namespace {

bool add_visible_paint_traces(REGION* r, void* context) {
    if ((r->kind == KIND_TRACE || r->kind == KIND_ARC) && !r->sublayer_is_scratch() &&
        r->is_visible())
        static_cast<DBP_LIST*>(context)->add_region_items(r);
    return true;
}

} // namespace

void collect_visible_paint_traces(ELEMENT_TABLE& table, DBP_LIST& list) {
    walk_table(table, false, true, add_visible_paint_traces, &list);
}

void collect_visible_paint_traces(LAYER_DATA& layer, DBP_LIST& list) {
    walk_layer_data(layer, false, true, true, add_visible_paint_traces, &list);
}

void dbp_set_mark(const DBP& element, bool on) {
    if (!element.region || !element.item)
        return;
    if (int32_t* net = item_net_word(element.region->kind, element.item))
        *net = on ? (*net | 1) : (*net & ~1);
}

PROP_LIST* dbp_shared_props(const DBP& element) {
    if (!element.region || !element.item)
        return nullptr;
    const LIST_HOLDER* h = element.region->holder;
    if (h && h->holder_kind == HOLDER_TEXT)
        return &static_cast<TEXT_BLOCK*>(const_cast<LIST_HOLDER*>(h))->props;
    return item_props(element.region->kind, element.item);
}

size_t item_memory_size(int kind, const ITEM_LINK* item) {
    switch (kind) {
    case KIND_PAD:
        return 24;
    case KIND_TRACE:
        return 32;
    case KIND_ARC:
        return 48;
    case KIND_POLYGON:
        return static_cast<const POLY_ITEM*>(item)->group.memory_size();
    case KIND_PATH:
        return path_item_memory_size(*static_cast<const PATH_ITEM*>(item));
    default:
        return 0;
    }
}

size_t region_memory_size(const REGION* region) {
    size_t n = 36;
    for (const ITEM_LINK* i = region->first_item(); i; i = i->next)
        n += item_memory_size(region->kind, i);
    return n;
}

int select_layer(int direction, int layer) {
    g_element_value.reset();
    if (direction == 0)
        deselect_all();
    const bool select = direction >= 0;
    const int source = select ? 0 : 1;
    g_source_table = static_cast<uint8_t>(source);
    g_target_table = static_cast<uint8_t>(source + 2);
    ELEMENT_TABLES[source + 2].layers[layer].move_from(ELEMENT_TABLES[source].layers[layer], false,
                                                       false);
    refresh_highest_layers(0xF);
    g_db_services.draw_pending_elements(select);
    // Pending unselected elements become selected, pending selected ones unselected.
    int n = move_pending_tables(1, 0, false, false);
    if (n > 0) {
        g_view_dirty = 1;
        g_db_services.redraw_view();
    }
    return n;
}

void walk_selected_layers_routine(const std::function<void(REGION*)>& routine,
                                  bool (*layer_filter)(int)) {
    walk_selected_layers(
        [](REGION* r, void* c) {
            (*static_cast<const std::function<void(REGION*)>*>(c))(r);
            return true;
        },
        const_cast<std::function<void(REGION*)>*>(&routine), layer_filter);
}

namespace {

bool collect_region_points(REGION* r, void* context) {
    auto* out = static_cast<std::vector<lPOINT>*>(context);
    for (lPOINT p : point_list_of_region(r))
        out->push_back(p);
    return true;
}

} // namespace

std::vector<lPOINT> table_point_list(int table) {
    std::vector<lPOINT> out;
    walk_table(ELEMENT_TABLES[table], false, true, collect_region_points, &out);
    return out;
}

std::vector<lPOINT> layer_set_point_list(const LAYER_CHOOSER_BASE& set,
                                         bool (*predicate)(const REGION*)) {
    std::vector<lPOINT> out;
    for (int l = 0; set.next(l);)
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD && (!predicate || predicate(r)))
                        collect_region_points(r, &out);
    return out;
}

bool ELEMENT_TABLE::visit(const std::function<int()>& visitor, int target_table) {
    return table_visit(*this, visitor, target_table);
}

lRECT DBP_LIST::extent(bool with_aperture) const {
    lRECT box = lRECT::empty();
    for (const DBP& e : items)
        box.include(e.extent(with_aperture));
    return box;
}
