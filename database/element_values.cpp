#include "database/element_values.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PROP.h"
#include "database/PATH_ITEM.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"

namespace {

bool valid(int32_t v) {
    return v >= -MAX_VALID_COORD && v <= MAX_VALID_COORD;
}
bool valid_point(lPOINT p) {
    return valid(p.x) && valid(p.y);
}
bool valid_box(const lRECT& r) {
    return !r.is_inverted() && valid(r.xmin) && valid(r.ymin) && valid(r.xmax) && valid(r.ymax);
}

} // namespace

bool value_matches_item(const ELEMENT_VALUE& value, const REGION* region, const ITEM_LINK* item) {
    if (region->kind != value.kind || value.kind >= KIND_SR)
        return false;
    if ((value.kind <= KIND_ARC || value.kind == KIND_PATH) && region->slot != value.slot)
        return false;
    switch (value.kind) {
    case KIND_PAD:
        return static_cast<const PAD_ITEM*>(item)->pos == value.point;
    case KIND_TRACE:
        return static_cast<const TRACE_ITEM*>(item)->seg == value.seg;
    case KIND_ARC:
        return static_cast<const ARC_ITEM*>(item)->arc.same_as(value.arc);
    case KIND_POLYGON:
        return value.polygon && static_cast<const POLY_ITEM*>(item)->group.equals(*value.polygon);
    default:
        return value.record && items_equal(value.kind, item, value.record);
    }
}

bool store_value(ELEMENT_VALUE& value, bool copy) {
    ITEM_LINK* item = nullptr;
    switch (value.kind) {
    case KIND_PAD:
        if (!valid_point(value.point))
            return false;
        item = new PAD_ITEM;
        static_cast<PAD_ITEM*>(item)->pos = value.point;
        break;
    case KIND_TRACE:
        if (!valid_point(value.seg.p1) || !valid_point(value.seg.p2) ||
            value.seg.p1 == value.seg.p2)
            return false;
        item = new TRACE_ITEM;
        static_cast<TRACE_ITEM*>(item)->seg = value.seg;
        break;
    case KIND_ARC:
        if (!valid_point(value.arc.centre) || !valid_point(value.arc.start_abs()) ||
            !valid_point(value.arc.end_abs()))
            return false;
        item = new ARC_ITEM;
        static_cast<ARC_ITEM*>(item)->arc = value.arc;
        break;
    case KIND_POLYGON: {
        if (!value.polygon || !value.polygon->outline() ||
            !valid_box(value.polygon->outline()->box))
            return false;
        auto* poly = new POLY_ITEM;
        if (copy) {
            poly->group.assign_copy(*value.polygon);
        } else {
            poly->group.polygons = value.polygon->polygons;
            poly->group.tag = value.polygon->tag;
            value.polygon->polygons = nullptr;
            delete value.polygon;
            value.polygon = nullptr;
        }
        poly->group.next = nullptr;
        item = poly;
        break;
    }
    case KIND_PATH:
    case KIND_COMPONENT:
        if (!value.record || !valid_box(item_extent(value.kind, value.record)))
            return false;
        if (copy) {
            item = copy_item(value.kind, value.record);
        } else {
            item = value.record;
            value.record = nullptr;
            value.record_kind = KIND_NONE;
        }
        if (!item)
            return false;
        break;
    default:
        return false;
    }
    EL_PLACE{g_target_table, value.layer, value.sublayer}.add_region(value.kind, value.slot);
    cursor_insert_item(item);
    return true;
}

ITEM_LINK* find_value_element(const ELEMENT_VALUE& value, int table) {
    SUBLAYER* s = find_sublayer_at(EL_PLACE{table, value.layer, value.sublayer});
    if (!s)
        return nullptr;
    for (REGION* r = s->first; r; r = r->next) {
        if (!r->is_leaf() || !r->matches(value.kind, value.slot))
            continue;
        for (ITEM_LINK* link = &r->items; link->next; link = link->next)
            if (value_matches_item(value, r, link->next)) {
                g_walk_cursor = DBP{r, link->next};
                g_source_table = static_cast<uint8_t>(table);
                return link;
            }
    }
    return nullptr;
}

ITEM_LINK* find_value_in_tables(const ELEMENT_VALUE& value, unsigned mask) {
    if (value.kind == KIND_NONE)
        return nullptr;
    ITEM_LINK* link = nullptr;
    if (mask & 1)
        link = find_value_element(value, 0);
    if (!link && (mask & 2))
        link = find_value_element(value, 1);
    return link;
}

bool remove_value_element(const ELEMENT_VALUE& value, unsigned mask, bool unlink_only) {
    ITEM_LINK* link = find_value_in_tables(value, mask);
    if (!link)
        return false;
    ITEM_LINK* item = link->next;
    link->next = item->next;
    item->next = nullptr;
    if (!unlink_only) {
        REGION* r = g_walk_cursor.region;
        const bool emptied = r->items.next == nullptr;
        delete_region(r, 1);
        if (emptied)
            g_walk_cursor.region = nullptr;
    }
    return true;
}

void write_value_to_item(const ELEMENT_VALUE& value, ITEM_LINK* item) {
    switch (value.kind) {
    case KIND_PAD:
        static_cast<PAD_ITEM*>(item)->pos = value.point;
        break;
    case KIND_TRACE:
        static_cast<TRACE_ITEM*>(item)->seg = value.seg;
        break;
    case KIND_ARC:
        static_cast<ARC_ITEM*>(item)->arc = value.arc;
        break;
    case KIND_POLYGON:
        if (value.polygon) {
            lPOLYGROUP& g = static_cast<POLY_ITEM*>(item)->group;
            int32_t tag = g.tag;
            g.assign_copy(*value.polygon);
            g.tag = tag;
            g.next = nullptr;
        }
        break;
    case KIND_PATH:
        // The item takes the value's path (net included) and its property list.
        if (value.record && value.record_kind == KIND_PATH) {
            auto* to = static_cast<PATH_ITEM*>(item);
            const auto* from = static_cast<const PATH_ITEM*>(value.record);
            to->path = from->path;
            prop_list_free(to->props);
            prop_list_copy(to->props, from->props);
        }
        break;
    default:
        // Components are exchanged whole by the caller through their owners.
        break;
    }
}

bool replace_element(ELEMENT_VALUE& value, bool value_is_key, unsigned mask) {
    const ELEMENT_VALUE& key = value_is_key ? value : g_element_value;
    if (!find_value_in_tables(key, mask)) {
        g_walk_cursor.item = nullptr;
        return false;
    }
    // The old state goes into the undo step while the element still stands where it was.
    if (!value_is_key)
        undo_record_current_item(1);
    remove_value_element(key, mask, false);
    ITEM_LINK* item = g_walk_cursor.item;
    write_value_to_item(value, item);
    EL_PLACE{g_target_table, value.layer, value.sublayer}.add_region(value.kind, value.slot);
    cursor_insert_item(item);
    ++g_op_count;
    if (!value_is_key)
        commit_pending(true, false);
    return true;
}
