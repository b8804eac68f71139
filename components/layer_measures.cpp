#include "components/layer_measures.h"

#include "database/DBP.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/layer_booleans.h"
#include "polyops/DBP_outlines.h"
#include "polyops/skeleton.h"
#include "view/ELEMENT_VALUE.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/selections_by_size.h"

#include <cmath>
#include <memory>

VALUE_WITH_UNITS g_area_range_low{0.0, -1};
VALUE_WITH_UNITS g_area_range_high{0.0, -1};

namespace {

// Both layers checked (error 158), the operation run guarded; -1 after a refusal or an error.
int run_checked(int a, int b, int (*operation)(int, int)) {
    if (!check_layer_number(a) || !check_layer_number(b))
        return -1;
    int count = 0;
    if (!run_guarded([&] {
            BUSY_GUARD busy(1);
            count = operation(a, b);
        }))
        return -1;
    if (count != 0)
        g_db_services.mark_data_changed();
    g_db_services.redraw_view();
    return count;
}

int run_with_count_box(int a, int b, int (*operation)(int, int)) {
    const int count = run_checked(a, b, operation);
    if (count < 0)
        return 0;
    show_info("%s", count_found_text(count, "polygon", "resulting").GetString());
    return count;
}

} // namespace

int run_layers_and(int target, int other) {
    const int count = run_checked(target, other, layer_and);
    if (count < 0)
        return 0;
    if (count == 0)
        show_status("No change");
    else
        show_status("Layer %d changed", target);
    return count;
}

int run_layers_or(int target, int other) {
    return run_with_count_box(target, other, layer_or);
}

int run_layers_minus(int target, int subtracted) {
    return run_with_count_box(target, subtracted, layer_minus);
}

bool area_in_range(double area, double low, double high) {
    return area >= low && area <= high;
}

int area_range_filter(const DBP& element) {
    g_element_value.load_item(element.region->kind, element.item);
    if (!element_passes_select_filter(g_element_value))
        return 0;
    const std::unique_ptr<lPOLYGROUP_CHAIN> area_of = outline(element);
    const double area = area_of ? area_of->area() : 0.0;
    return area_in_range(area, g_area_range_low.to_db_area(), g_area_range_high.to_db_area()) ? 2
                                                                                              : 0;
}

int select_area_range() {
    const int n = select_special_by([](const DBP& e) { return area_range_filter(e) == 2; });
    free_cached_outline();
    return n;
}

bool scratch_hole_layer_filter(int layer) {
    return layer_has_scratch_holes(layer);
}

double element_ratio(const RATIO_RULE& rule, const DBP& element) {
    // A wall thickness of 0 or less gives no ratio at all (it would divide by it).
    if (rule.thickness <= 0)
        return 0;
    const std::unique_ptr<lPOLYGROUP_CHAIN> groups = outline(element);
    if (!groups || !groups->head || groups->head->next || !groups->head->polygons ||
        groups->head->holes())
        return 0;
    lPOLY poly(*groups->head->polygons);
    poly.next = nullptr;
    const lPOINT mid{int32_t((int64_t(poly.box.xmin) + poly.box.xmax) / 2),
                     int32_t((int64_t(poly.box.ymin) + poly.box.ymax) / 2)};
    poly.translate(-mid);
    const double angle = polygon_orientation_angle(poly);
    if (angle != 0)
        poly.rotate(-angle);
    const double dx = double(poly.box.xmax) - poly.box.xmin;
    const double dy = double(poly.box.ymax) - poly.box.ymin;
    const double t = rule.thickness;
    if (rule.measure == 0)
        return std::min(dx, dy) / t;
    return (dx * dy) / ((2 * dx + 2 * dy) * t);
}

bool ratio_rule_passes(const RATIO_RULE& rule, const DBP& element) {
    const double ratio = element_ratio(rule, element);
    if (ratio == 0)
        return false;
    return rule.comparison == 0 ? ratio > rule.threshold : ratio < rule.threshold;
}

int select_by_ratio(const RATIO_RULE& rule) {
    if (rule.thickness <= 0) {
        show_error("Wall thickness must be larger than 0");
        return -1;
    }
    const int layer = g_selection_state.layer;
    const int n = select_by_predicates(
        0,
        [layer](const REGION* r) {
            return r->layer() == layer && r->is_visible() && !r->is_scratch() &&
                   (r->kind == KIND_PAD || r->kind == KIND_POLYGON);
        },
        [&rule](const DBP& e) { return ratio_rule_passes(rule, e); });
    free_cached_outline();
    return n;
}

CString ratio_report_text(const RATIO_RULE& rule, int count, int layer, const CString& thickness) {
    CString text;
    const CString what = count_noun_text(count, "element", false);
    const char side = rule.comparison == 0 ? '>' : '<';
    if (rule.measure == 0)
        text.Format("Selected %s in layer %d using:\nd = dimension of bounding box\nratio = "
                    "min(d.x, d.y) / (%s)\nRule: ratio %c %g",
                    what.GetString(), layer, thickness.GetString(), side, rule.threshold);
    else
        text.Format("Selected %s in layer %d using:\nd = dimension of bounding box\nratio = "
                    "(d.x*d.y) / (2*(d.x+d.y)*(%s))\nRule: ratio %c %g",
                    what.GetString(), layer, thickness.GetString(), side, rule.threshold);
    return text;
}
