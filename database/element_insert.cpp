#include "database/element_insert.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PROP.h"
#include "database/TEXT_BLOCK.h"
#include "database/element_walks.h"

#include <algorithm>

REGION* region_add_same_place(const REGION* region) {
    EL_PLACE place = EL_PLACE::of_region(region);
    place.table = g_target_table;
    return place.add_region(region->kind, region->slot);
}

namespace {

// Links an item at the head of the cursor's group; returns the group.
REGION* link_at_cursor(ITEM_LINK* item) {
    REGION* g = g_walk_cursor.region;
    item->next = g->items.next;
    g->items.next = item;
    g_walk_cursor.item = item;
    return g;
}

} // namespace

void cursor_insert_item(ITEM_LINK* item) {
    link_at_cursor(item)->include_item_extent(item);
    g_el_counter.add(1);
}

bool add_pad_item(lPOINT point) {
    auto* item = new PAD_ITEM;
    item->pos = point;
    cursor_insert_item(item);
    return true;
}

bool add_trace_item(const END_PTS& segment) {
    if (segment.p1 == segment.p2)
        return false;
    auto* item = new TRACE_ITEM;
    item->seg = segment;
    // Imports add traces by the hundred thousand: the box of the two ends (never empty) widens
    // the group's box here, without the kind dispatch of include_item_extent.
    lRECT& box = link_at_cursor(item)->box;
    const lPOINT& a = segment.p1;
    const lPOINT& b = segment.p2;
    box.xmin = std::min({box.xmin, a.x, b.x});
    box.ymin = std::min({box.ymin, a.y, b.y});
    box.xmax = std::max({box.xmax, a.x, b.x});
    box.ymax = std::max({box.ymax, a.y, b.y});
    g_el_counter.add(1);
    return true;
}

bool add_arc_item(const lARC& arc) {
    const bool full = (arc.quadrants & 31) == 31;
    if ((full && arc.radius == 0) || (!full && arc.start == arc.end))
        return false;
    auto* item = new ARC_ITEM;
    item->arc = arc;
    cursor_insert_item(item);
    return true;
}

bool add_polygon_item(lPOLYGROUP* group) {
    if (!group)
        return false;
    if (group->is_empty()) {
        delete group;
        return false;
    }
    auto* item = new POLY_ITEM;
    item->group.polygons = group->polygons;
    item->group.tag = group->tag;
    group->polygons = nullptr;
    delete group;
    cursor_insert_item(item);
    return true;
}

int add_polygon_chain_items(lPOLYGROUP* chain) {
    int n = 0;
    while (lPOLYGROUP* g = chain) {
        chain = g->next;
        g->next = nullptr;
        n += add_polygon_item(g);
    }
    return n;
}

int add_polygons_with_props(lPOLYGROUP* chain, const PROP_LIST* props) {
    int n = 0;
    while (lPOLYGROUP* g = chain) {
        chain = g->next;
        g->next = nullptr;
        if (g->is_empty()) {
            delete g;
            continue;
        }
        EL_PLACE{g_target_table, g_element_value.layer, g_element_value.sublayer}.add_region(
            KIND_POLYGON, NO_SLOT);
        if (add_polygon_item(g)) {
            ++n;
            if (props)
                prop_list_copy(static_cast<POLY_ITEM*>(g_walk_cursor.item)->props, *props);
        }
    }
    return n;
}

int store_polygons_pending(lPOLYGROUP* chain, int layer, int sublayer) {
    EL_PLACE{2, layer, sublayer}.add_region(KIND_POLYGON, NO_SLOT);
    int n = add_polygon_chain_items(chain);
    if (n == 0)
        delete_current_region();
    return n;
}

int copy_polygon_chain_into_current(const lPOLYGROUP* chain) {
    int n = 0;
    for (const lPOLYGROUP* g = chain; g; g = g->next)
        n += add_polygon_item(new lPOLYGROUP(*g));
    return n;
}

bool copy_element_into_current(const DBP& element) {
    const int kind = element.region ? int(element.region->kind) : int(KIND_NONE);
    switch (kind) {
    case KIND_PAD:
        return add_pad_item(static_cast<const PAD_ITEM*>(element.item)->pos);
    case KIND_TRACE:
        return add_trace_item(static_cast<const TRACE_ITEM*>(element.item)->seg);
    case KIND_ARC:
        return add_arc_item(static_cast<const ARC_ITEM*>(element.item)->arc);
    case KIND_POLYGON:
        return add_polygon_item(new lPOLYGROUP(static_cast<const POLY_ITEM*>(element.item)->group));
    case KIND_PATH:
    case KIND_COMPONENT:
        if (ITEM_LINK* copy = copy_item(kind, element.item)) {
            cursor_insert_item(copy);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void push_item_copy(REGION* group, const ITEM_LINK* item) {
    if (ITEM_LINK* copy = copy_item(group->kind, item)) {
        copy->next = group->items.next;
        group->items.next = copy;
    }
}

int32_t current_item_net() {
    int32_t* net = g_walk_cursor.region
                       ? item_net_word(g_walk_cursor.region->kind, g_walk_cursor.item)
                       : nullptr;
    return net ? *net : NET_NONE;
}

void clear_current_item_net() {
    if (int32_t* net = g_walk_cursor.region
                           ? item_net_word(g_walk_cursor.region->kind, g_walk_cursor.item)
                           : nullptr)
        *net = NET_NONE;
}

void set_net_word(const DBP& element, int32_t word) {
    if (!element.region || !net_word_has_net(word))
        return;
    if (int32_t* net = item_net_word(element.region->kind, element.item))
        *net = word;
}

void clear_net_numbers(const LAYER_CHOOSER_BASE& set) {
    walk_layer_set_elements(
        set,
        [](void*) {
            clear_current_item_net();
            return true;
        },
        nullptr);
}

bool add_pad(lPOINT point) {
    EL_PLACE{g_target_table, g_element_value.layer, g_element_value.sublayer}.add_region(
        KIND_PAD, g_element_value.slot);
    return add_pad_item(point);
}

bool add_trace(const END_PTS& segment) {
    if (segment.p1 == segment.p2)
        return false;
    EL_PLACE{g_target_table, g_element_value.layer, g_element_value.sublayer}.add_region(
        KIND_TRACE, g_element_value.slot);
    return add_trace_item(segment);
}

namespace {

// Links a new block group at the head of a list, raising the table's highest layer.
void link_block_region(LIST_HOLDER* holder, int kind, int slot, LIST_HOLDER* block) {
    auto* r = new REGION(kind, slot);
    r->set_block(block);
    r->holder = holder;
    r->next = holder->first;
    holder->first = r;
    if (SUBLAYER* s = holder_sublayer(holder))
        s->layer_data()->owner->raise_highest(s->layer());
}

} // namespace

SR_BLOCK* create_sr_block(LIST_HOLDER* holder, int nx, int ny, int dx, int dy, int block_id) {
    auto* sr = new SR_BLOCK;
    sr->nx = nx;
    sr->ny = ny;
    sr->dx = dx;
    sr->dy = dy;
    sr->block_id = block_id;
    link_block_region(holder, KIND_SR, NO_SLOT, sr);
    return sr;
}

TEXT_BLOCK* create_text_block(LIST_HOLDER* holder, int slot) {
    auto* t = new TEXT_BLOCK;
    link_block_region(holder, KIND_TEXT, slot, t);
    return t;
}

REGION* unlink_region(REGION* region) {
    LIST_HOLDER* h = region->holder;
    REGION* next = region->next;
    if (!h)
        return next;
    if (h->first == region) {
        h->first = next;
    } else {
        REGION* p = g_unlink_hint && g_unlink_hint->next == region ? g_unlink_hint : h->first;
        while (p && p->next != region)
            p = p->next;
        if (p)
            p->next = next;
    }
    region->next = nullptr;
    region->holder = nullptr;
    if (!h->first && h->holder_kind == HOLDER_SUBLAYER) {
        auto* s = static_cast<SUBLAYER*>(h);
        s->layer_data()->unlink_sublayer(s);
    }
    return next;
}

REGION* free_region_uncounted(REGION* region) {
    REGION* next = region->next;
    update_region_use_counts(region, true);
    free_region(region);
    return next;
}

REGION* delete_region(REGION* region, int removed) {
    if (!region)
        return nullptr;
    if (removed && region->is_leaf()) {
        g_el_counter.bind(region);
        g_el_counter.add(-removed);
    }
    if (region->is_leaf() ? region->items.next != nullptr : region->block_holder() != nullptr) {
        if (region->is_leaf())
            region->recompute_extent();
        return region->next;
    }
    return delete_region_whole(region);
}

REGION* delete_region_whole(REGION* region) {
    // Counts are subtracted while the group still knows its layer.
    update_region_use_counts(region, true);
    REGION* next = unlink_region(region);
    free_region(region);
    return next;
}

bool delete_region_if_empty(REGION* region) {
    if (!region || !region->is_leaf() || region->items.next)
        return false;
    unlink_region(region);
    free_region(region);
    return true;
}

bool delete_current_region() {
    if (!delete_region_if_empty(g_walk_cursor.region))
        return false;
    g_walk_cursor = DBP();
    return true;
}

void copy_region_items(REGION* to, const REGION* from) {
    for (const ITEM_LINK* i = from->first_item(); i; i = i->next) {
        if (ITEM_LINK* copy = copy_item(from->kind, i)) {
            copy->next = to->items.next;
            to->items.next = copy;
        }
    }
    to->box.include(from->box);
}

void merge_region_items(REGION* to, REGION* from) {
    ITEM_LINK* first = from->items.next;
    if (!first)
        return;
    ITEM_LINK* last = first;
    while (last->next)
        last = last->next;
    last->next = to->items.next;
    to->items.next = first;
    from->items.next = nullptr;
    to->box.include(from->box);
    from->box = lRECT();
}

namespace {

REGION* link_new_region(LIST_HOLDER* destination, int kind, int slot) {
    auto* r = new REGION(kind, slot);
    r->holder = destination;
    r->next = destination->first;
    destination->first = r;
    return r;
}

} // namespace

void copy_region_list(LIST_HOLDER* destination, const LIST_HOLDER* source) {
    for (const REGION* r = source ? source->first : nullptr; r; r = r->next) {
        if (r->is_leaf()) {
            REGION* to = find_region(destination, r->kind, r->slot);
            if (!to)
                to = link_new_region(destination, r->kind, r->slot);
            copy_region_items(to, r);
        } else if (r->kind == KIND_SR) {
            const SR_BLOCK* from = r->sr_block();
            copy_region_list(create_sr_block(destination, from->nx, from->ny, from->dx, from->dy,
                                             from->block_id),
                             from);
        } else if (r->kind == KIND_TEXT) {
            const TEXT_BLOCK* from = r->text_block();
            REGION* to = link_new_region(destination, KIND_TEXT, r->slot);
            auto* t = new TEXT_BLOCK;
            t->text = from->text;
            t->font_name = from->font_name;
            t->origin = from->origin;
            t->style = from->style;
            prop_list_copy(t->props, from->props);
            to->set_block(t);
            copy_region_list(t, from);
        }
    }
}
