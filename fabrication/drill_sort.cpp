/*
 * Measures, shows and reorders the drilling order, which is the item order inside each hole group.
 * Display walks both element tables, entering blocks, and turns each step between two holes into a
 * line marker, replacing whatever the marker list held. Sorting first deselects everything, then
 * works through table 0 layer by layer, building a new order per group and relinking the items
 * only where it differs. Old and new lengths add up in one PATH_LENGTHS for the closing report,
 * and the old order is recorded as one undo step even when an exception ends the run.
 */
#include "fabrication/drill_sort.h"

#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/drill_order.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/region_apertures.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "fabrication/proximity_sort.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "view/markers.h"

#include <cmath>
#include <vector>

double g_drill_path_length = 0;
bool g_drill_path_on_markers = false;
std::function<void(bool open)> g_drill_path_navigator;

bool is_hole_group(const REGION* group) {
    return group && group->kind == KIND_PAD && group->is_leaf() &&
           region_aperture(*group).shape == k_shape_drill;
}

double hole_group_path_length(const REGION* group) {
    return region_point_path_length(group);
}

namespace {

// Every hole group of a layer's sublayers in one table, blocks entered.
void for_each_hole_group_in(LIST_HOLDER* holder, const std::function<void(REGION*)>& fn) {
    // Recursion reaches hole groups in blocks nested to any depth. A block without a holder is
    // passed over, and so is an empty list.
    for (REGION* r = holder->first; r; r = r->next) {
        if (is_hole_group(r))
            fn(r);
        else if (r->is_block() && r->block_holder())
            for_each_hole_group_in(r->block_holder(), fn);
    }
}

void for_each_hole_group(int layer, const std::function<void(REGION*)>& fn) {
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for_each_hole_group_in(s, fn);
}

int rounded_percent(const PATH_LENGTHS& lengths) {
    // The caller must rule out an old length of 0, which is the divisor. Positive means shorter:
    // 2000 to 1500 gives 25, and 2000 to 2500 gives -25. A change of less than half a percent
    // rounds to 0 and is reported as the same length.
    return static_cast<int>(std::lround((1.0 - lengths.new_length / lengths.old_length) * 100.0));
}

CString length_text(double length) {
    return format_string(".\nPath length = %s %s", format_db_length_d(length).GetString(),
                         current_unit_name());
}

// Reorders one hole group; true when its order changed.
bool sort_hole_group(REGION* group, int method, PATH_LENGTHS& lengths) {
    // The old length has to be taken before the relinking below, because both sums read the
    // group's stored order.
    lengths.old_length += hole_group_path_length(group);
    DBP_LIST list;
    list.add_region_items(group);
    if (method == k_drill_proximity_ll || method == k_drill_proximity_ul)
        order_nearest_neighbour(list, method);
    else
        order_serpentine(list, method, SERPENTINE_BANDS::per_root_count);
    // The new order is compared with the stored chain in step, one link at a time. With A B C
    // stored and A C B computed, the second position differs and the group counts as changed. The
    // links are gathered before relinking, since that rewrites the chain being walked.
    std::vector<ITEM_LINK*> items;
    items.reserve(list.items.size());
    bool changed = false;
    ITEM_LINK* stored = group->first_item();
    for (const DBP& e : list.items) {
        changed = changed || e.item != stored;
        stored = stored ? stored->next : nullptr;
        items.push_back(e.item);
    }
    if (changed)
        relink_region_items(group, items);
    lengths.new_length += hole_group_path_length(group);
    return changed;
}

} // namespace

double drill_path_length_of_layer(int layer) {
    if (layer < 1 || layer > 255)
        return 0;
    double length = 0;
    for_each_hole_group(layer, [&](REGION* r) { length += hole_group_path_length(r); });
    return length;
}

int show_drill_path(const LAYER_CHOOSER_BASE& layers) {
    if (!layers.any())
        return 0;
    if (g_drill_path_navigator)
        g_drill_path_navigator(false);
    g_marker_list.clear();
    // Cleared together with the list, so that the early return for no holes leaves the flag false.
    g_drill_path_on_markers = false;
    double total = 0;
    int markers = 0;
    layers.for_each([&](int layer) {
        for_each_hole_group(layer, [&](REGION* r) {
            total += hole_group_path_length(r);
            const std::vector<lPOINT> points = point_list_of_region(r);
            // A group of n holes gives n - 1 markers, so a single hole gives none. No marker joins
            // the end of one group to the start of the next.
            for (size_t k = 1; k < points.size(); ++k) {
                GX_MARKER m;
                m.kind = 3;
                m.layer = layer;
                m.scale = 1.0;
                m.box[0] = points[k - 1].x;
                m.box[1] = points[k - 1].y;
                m.box[2] = points[k].x;
                m.box[3] = points[k].y;
                add_marker(g_marker_list, std::move(m));
                ++markers;
            }
        });
    });
    g_drill_path_length = total;
    if (markers == 0) {
        show_info("No holes found");
        return 0;
    }
    g_drill_path_on_markers = true;
    if (g_drill_path_navigator)
        g_drill_path_navigator(true);
    return markers;
}

bool report_path_lengths(const PATH_LENGTHS& lengths, bool warn_longer) {
    if (lengths.old_length == 0)
        return false;
    const int percent = rounded_percent(lengths);
    const CString tail = length_text(lengths.new_length);
    if (percent > 0)
        show_info("New path is %d%% shorter%s", percent, tail.GetString());
    else if (percent < 0 && warn_longer)
        show_warning_text(0, true, "Resulting path is %d%% longer%s", -percent, tail.GetString());
    else if (percent < 0)
        show_info("Could not improve existing path length%s", tail.GetString());
    else
        show_info("Resulting path has same length as before%s", tail.GetString());
    return true;
}

PATH_LENGTHS sort_drill_holes(const LAYER_CHOOSER_BASE& layers, int method, bool show_result) {
    PATH_LENGTHS lengths;
    if (!layers.any())
        return lengths;
    // The sort below walks table 0 only, so selected holes have to be back there first.
    deselect_all();
    int holes = 0;
    // Collects the undo record of every layer. It is still empty at the end when no order changed,
    // and then nothing is marked as changed.
    std::vector<int32_t> words;
    {
        // The old order is one undo step, also when an abort ends the run part way.
        UndoStepScope step;
        try {
            layers.for_each([&](int layer) {
                if (layer < 1 || layer > 255)
                    return;
                check_user_abort();
                show_progress("Sorting layer %d", layer);
                for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
                    reorder_sublayer(
                        *s,
                        [&](REGION* r) {
                            if (!is_hole_group(r))
                                return false;
                            // Holes are counted even when their order stays as it is, so that a
                            // zero count means there were none.
                            holes += r->item_count();
                            return sort_hole_group(r, method, lengths);
                        },
                        words);
            });
        } catch (...) {
            // Layers sorted before the exception stay sorted, so their old order must be recorded
            // while the undo step is still open.
            record_element_order_undo(words);
            if (!words.empty())
                g_view_dirty = 1;
            throw;
        }
        record_element_order_undo(words);
    }
    clear_progress_text();
    if (!words.empty()) {
        g_view_dirty = 1;
        if (g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
    }
    if (holes == 0) {
        show_info("Could not find any drill holes");
        return lengths;
    }
    // Holes whose path has no length (all at one point, one hole per group) keep their length.
    if (!report_path_lengths(lengths, true))
        show_info("Resulting path has same length as before%s", length_text(0).GetString());
    if (show_result)
        show_drill_path(layers);
    return lengths;
}
