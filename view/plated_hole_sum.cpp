/*
 * Adds up the diameters of plated drill holes on one layer by way of the filtered element walk.
 * The group filter leaves the diameter in a global, and the item callback adds that global for
 * each element, so a filter call must come before the elements of its group.
 */
#include "view/plated_hole_sum.h"

#include "database/APERTURE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "database/region_apertures.h"

int32_t g_padmaster_layer = 0;
int32_t g_plated_hole_diameter = 0;
double g_plated_diameter_sum = 0.0;
uint8_t g_hole_kind_flags = 0;

int32_t find_padmaster_layer() {
    g_padmaster_layer = first_layer_of_types(k_lt_pad, k_lt_dri);
    return g_padmaster_layer;
}

bool plated_hole_group_filter(const REGION* group) {
    if (!group)
        return false;
    const APERTURE& aperture = region_aperture(*group);
    if (aperture.shape != k_shape_drill)
        return false;
    // For a drill shape, y holds the tool number and x the diameter. A number outside 1 to 255
    // counts as unmapped and so sets bit 1.
    const int tool = aperture.y;
    const int type = tool >= 1 && tool <= 255 ? g_tool_table.types[tool] : k_tool_unmapped;
    if (type == k_tool_plated) {
        g_plated_hole_diameter = aperture.x;
        g_hole_kind_flags |= 1;
        return true;
    }
    g_hole_kind_flags |= 2;
    return false;
}

int32_t add_plated_hole_diameter() {
    g_plated_diameter_sum += static_cast<double>(g_plated_hole_diameter);
    return 0;
}

namespace {

ACT_V add_diameter_action() {
    add_plated_hole_diameter();
    return ACT_KEEP;
}

} // namespace

double plated_barrel_sum_of_layer(int32_t layer) {
    // Cleared before the range check, so an invalid layer returns 0 and not the sum of an earlier
    // call.
    g_plated_diameter_sum = 0.0;
    if (layer < 1 || layer > 255)
        return g_plated_diameter_sum;
    // The walk takes its layer from this global range, so the caller's range is put back on the
    // normal path and on an exception.
    const LAYER_RANGE saved = g_op_layer_range;
    g_op_layer_range.first = layer;
    g_op_layer_range.last = layer;
    KIND_ACTIONS actions;
    actions.action[KIND_PAD] = add_diameter_action;
    actions.action[KIND_TRACE] = add_diameter_action;
    actions.action[KIND_ARC] = add_diameter_action;
    try {
        run_with_element_filter(false, actions,
                                [](REGION* r) { return plated_hole_group_filter(r); }, 0);
    } catch (...) {
        g_op_layer_range = saved;
        throw;
    }
    g_op_layer_range = saved;
    return g_plated_diameter_sum;
}
