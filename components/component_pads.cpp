#include "components/component_pads.h"

#include "components/ComponentInfo.h"
#include "components/component_walks.h"
#include "database/COMP_ITEM.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/GRP_QT.h"
#include "view/selection_engine.h"

#include <memory>
#include <vector>

namespace KRV {

namespace {

LAYER_CHOOSER_BASE active_layers_of_type(int type) {
    LAYER_CHOOSER_BASE set;
    init_from_types(set, type, -1);
    set.keep_if(is_layer_active_with_data);
    return set;
}

} // namespace

int select_pads_of_package(int p) {
    select_all(false);
    const GRP_QT_SCOPE keep_current(g_current_grp_qt);
    // The pin areas of each side's components of the package, as one indexed set per side.
    std::vector<std::unique_ptr<GRP_QT>> sets(2);
    LAYER_CHOOSER_BASE copper[2];
    for (int side = 0; side < 2; ++side) {
        const LAYER_CHOOSER_BASE components = active_layers_of_type(side == 0 ? k_lt_cmu : k_lt_cml);
        copper[side] = active_layers_of_type(side == 0 ? k_lt_cpu : k_lt_cpl);
        if (!components.any() || !copper[side].any())
            continue;
        lPOLYGROUP_CHAIN pins;
        for_each_component_item(false, true, &components, [&](const COMPONENT_VISIT& v) {
            if (v.item->package_id() != static_cast<uint32_t>(p))
                return;
            std::unique_ptr<lPOLYGROUP_CHAIN> placed = v.item->component->placed_pins();
            placed->remove_empty();
            if (v.offset.x != 0 || v.offset.y != 0)
                placed->translate(v.offset);
            while (lPOLYGROUP* g = placed->pop_front())
                pins.push_back(g);
        });
        if (pins.is_empty())
            continue;
        lPOLYGROUP* head = pins.head;
        pins.head = nullptr;
        sets[side] = GRP_QT::from_list(head, 1);
    }
    return select_by_predicates(
        1,
        [&](const REGION* r) {
            if (r->kind != KIND_PAD || !r->is_visible())
                return false;
            const int layer = r->layer();
            for (int side = 0; side < 2; ++side)
                if (sets[side] && copper[side].contains(layer))
                    return true;
            return false;
        },
        [&](const DBP& e) {
            const int layer = e.region->layer();
            const lPOINT centre = e.center();
            for (int side = 0; side < 2; ++side)
                if (sets[side] && copper[side].contains(layer) &&
                    sets[side]->find_at_point(centre.x, centre.y) != nullptr)
                    return true;
            return false;
        });
}

int transfer_component_info() {
    show_error("Add Component Info to Pads is not built in this program yet");
    return 0;
}

int transfer_side(int) {
    return 0;
}

int select_smd_components() {
    show_error("Select SMD Components is not built in this program yet");
    return -1;
}

} // namespace KRV
