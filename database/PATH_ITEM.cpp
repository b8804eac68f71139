/*
 * Makes routing paths work as database elements. The static functions are the per-kind operations,
 * which generic item code calls through g_item_kind_ops once install_path_item_ops() has run. New
 * paths enter through store_routing_path(), which opens the tool's group at the walk cursor and
 * lets add_path_item() link the item there. refresh_compensated_paths() later rebuilds derived
 * geometry when the tool table reports a change.
 */
#include "database/PATH_ITEM.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PROP.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "foundation/exceptions.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY_EDGE.h"

namespace {

// The cast is unchecked: the item must come from a KIND_PATH group.
PATH_ITEM* as_path(ITEM_LINK* item) {
    return static_cast<PATH_ITEM*>(item);
}

// The queries of ROUTING_PATH compute its cached compensated path on first use; the cache is
// derived state, so filling it through a const item changes nothing observable.
ROUTING_PATH& path_of(const ITEM_LINK* item) {
    return static_cast<PATH_ITEM*>(const_cast<ITEM_LINK*>(item))->path;
}

bool valid_coordinate(int32_t v) {
    return v >= -MAX_VALID_COORD && v <= MAX_VALID_COORD;
}

void free_path(ITEM_LINK* item) {
    // The properties go first, because PROP_LIST holds a raw pointer and has no destructor that
    // would free them.
    PATH_ITEM* p = as_path(item);
    prop_list_free(p->props);
    delete p;
}

ITEM_LINK* copy_path(const ITEM_LINK* item) {
    const auto* from = static_cast<const PATH_ITEM*>(item);
    // The new item takes no list links from the source. Properties need their own copy call, since
    // two items sharing one head pointer would both free it.
    auto* copy = new PATH_ITEM(ROUTING_PATH(from->path));
    prop_list_copy(copy->props, from->props);
    return copy;
}

lRECT path_extent(const ITEM_LINK* item) {
    return path_of(item).bounding_box(false);
}

lPOINT path_reference_point(const ITEM_LINK* item) {
    // The reference is where the lead-in starts, not the first vertex of the path itself.
    return path_of(item).lead_in.start_point();
}

void translate_path(ITEM_LINK* item, lPOINT offset) {
    as_path(item)->path.translate(offset);
}

bool paths_equal(const ITEM_LINK* a, const ITEM_LINK* b) {
    // Properties are not compared, so paths that differ only in them count as equal.
    return static_cast<const PATH_ITEM*>(a)->path == static_cast<const PATH_ITEM*>(b)->path;
}

int32_t* path_net_word(ITEM_LINK* item) {
    // Points into the item itself, so a write through it changes the path's net, and it is valid
    // only while the item lives.
    return &as_path(item)->path.net;
}

PROP_LIST* path_props(ITEM_LINK* item) {
    return &as_path(item)->props;
}

// The frame tests look at the path the tool centre follows, as the drawing shows it.
bool path_edges_meet_rect(const ITEM_LINK* item, const lRECT& box) {
    bool meets = false;
    path_of(item).compensated_path().for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        // An edge counts when it crosses the frame or lies wholly inside it; the second test
        // catches short edges that touch no side. Once one is found, the remaining edges are still
        // visited but no longer tested.
        meets =
            meets || edge_intersects_box(e, e.flags, box) || box.contains_rect(e.bounding_box());
    });
    return meets;
}

bool path_meets_segment(const ITEM_LINK* item, const END_PTS& segment) {
    // The segment is wrapped as an edge with flags 0 so that the general edge intersection test
    // can take it.
    lARC line;
    line.start = segment.p1;
    line.end = segment.p2;
    bool meets = false;
    path_of(item).compensated_path().for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        meets = meets || edges_intersect(e, e.flags, line, 0);
    });
    return meets;
}

// A mirroring transform turns the path round: the tool's side flag toggles with it so that the
// tool stays on the same side of the material.
bool transform_path(ITEM_LINK* item) {
    return as_path(item)->path.transform(!transform_mirrors());
}

} // namespace

void install_path_item_ops() {
    // The table starts at KIND_POLYGON, hence the offset.
    ITEM_KIND_OPS& ops = g_item_kind_ops[KIND_PATH - KIND_POLYGON];
    ops.free_item = free_path;
    ops.copy_item = copy_path;
    ops.extent = path_extent;
    ops.reference_point = path_reference_point;
    ops.translate = translate_path;
    ops.equals = paths_equal;
    ops.net_word = path_net_word;
    ops.props = path_props;
    ops.edges_meet_rect = path_edges_meet_rect;
    ops.meets_segment = path_meets_segment;
    ops.transform = transform_path;
}

bool routing_path_is_storable(ROUTING_PATH& path) {
    // The count is checked before the bounding box is computed; an inverted box is refused even if
    // its coordinates are in range.
    if (path.path.count < 2)
        return false;
    const lRECT box = path.bounding_box(false);
    return !box.is_inverted() && valid_coordinate(box.xmin) && valid_coordinate(box.ymin) &&
           valid_coordinate(box.xmax) && valid_coordinate(box.ymax);
}

bool add_path_item(ROUTING_PATH&& path) {
    // Every check comes before the move, which is why a refused path is left intact for the
    // caller.
    if (!g_walk_cursor.region || g_walk_cursor.region->kind != KIND_PATH ||
        !routing_path_is_storable(path))
        return false;
    cursor_insert_item(new PATH_ITEM(std::move(path)));
    return true;
}

bool store_routing_path(const EL_PLACE& place, ROUTING_PATH&& path) {
    // Storability is tested here as well as in add_path_item(), so that a path that would be
    // refused does not first create a group.
    if (place.table < 0 || place.table > 3 || place.layer < 1 || place.layer > 255 ||
        path.tool < 1 || path.tool > 255 || !routing_path_is_storable(path))
        return false;
    // Reads path.tool before the path is moved from, and sets the cursor's group that
    // add_path_item() relies on.
    place.add_region(KIND_PATH, path.tool);
    const bool added = add_path_item(std::move(path));
    if (!added)
        delete_current_region();
    return added;
}

bool refresh_compensated_paths() {
    if (!g_tool_table.modified)
        return false;
    // Cleared up front, so a second call without another tool change returns at once.
    g_tool_table.modified = 0;
    walk_two_tables(
        ELEMENT_TABLES[0], false, true,
        [](REGION* region, void*) {
            if (region->kind != KIND_PATH)
                return true;
            bool changed = false;
            for (ITEM_LINK* i = region->first_item(); i; i = i->next) {
                ROUTING_PATH& p = as_path(i)->path;
                if (!(p.compensation_flags & k_rout_compensated))
                    continue;
                // The cached path was computed with the old diameter, so it is dropped before the
                // entry direction and then the group's extent are derived again.
                p.drop_cache();
                p.update_entry_direction();
                changed = true;
            }
            if (changed) {
                // Done once per group, after all its paths are updated.
                region->recompute_extent();
                g_view_dirty = 1;
            }
            return true;
        },
        nullptr);
    return true;
}

size_t path_item_memory_size(const PATH_ITEM& item) {
    return static_cast<size_t>(item.path.memory_size()) + prop_list_byte_size(item.props);
}
