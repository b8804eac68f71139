/*
 * Copies the stencil openings or pins of placed components, as polygons, onto layers that were
 * empty. Both public functions look for a run of empty layers and pass its first number to
 * draw_sides, which does the shared work. For each side, side_layers picks the source layers and
 * side_chain gathers the polygons, which wait as pending until one commit adds them together with
 * the layers' names and types. A negative result from draw_sides ends the public call before its
 * message with the count.
 */
#include "components/component_layers.h"

#include "components/COMP_ITEM.h"
#include "components/component_walks.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/layer_sets.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <memory>

namespace KRV {

namespace {

// The component layers of a side (0 top CMU, 1 bottom CML) that are active and hold data.
LAYER_CHOOSER_BASE side_layers(int side) {
    // The -1 ends the list of layer types.
    LAYER_CHOOSER_BASE set;
    init_from_types(set, side == 0 ? k_lt_cmu : k_lt_cml, -1);
    set.keep_if(is_layer_active_with_data);
    return set;
}

// Every component's placed stencil openings or pins of a side, each step-and-repeat copy moved
// to its place, in one chain.
lPOLYGROUP_CHAIN side_chain(const LAYER_CHOOSER_BASE& layers, bool stencil) {
    lPOLYGROUP_CHAIN out;
    for_each_component_item(false, true, &layers, [&](const COMPONENT_VISIT& v) {
        const ComponentInfo& c = *v.item->component;
        std::unique_ptr<lPOLYGROUP_CHAIN> groups = stencil ? c.placed_stencil() : c.placed_pins();
        if (!groups)
            return;
        groups->remove_empty();
        // The offset belongs to the step-and-repeat copy, not to the component: a polygon at x 100
        // in a copy offset by 5000 ends up at 5100.
        if (v.offset.x != 0 || v.offset.y != 0)
            groups->translate(v.offset);
        // Each group is taken off the component's chain before it is linked into the result, so it
        // is never in both.
        while (lPOLYGROUP* g = groups->pop_front())
            out.push_back(g);
    });
    return out;
}

// Draws each side's chain on the next layer of the run in one undo step; -1 after a reported
// error, else the first layer of the run. `placed` receives the number of polygons committed.
int draw_sides(int first, bool stencil, int& placed) {
    placed = 0;
    // Stays -1 unless the guarded block reaches its last statement.
    int result = -1;
    run_guarded([&] {
        BUSY_GUARD busy(1);
        int next = first;
        struct USED {
            int layer, side;
        };
        std::vector<USED> used;
        for (int side = 0; side < 2; ++side) {
            const LAYER_CHOOSER_BASE layers = side_layers(side);
            if (!layers.any())
                continue;
            lPOLYGROUP_CHAIN chain = side_chain(layers, stencil);
            if (chain.is_empty())
                continue;
            // The list is handed over whole, and the chain must let go of it first so that it no
            // longer refers to those polygons.
            lPOLYGROUP* head = chain.head;
            chain.head = nullptr;
            // The layer number advances only when polygons were stored, which leaves no gap: in a
            // run starting at 12 with an empty top side, the bottom side goes on 12.
            if (store_polygons_pending(head, next, -1) > 0)
                used.push_back(USED{next++, side});
        }
        placed = commit_with_layer_changes([&] {
            for (const USED& u : used) {
                LYDESC& d = layer_desc(u.layer);
                if (stencil) {
                    d.type = u.side == 0 ? k_lt_stu : k_lt_stl;
                    d.default_color_index();
                    d.assign_name(u.side == 0 ? "Stencil upper" : "Stencil lower");
                } else {
                    d.type = k_lt_oth;
                    d.assign_name(u.side == 0 ? "Footprint upper" : "Footprint lower");
                }
                d.state |= LAYER_VISIBLE;
            }
        });
        result = first;
    });
    return result;
}

} // namespace

int generate_stencil_layers() {
    const int first = ELEMENT_TABLES[0].find_empty_layer_run(2);
    if (first <= 0) {
        show_error("Cannot find two consecutive empty layers");
        return -1;
    }
    int placed = 0;
    const int result = draw_sides(first, true, placed);
    if (result < 0)
        return -1;
    // Finding nothing is not a failure, so the first layer's number is still returned although
    // nothing was drawn there.
    if (placed == 0)
        show_info("There was no stencil data associated with the components");
    else
        show_info("%s", count_found_text(placed, "stencil polygon", "generated").GetString());
    return result;
}

int generate_footprint_layers() {
    LAYER_CHOOSER_BASE layers = side_layers(0);
    layers.unite(side_layers(1));
    if (!layers.any()) {
        show_error("There are no component layers (CMU or CML)");
        return -1;
    }
    // One layer per component layer is enough, since draw_sides uses at most one for each side
    // that has any: three CMU and one CML layers ask for four and fill at most two.
    const int first = ELEMENT_TABLES[0].find_empty_layer_run(layers.count());
    if (first <= 0) {
        show_error("No empty layers available");
        return -1;
    }
    int placed = 0;
    const int result = draw_sides(first, false, placed);
    if (result < 0)
        return -1;
    show_info("%s", count_found_text(placed, "footprint polygon", "generated").GetString());
    return result;
}

} // namespace KRV
