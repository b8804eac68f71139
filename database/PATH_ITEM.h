#pragma once
// The item of a routing-path element group (kind 4): the routing path, held by value, and the
// element's custom properties. Like every item it starts with its ITEM_LINK and is owned by the
// singly linked list of its group; the group's slot holds the path's tool number (1..255), so
// the tool's use count counts the paths. The net word is the path's own (ROUTING_PATH::net).
//
// Storing paths: open the group with EL_PLACE::add_region(KIND_PATH, tool) and add items with
// add_path_item, or let store_routing_path do both. Everything else (copy, free, extent,
// translate, undo, walks, counts, selection frames) reaches paths through the kind operations
// that install_path_item_ops puts into g_item_kind_ops; the database installs them at start-up.

#include "database/EL_PLACE.h"
#include "database/element_items.h"
#include "geometry/ROUTING_PATH.h"

#include <cstddef>

struct PATH_ITEM : ITEM_LINK {
    ROUTING_PATH path;
    PROP_LIST props; // owned; freed and copied through g_db_services

    PATH_ITEM() = default;
    explicit PATH_ITEM(ROUTING_PATH&& p) : path(std::move(p)) {}
};
static_assert(alignof(PATH_ITEM) <= 8); // pool items are 8-byte aligned

// Fills the kind-4 entry of g_item_kind_ops (free, copy, extent, reference point, translate,
// equality, net word, properties, frame tests, transform). Idempotent.
void install_path_item_ops();

// Whether a path can be an element: at least two vertices and a bounding box within the valid
// coordinate range (+-1,000,000,000).
bool routing_path_is_storable(ROUTING_PATH& path);

// Links a new item holding `path` (moved in) at the head of the walk cursor's group, which must
// be a kind-4 group, widens its box and counts it (g_el_counter); the new item is then the
// cursor's item. A path that is not storable is refused: false, nothing added, `path` intact.
bool add_path_item(ROUTING_PATH&& path);

// Stores `path` (moved in) as a new element at a place (table, layer 1..255, sublayer code as
// EL_PLACE), in the group of its own tool (created when missing). False, nothing stored and
// `path` intact, when the table is not 0..3, the layer not 1..255, the tool outside 1..255 or
// the path is not storable. On success the
// element is g_walk_cursor's {group, item}. Does not record undo and does not redraw.
bool store_routing_path(const EL_PLACE& place, ROUTING_PATH&& path);

// After a used tool's diameter changed (the tool table's modified flag set): clears the flag and,
// in tables 0 and 1, makes every compensated path drop its cached compensated path and rebuild
// its lead edges and entry direction; the groups' boxes follow and the view is marked dirty.
// False, nothing done, when the flag was clear. Meant for the application's idle time.
bool refresh_compensated_paths();

// The memory the element store and undo charge for one path item (path and properties).
size_t path_item_memory_size(const PATH_ITEM& item);
