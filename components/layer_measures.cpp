/*
 * Runs the layer Booleans, the area-range selection and the stencil ratio selection behind shared
 * checks and user feedback. The Booleans go through one guarded runner whose negative result means
 * refused or failed, and the public wrappers turn that into 0. The two selections hand a
 * per-element test to the selection engine, and that test measures the element's outline. The area
 * limits live in the application settings and are read back for each element tested. Both
 * selections free the cached outline once their pass is over.
 */
#include "components/layer_measures.h"

#include "components/component_settings.h"
#include "database/DBP.h"
#include "database/ELEMENT_VALUE.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/layer_booleans.h"
#include "polyops/DBP_outlines.h"
#include "polyops/skeleton.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/selections_by_size.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace {

// A limit from its settings fields. The float is read back through its shortest decimal text,
// so that a typed 0.1 comes back as 0.1 and not as 0.100000001.
VALUE_WITH_UNITS stored_area(Setting<float> value, Setting<uint8_t> unit) {
    // The unit is stored one higher than its number, so a stored 0 becomes -1 here and reads as no
    // limit.
    const int u = int(g_app_settings.get(unit)) - 1;
    const float f = g_app_settings.get(value);
    // A damaged settings file may hold any byte: an unknown unit is no limit.
    if (!is_valid_unit(u) || !std::isfinite(f))
        return VALUE_WITH_UNITS{0.0, -1};
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, f);
    // Preset with the plain conversion, because from_chars leaves its target untouched when it
    // fails.
    double d = f;
    std::from_chars(text, written.ptr, d);
    return VALUE_WITH_UNITS{d, u};
}

// Counterpart of stored_area: a limit with an unknown unit or a value that is not finite is
// written as 0 with unit byte 0, which reads back as undefined.
void store_area(const VALUE_WITH_UNITS& area, Setting<float> value, Setting<uint8_t> unit) {
    const bool known = is_valid_unit(area.unit) && std::isfinite(area.value);
    g_app_settings.set(value, known ? float(area.value) : 0.0f);
    g_app_settings.set(unit, uint8_t(known ? area.unit + 1 : 0));
}

// Both layers checked (error 158), the operation run guarded; -1 after a refusal or an error.
int run_checked(int a, int b, int (*operation)(int, int)) {
    // The second number is not checked once the first has failed, so a refusal stops at the first
    // bad layer.
    if (!check_layer_number(a) || !check_layer_number(b))
        return -1;
    int count = 0;
    if (!run_guarded([&] {
            BUSY_GUARD busy(1);
            count = operation(a, b);
        }))
        return -1;
    // A count of 0 leaves the data unmarked, though the view is still redrawn.
    if (count != 0)
        g_db_services.mark_data_changed();
    g_db_services.redraw_view();
    return count;
}

// A refusal or error returns 0 without the box, while a genuine count of 0 still shows it.
int run_with_count_box(int a, int b, int (*operation)(int, int)) {
    const int count = run_checked(a, b, operation);
    if (count < 0)
        return 0;
    show_info("%s", count_found_text(count, "polygon", "resulting").GetString());
    return count;
}

} // namespace

// Callers get 0 both for a refusal and for an unchanged layer; only the status line tells them
// apart.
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

VALUE_WITH_UNITS area_range_low() {
    return stored_area(settings_field::area_range_low, settings_field::area_range_low_unit);
}

VALUE_WITH_UNITS area_range_high() {
    return stored_area(settings_field::area_range_high, settings_field::area_range_high_unit);
}

void set_area_range(const VALUE_WITH_UNITS& low, const VALUE_WITH_UNITS& high) {
    store_area(low, settings_field::area_range_low, settings_field::area_range_low_unit);
    store_area(high, settings_field::area_range_high, settings_field::area_range_high_unit);
}

bool area_in_range(double area, double low, double high) {
    return area >= low && area <= high;
}

int area_range_filter(const DBP& element) {
    // The filter on the next line reads this shared global, so the element must be loaded first.
    g_element_value.load_item(element.region->kind, element.item);
    if (!element_passes_select_filter(g_element_value))
        return 0;
    // An element without an outline counts as area 0, so it passes only if the limits include 0.
    const std::unique_ptr<lPOLYGROUP_CHAIN> area_of = outline(element);
    const double area = area_of ? area_of->area() : 0.0;
    return area_in_range(area, area_range_low().to_db_area(), area_range_high().to_db_area()) ? 2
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
    // Only a single group with an outer polygon and no holes is measured; anything else returns 0,
    // which ratio_rule_passes takes as no ratio.
    const std::unique_ptr<lPOLYGROUP_CHAIN> groups = outline(element);
    if (!groups || !groups->head || groups->head->next || !groups->head->polygons ||
        groups->head->holes())
        return 0;
    // A copy is moved and turned so that the outline chain stays as it was; its link is cleared so
    // that it stands alone.
    lPOLY poly(*groups->head->polygons);
    poly.next = nullptr;
    // The sum is formed in 64 bits because two large coordinates can exceed 32 bits: 2000000000 +
    // 2000000000 does not fit.
    const lPOINT mid{int32_t((int64_t(poly.box.xmin) + poly.box.xmax) / 2),
                     int32_t((int64_t(poly.box.ymin) + poly.box.ymax) / 2)};
    poly.translate(-mid);
    const double angle = polygon_orientation_angle(poly);
    if (angle != 0)
        poly.rotate(-angle);
    // Read after the turn, so these are the extents along the shape's own axes. Converting to
    // double before subtracting avoids integer overflow.
    const double dx = double(poly.box.xmax) - poly.box.xmin;
    const double dy = double(poly.box.ymax) - poly.box.ymin;
    const double t = rule.thickness;
    // With dx 300, dy 200 and t 50, this gives 200 / 50 = 4, and the area ratio below gives 60000
    // / (1000 * 50) = 1.2.
    if (rule.measure == 0)
        return std::min(dx, dy) / t;
    return (dx * dy) / ((2 * dx + 2 * dy) * t);
}

bool ratio_rule_passes(const RATIO_RULE& rule, const DBP& element) {
    const double ratio = element_ratio(rule, element);
    // Without this test a "less" rule would accept the elements that have no ratio, since 0 lies
    // below any positive threshold.
    if (ratio == 0)
        return false;
    return rule.comparison == 0 ? ratio > rule.threshold : ratio < rule.threshold;
}

int select_by_ratio(const RATIO_RULE& rule) {
    // Refused before the selection runs, because element_ratio would return 0 for each element and
    // the result would look like an ordinary empty match.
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

// The thickness text is printed as passed and not derived from the rule, so the caller must pass
// the text that belongs to rule.thickness. The threshold is printed with %g, so 1.0 appears as 1.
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
