/*
 * Works on the packages held in g_packages: deletes and renumbers them, draws one on layers,
 * builds one from drawn outlines and selects by them. Components refer to a package by its index
 * in that list, so the code either keeps indexes fixed or rewrites packageId in the components.
 * Drawing and building both leave an index, a layer and an origin in g_packages, and select_pin
 * later uses these three to find a pin again in job coordinates.
 */
#include "editing/package_commands.h"

#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "components/component_walks.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/edge_to_edge.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "view/selection_engine.h"
#include "view/view_window_ops.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace KRV {

namespace {

// Every item of a layer in one table, blocks entered (copies not expanded), as handles.
std::vector<DBP> layer_elements(int table, int layer) {
    std::vector<DBP> out;
    // Layers count from 1 to 255, and another number gives an empty list instead of an index
    // outside the table. create_package_from_cam_data relies on this: with pins on layer 255 it
    // asks for stencil elements on layer 256 and simply gets none.
    if (layer < 1 || layer > 255)
        return out;
    for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
        walk_regions(
            s, false, true, SR_ENTER,
            [](REGION* r, void* c) {
                // The lambda captures nothing, so the list reaches it through the untyped pointer
                // given as the last argument of the walk.
                auto* list = static_cast<std::vector<DBP>*>(c);
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    list->push_back(DBP{r, i});
                return true;
            },
            &out);
    return out;
}

// The outlines of a layer's elements of the tables, in table order, appended to the chain.
void append_outlines(lPOLYGROUP_CHAIN& chain, int layer, std::initializer_list<int> tables) {
    for (const int t : tables)
        for (const DBP& e : layer_elements(t, layer)) {
            lPOLYGROUP_CHAIN groups = outline_polygons(e);
            // Each group is taken off the temporary chain before it is appended, so one chain at a
            // time holds it. Element order is kept, which matters for pins, where the caller names
            // the selected table first.
            while (lPOLYGROUP* g = groups.pop_front())
                chain.push_back(g);
        }
}

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const size_t a = s.find_first_not_of(blanks);
    // Text made of blanks only has no first character to start from; without this return, substr
    // would get npos as its position and throw.
    if (a == std::string::npos)
        return std::string();
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

void set_layer_colour(int layer, int colour) {
    layer_desc(layer).set_color_index(colour);
}

} // namespace

std::set<uint32_t> used_package_ids() {
    std::set<uint32_t> ids;
    // The set drops duplicates and sorts the ids, which is what gives used_package_text its
    // ascending order and delete_unused_packages its quick lookup.
    for_each_component_item(false, false, nullptr,
                            [&](const COMPONENT_VISIT& v) { ids.insert(v.item->package_id()); });
    return ids;
}

std::string used_package_text(const std::set<uint32_t>& ids) {
    std::string text;
    for (const uint32_t id : ids)
        text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
}

int read_viewer_answer(const std::string& answer, bool& delete_unused) {
    delete_unused = false;
    const std::string text = trim(answer);
    std::vector<std::string> items;
    size_t start = 0;
    // Cuts at every tab, keeping empty items, so there is always an items[0] even for an empty
    // answer. For example 3, a tab and DeleteUnused gives two items, the index 3 and the flag.
    while (true) {
        const size_t tab = text.find('\t', start);
        items.push_back(
            text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    for (size_t i = 1; i < items.size(); ++i)
        if (items[i] == "DeleteUnused")
            delete_unused = true;
    char* end = nullptr;
    const long value = std::strtol(items[0].c_str(), &end, 10);
    // When strtol reads no digits it leaves end at the start of the text, and the answer counts as
    // 0. Text after the digits is ignored, so 12abc gives 12, and a minus sign is kept, so -1
    // comes back as -1.
    return end == items[0].c_str() ? 0 : static_cast<int>(value);
}

int PackageStore::choose_package(int preselected, const PACKAGE_VIEWER& viewer) {
    int p = preselected;
    if (p < 0) {
        DBP items[2];
        p = -1;
        // A preselected index of 0 or more wins. Otherwise the package comes from the selection,
        // but only if exactly one item is selected and it is a component; the array has room for
        // two so that one can be told from several.
        if (get_two_selected_items(items) == 1 && items[0].kind() == KIND_COMPONENT)
            p = static_cast<int>(static_cast<const COMP_ITEM*>(items[0].item)->package_id());
    }
    const std::string used = used_package_text(used_package_ids());
    std::string bytes;
    if (!write_proto(bytes)) {
        show_error("Failed to serialize packages");
        return -1;
    }
    bool delete_unused = false;
    const int chosen = read_viewer_answer(viewer(bytes, p, used), delete_unused);
    if (delete_unused)
        delete_unused_packages();
    return chosen;
}

int delete_unused_packages() {
    BUSY_GUARD busy(1);
    const std::set<uint32_t> used = used_package_ids();
    // Old index to new index, for kept packages only. With packages 0 to 3 and components using 0
    // and 2, the map holds 0 to 0 and 2 to 1, and two packages are removed.
    std::map<uint32_t, uint32_t> map;
    std::vector<std::unique_ptr<Package>> kept;
    const size_t before = g_packages.packages.size();
    for (size_t i = 0; i < before; ++i) {
        if (!used.count(static_cast<uint32_t>(i)))
            continue;
        map[static_cast<uint32_t>(i)] = static_cast<uint32_t>(kept.size());
        kept.push_back(std::move(g_packages.packages[i]));
    }
    const int removed = static_cast<int>(before - kept.size());
    // This must happen even when nothing was removed, because the loop has moved the used packages
    // out of the old list and left null pointers there.
    g_packages.packages = std::move(kept);
    if (removed > 0) {
        if (g_packages.current >= 0) {
            const auto found = map.find(static_cast<uint32_t>(g_packages.current));
            // The current package follows its new number, or becomes -1 when it was itself
            // removed.
            g_packages.current = found == map.end() ? -1 : static_cast<int32_t>(found->second);
        }
        for_each_component_item(false, false, nullptr, [&](const COMPONENT_VISIT& v) {
            ComponentInfo& c = *v.item->component;
            // A component whose id lies beyond the package list has no entry in the map and keeps
            // its number.
            const auto found = map.find(c.packageId);
            if (found != map.end())
                c.packageId = found->second;
            c.invalidate();
            v.region->recompute_extent();
        });
        clear_undo();
        if (g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
        g_view_dirty = 1;
        if (g_db_services.redraw_view)
            g_db_services.redraw_view();
    }
    show_info("%s", count_found_text(removed, "unused package", "removed").GetString());
    return removed;
}

bool generate_package_cam_data(int p, int first_layer, lPOINT c) {
    int last = first_layer;
    const bool ok = run_guarded([&] {
        BUSY_GUARD busy(1);
        // A negative p becomes the largest unsigned index, so it is looked up like any other
        // number with no package behind it.
        const Package* package = g_packages.find(static_cast<uint32_t>(p < 0 ? UINT32_MAX : p));
        if (!package)
            throw KRV_EXCEPTION("There is no package to draw");
        const int L = first_layer;
        // The highest usable first layer is 253, which takes 253, 254 and 255. The throw comes
        // before anything is drawn.
        if (L < 1 || L + 2 > 255)
            throw KRV_EXCEPTION("Cannot find three consecutive empty layers");
        const PACKAGE_PLACEMENT placement(package->units_scale(), 0.0, false, c);
        // The outline.
        if (!package->outlines.empty())
            if (lPOLY* poly = package->outlines.front().to_lpoly(placement)) {
                EL_PLACE{2, L, 0}.add_region(KIND_POLYGON, NO_SLOT);
                lPOLYGROUP* group = new lPOLYGROUP();
                group->polygons = poly;
                add_polygon_item(group);
                delete_current_region();
            }
        // The pins: pin 1 pending selected, so that Create from CAM Data finds it first.
        for (size_t k = 0; k < package->pins.size(); ++k) {
            // A pin whose outline gives no polygon is skipped without stopping the rest. Pending
            // selection depends on index 0, not on the first pin actually drawn.
            lPOLY* poly = package->pins[k].outline.to_lpoly(placement);
            if (!poly)
                continue;
            EL_PLACE{k == 0 ? 3 : 2, L + 1, 0}.add_region(KIND_POLYGON, NO_SLOT);
            lPOLYGROUP* group = new lPOLYGROUP();
            group->polygons = poly;
            // When the item is not added, the region just opened for it is dropped again so that
            // no empty one remains.
            if (!add_polygon_item(group))
                delete_current_region();
        }
        // The stencil openings.
        bool stencil = false;
        lPOLYGROUP_CHAIN openings;
        for (const PackagePolygon& s : package->stencilOutlines)
            if (lPOLY* poly = s.to_lpoly(placement)) {
                lPOLYGROUP* group = new lPOLYGROUP();
                group->polygons = poly;
                openings.push_back(group);
            }
        if (!openings.is_empty()) {
            stencil = store_polygons_pending(openings.head, L + 2, 0) > 0;
            // The groups now belong to the pending table; clearing the head keeps the chain's
            // destructor from freeing them too.
            openings.head = nullptr;
        }
        last = stencil ? L + 2 : L + 1;
        commit_with_layer_changes([&] {
            set_layer_colour(L, 7);
            set_layer_colour(L + 1, 10);
            if (stencil)
                set_layer_colour(L + 2, 8);
            for (int l = L; l <= last; ++l)
                layer_desc(l).state |= LAYER_VISIBLE;
        });
        LAYER_CHOOSER_BASE range = LAYER_CHOOSER_BASE::range_of(L, last);
        lRECT drawn = ELEMENT_TABLES[0].extent(true, false, true, &range);
        drawn.include(ELEMENT_TABLES[1].extent(true, false, true, &range));
        if (!drawn.is_inverted())
            zoom_to_rect(drawn, 1, true);
        // Written last, so an exception earlier in the drawing leaves the previous package, layer
        // and origin in place.
        g_packages.current = p;
        g_packages.last_cam_layer = last;
        g_packages.last_cam_origin = c;
        show_status("Added to %s", describe(range, true).GetString());
    });
    return ok;
}

bool create_package_from_cam_data(int first_layer, lPOINT c, const char* name,
                                  const char* part_number) {
    // Cleared first, so every early return below, including a declined overwrite, leaves no
    // current package.
    g_packages.current = -1;
    BUSY_GUARD busy(1);
    const int F = first_layer;
    lPOLYGROUP_CHAIN outline;
    append_outlines(outline, F, {0, 1});
    // With F = 10 and one group on it, the pins are read from 11 and the stencil from 12. With no
    // group or several on 10, the pins are read from 10 and the stencil from 11.
    const bool has_outline = outline.count() == 1;
    const int P = has_outline ? F + 1 : F;
    lPOLYGROUP_CHAIN pins, stencil;
    append_outlines(pins, P, {1, 0});
    append_outlines(stencil, P + 1, {0});
    if (pins.is_empty()) {
        show_error("Could not find pin elements");
        return false;
    }
    if (!has_outline)
        outline.assign_polygon(lPOLY(pins.get_bbox()));
    if (!outline.contains_point(c)) {
        show_error("Cursor is outside outline\n.Cursor position should be center of package");
        return false;
    }
    const int existing = g_packages.find_by_name(name);
    if (existing >= 0 &&
        !ask_yes_no("Package name \"%s\" already exists. Do you want to overwrite", name))
        return false;
    // Moves everything so that c becomes the origin: with c at (100, 50), a pin point at (130, 50)
    // is stored as (30, 0).
    const lPOINT back{-c.x, -c.y};
    outline.translate(back);
    pins.translate(back);
    stencil.translate(back);
    std::unique_ptr<Package> made =
        Package::from_cam(CString(name), part_number, outline.head, pins,
                          stencil.is_empty() ? nullptr : &stencil, current_user_unit());
    int index = existing;
    if (existing >= 0) {
        // Reusing the slot keeps the index, so the components need no new packageId, only a fresh
        // footprint and extent.
        g_packages.packages[static_cast<size_t>(existing)] = std::move(made);
        // The components of that package take the new footprint at their next drawing.
        for_each_component_item(false, false, nullptr, [&](const COMPONENT_VISIT& v) {
            if (v.item->package_id() != static_cast<uint32_t>(existing))
                return;
            v.item->component->invalidate();
            v.region->recompute_extent();
        });
        g_view_dirty = 1;
    } else {
        g_packages.packages.push_back(std::move(made));
        index = static_cast<int>(g_packages.packages.size()) - 1;
    }
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    g_packages.current = index;
    g_packages.last_cam_layer = P;
    g_packages.last_cam_origin = c;
    return true;
}

bool select_pin(const char* name) {
    const Package* package =
        g_packages.current >= 0 ? g_packages.find(uint32_t(g_packages.current)) : nullptr;
    if (!package) {
        show_error("No data for last created package");
        return false;
    }
    lPOINT point;
    bool found = false;
    for (const PackagePin& pin : package->pins)
        if (pin.name == name && pin.outline.box_centre(package->units_scale(), point)) {
            found = true;
            break;
        }
    if (!found) {
        show_error("Did not find pin \"%s\"", name);
        return false;
    }
    // Pin centres are relative to the package origin, so the origin recorded when the data was
    // drawn or read is added back.
    point.x += g_packages.last_cam_origin.x;
    point.y += g_packages.last_cam_origin.y;
    const int layer = g_packages.last_cam_layer;
    bool shown = false;
    select_by_predicates(
        1,
        [&](const REGION* r) {
            if (r->layer() != layer || !r->is_visible())
                return false;
            // Set as a side effect of the group test, to tell a layer with nothing displayed from
            // one where no outline contains the point. The latter still returns true.
            shown = true;
            return true;
        },
        [&](const DBP& e) { return outline_polygons(e).contains_point(point); });
    if (!shown) {
        show_error("No visible data in layer %d", layer);
        return false;
    }
    return true;
}

int select_components_of_package(int p) {
    if (p < 0)
        return 0;
    // The item test casts straight to COMP_ITEM, which is valid only because the group test admits
    // component groups alone.
    return select_by_predicates(
        1, [](const REGION* r) { return r->kind == KIND_COMPONENT && r->is_visible(); },
        [p](const DBP& e) {
            return static_cast<const COMP_ITEM*>(e.item)->package_id() == static_cast<uint32_t>(p);
        });
}

} // namespace KRV
