#include "analyses/drc/board_layer_netlist.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"

#include <map>
#include <vector>

int g_netlist_drill_layer = 0;

namespace {

bool is_netlist_drill_type(int type) {
    return type == k_lt_dri || type == k_lt_pth || type == k_lt_pad;
}

bool is_conductive_type(int type) {
    return type == k_lt_sig || type == k_lt_cpu || type == k_lt_cpl || is_inner_copper_type(type);
}

bool is_split_type(int type) {
    return is_in_type_family(k_lt_gs1, type) || is_in_type_family(k_lt_ps1, type);
}

CString layer_list(const std::vector<int>& layers) {
    CString text;
    for (int layer : layers) {
        if (!text.IsEmpty())
            text += ", ";
        text += format_cstring("%d", layer);
    }
    return text;
}

} // namespace

bool find_netlist_drill_layer() {
    std::vector<int> drills;
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer) && is_netlist_drill_type(layer_desc(layer).type))
            drills.push_back(layer);
    g_netlist_drill_layer = drills.empty() ? 0 : drills.front();
    if (drills.size() > 1) {
        report_error(184, layer_list(drills).GetString());
        return false;
    }
    return true;
}

bool validate_stackup(bool drill_count_only) {
    if (!find_netlist_drill_layer())
        return false;
    if (drill_count_only)
        return true;
    std::map<int, int> type_of_board; // board layer number -> type
    std::vector<int> split;
    int lowest = 256, highest = -1;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_layer_active_with_data(layer))
            continue;
        const LYDESC& d = layer_desc(layer);
        auto [it, fresh] = type_of_board.try_emplace(d.bnum, d.type);
        if (!fresh && it->second != d.type) {
            show_error("Board layers can have only one type.\nBoard layer number %d has a new "
                       "type at layer %d",
                       d.bnum, layer);
            return false;
        }
        if (is_split_type(d.type))
            split.push_back(layer);
        if (is_conductive_type(d.type)) {
            lowest = std::min(lowest, int(d.bnum));
            highest = std::max(highest, int(d.bnum));
        }
    }
    if (!split.empty()) {
        report_error(185, layer_list(split).GetString());
        return false;
    }
    if (highest < 0)
        return true;
    if (type_of_board[lowest] != k_lt_cpu) {
        show_error("Lowest number conductive board layer number (%d) must be of type CPU.\n"
                   "Please reorder the stackup or change board layer numbers",
                   lowest);
        return false;
    }
    if (type_of_board[highest] != k_lt_cpl) {
        show_error("Highest number conductive board layer number (%d) must be of type CPL.\n"
                   "Please reorder the stackup or change board layer numbers",
                   highest);
        return false;
    }
    return true;
}

bool check_used_dcodes_mapped(const LAYER_CHOOSER_BASE& layers) {
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l) {
            if (!layers.contains(l))
                continue;
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (!r->is_leaf() || r->slot >= k_no_dcode_slot || r->slot < 0)
                        continue;
                    const DIX_DESC& d = g_dcode_table.entries[r->slot];
                    if (d.aperture.shape == k_shape_undefined) {
                        report_error(192, d.number);
                        return false;
                    }
                }
        }
    return true;
}

bool check_scratch_for_same_net(const LAYER_CHOOSER_BASE& layers) {
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer) && layer_desc(layer).is_visible() &&
            (layer_desc(layer).state & LAYER_SCRATCH) && is_layer_active_with_data(layer)) {
            report_error(134, layer);
            return false;
        }
    return true;
}
