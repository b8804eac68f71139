/*
 * Selects elements by a size, length or polarity test. A call of select_special wraps
 * special_selection_accepts in a lambda and hands it to select_special_by, which gives the
 * selection engine two predicates: one that rejects whole groups by layer, visibility and D code,
 * and one for the single element. The element predicate loads the shared g_element_value, so that
 * value is overwritten by a selection.
 */
#include "view/selections_by_size.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/REGION.h"
#include "geometry/distance.h"
#include "geometry/lARC.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"

#include <algorithm>
#include <cmath>

namespace {

bool is_trace_or_arc(int kind) {
    return kind == KIND_TRACE || kind == KIND_ARC;
}

} // namespace

bool special_selection_accepts(SPECIAL_SELECTION which, const DBP& element, int32_t low,
                               int32_t high) {
    if (element.empty())
        return false;
    const int kind = element.region->kind;
    if (which == SPECIAL_SELECTION::scratch)
        return element.region->is_scratch();
    if (which == SPECIAL_SELECTION::short_traces) {
        if (kind == KIND_TRACE) {
            const END_PTS& s = static_cast<const TRACE_ITEM*>(element.item)->seg;
            // The differences are taken in 64 bits because two 32-bit coordinates can lie further
            // apart than 32 bits hold. A negative limit becomes 0, and no unsigned length is below
            // 0, so nothing is accepted.
            return hypot_rounded(int64_t(s.p2.x) - s.p1.x, int64_t(s.p2.y) - s.p1.y) <
                   uint32_t(std::max(low, 0));
        }
        if (kind == KIND_ARC) {
            const lARC& a = static_cast<const ARC_ITEM*>(element.item)->arc;
            // The arc length is rounded to the nearest unit before the test: 99.5 counts as 100
            // and is not shorter than a limit of 100.
            return std::floor(a.sweep_angle() * a.radius + 0.5) < double(low);
        }
        return false;
    }
    const bool pads = which == SPECIAL_SELECTION::large_pads ||
                      which == SPECIAL_SELECTION::small_pads ||
                      which == SPECIAL_SELECTION::pads_in_range;
    if (pads ? kind != KIND_PAD : !is_trace_or_arc(kind))
        return false;
    const APERTURE* a = aperture_of_slot(element.region->slot);
    if (!a)
        return false;
    const lPOINT size = a->get_size(true);
    const int32_t larger = std::max(size.x, size.y), smaller = std::min(size.x, size.y);
    switch (which) {
    case SPECIAL_SELECTION::large_pads:
    case SPECIAL_SELECTION::wide_traces:
        return larger > low;
    case SPECIAL_SELECTION::small_pads:
    case SPECIAL_SELECTION::narrow_traces:
        return smaller < low;
    // Only pads_in_range arrives here, as scratch and short_traces have returned above; both
    // limits belong to the range.
    default:
        return smaller >= low && smaller <= high;
    }
}

int select_special(SPECIAL_SELECTION which, int32_t low, int32_t high) {
    return select_special_by(
        [&](const DBP& e) { return special_selection_accepts(which, e, low, high); });
}

int select_special_by(const std::function<bool(const DBP&)>& accepts) {
    const LAYER_CHOOSER_BASE layers = operation_layer_set();
    return select_by_predicates(
        0,
        [&](const REGION* r) {
            return layers.contains(r->layer()) && r->is_visible() &&
                   region_passes_dcode_filter(g_selection_state, r->kind, r->slot);
        },
        [&](const DBP& e) {
            // The caller's test runs before the load, so it must not expect g_element_value to
            // describe this element.
            if (!accepts(e))
                return false;
            g_element_value.load_item(e.region->kind, e.item);
            return element_passes_select_filter(g_element_value);
        });
}
