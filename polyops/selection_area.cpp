/*
 * Gathers the visible selected elements from ELEMENT_TABLES[1], merges them into polygon groups
 * one board layer at a time, and measures the groups as numbers or text. The measuring functions
 * get their groups through selection_polygons, which makes the checks and reports a refusal before
 * any merging starts. Lengths stay in database units until a caller divides by g_user_unit_factor,
 * and areas until one divides by its square.
 */
#include "polyops/selection_area.h"

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_walks.h"
#include "database/region_visitors.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/POLARITY_STACK.h"

#include <memory>
#include <set>

namespace {

bool layer_has_selection(int layer) {
    return ELEMENT_TABLES[1].layers[layer].has_data();
}

// The selected elements of the layers of one board layer, united.
lPOLYGROUP_CHAIN board_layer_polygons(int board_layer) {
    lPOLYGROUP_CHAIN outlines;
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l) {
        // Several layers can share one bnum, so the whole table is scanned for each board layer.
        // Hidden layers are skipped here too, since a visible layer with the same bnum is enough
        // to bring the board layer in.
        if (layer_desc(l).bnum != board_layer || !ELEMENT_TABLES[1].layers[l].is_visible())
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    lPOLYGROUP_CHAIN one = outline_polygons(DBP{r, i});
                    outlines.splice_front(one.head);
                    // The groups now hang in outlines; left set, this head would keep a second
                    // chain pointing at them.
                    one.head = nullptr;
                }
    }
    free_cached_outline();
    POLARITY_STACK stack;
    stack.add_groups(outlines, true);
    return merge_polarity_stack(stack);
}

} // namespace

bool selection_polygons(lPOLYGROUP_CHAIN& out) {
    out.clear();
    if (!ELEMENT_TABLES[1].is_shown()) {
        report_error(124);
        return false;
    }
    // A set, so layers sharing a bnum are merged once: selected layers 3 and 7 that both have bnum
    // 1 give a single entry.
    std::set<int> board_layers;
    bool any_selected = false;
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l) {
        if (!layer_has_selection(l))
            continue;
        // Noted before the visibility test, so that an empty set can be told apart below:
        // something selected but hidden, or nothing selected.
        any_selected = true;
        if (ELEMENT_TABLES[1].layers[l].is_visible())
            board_layers.insert(layer_desc(l).bnum);
    }
    if (board_layers.empty()) {
        report_error(any_selected ? 124 : 125);
        return false;
    }
    if (!confirm_no_composites(nullptr))
        return false;
    // Board layers ascending, each run put in front: each is merged on its own and never
    // normalised together with another, which would unite copper of different sides.
    for (int b : board_layers) {
        lPOLYGROUP_CHAIN merged = board_layer_polygons(b);
        out.splice_front(merged.head);
        merged.head = nullptr;
    }
    return true;
}

AREA_AND_CIRCUMFERENCE measure_groups(const lPOLYGROUP_CHAIN& groups) {
    AREA_AND_CIRCUMFERENCE m;
    for (const lPOLYGROUP* g = groups.head; g; g = g->next) {
        m.area += g->area();
        m.circumference += g->perimeter();
    }
    return m;
}

AREA_AND_CIRCUMFERENCE selection_area_and_circumference() {
    lPOLYGROUP_CHAIN groups;
    if (!selection_polygons(groups))
        return {};
    return measure_groups(groups);
}

void (*g_area_report_window)(const char* caption, const CString& text) = nullptr;

double report_selection_area() {
    // After a refusal both sums are zero, and the status line is still shown with them.
    const AREA_AND_CIRCUMFERENCE m = selection_area_and_circumference();
    const CString area = area_to_text(m.area, true, g_user_unit_decimals);
    const CString length =
        format_real_trimmed(m.circumference / g_user_unit_factor, g_user_unit_decimals);
    show_status("%s = %s; Circumference = %s %s", "Area of selection", area.GetString(),
                length.GetString(), current_unit_name());
    if (g_verbosity >= 1 && g_area_report_window)
        g_area_report_window("Area of selection", area);
    return m.area;
}

// Shows the status line as well, as it goes through the report. With a factor of 1000, 5000000
// square database units come back as 5.
double copper_area_of_selection() {
    return report_selection_area() / (g_user_unit_factor * g_user_unit_factor);
}

CString area_and_circumference_of_selection() {
    lPOLYGROUP_CHAIN groups;
    CString text;
    if (!selection_polygons(groups))
        return text;
    for (const lPOLYGROUP* g = groups.head; g; g = g->next) {
        const lPOINT p =
            g->polygons && g->polygons->is_convex() ? g->inner_point() : g->bbox_center();
        if (!text.IsEmpty())
            text += " ";
        // The GetString pointers belong to temporaries that live until this statement ends, so the
        // formatting has to stay inside the one call.
        text.AppendFormat(
            "%s %s %.10g %s",
            format_real_trimmed(p.x / g_user_unit_factor, g_user_unit_decimals).GetString(),
            format_real_trimmed(p.y / g_user_unit_factor, g_user_unit_decimals).GetString(),
            g->area() / (g_user_unit_factor * g_user_unit_factor),
            format_real_trimmed(g->perimeter() / g_user_unit_factor, g_user_unit_decimals)
                .GetString());
    }
    return text;
}
