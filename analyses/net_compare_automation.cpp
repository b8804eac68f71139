/*
 * Turns loosely typed automation arguments into checked global state and, for a comparison, into a
 * call of the net compare engine. Sizes arrive in the current display unit and are scaled by
 * g_user_unit_factor for the range check, while the stored value is set from the display number.
 * The setters return false after reporting an error, whereas the comparison returns -1.
 */
#include "analyses/net_compare_automation.h"

#include "analyses/net_compare.h"
#include "analyses/net_compare_settings.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "polyops/skeleton.h"

#include <cmath>
#include <strings.h>

namespace {

// Same order as the option bits 1, 2, 4 and 8.
const char* const k_option_keys[] = {"FlagOnlyNUT", "UsePadCenter", "MismatchedNCs",
                                     "REFInconsistencies", nullptr};

// Compares only as many characters as the trimmed text has, so "al" and a blank text also count as
// All.
bool all_layers_text(const CString& text) {
    CString t = text;
    t.Trim();
    return t.GetLength() <= 3 && strncasecmp("All", t.GetString(), size_t(t.GetLength())) == 0;
}

} // namespace

int NetCompare(const CString& layers, const CString& options, double tolerance) {
    char tolerance_text[64];
    snprintf(tolerance_text, sizeof tolerance_text, "%g", tolerance);
    const double db = tolerance * g_user_unit_factor;
    // The upper limit keeps the later rounding within int32_t.
    if (!std::isfinite(db) || db < 0 || db > 1e9 || options.IsEmpty()) {
        report_error(136, tolerance_text);
        return -1;
    }
    // Every item is read into a copy first: an unreadable one leaves the stored options and
    // tolerance as they were.
    uint8_t flags = g_app_settings.get(settings_field::net_compare_options);
    ITEM_LIST items;
    items.text = options;
    items.text.Trim();
    if (!items.parse_flag_items(k_option_keys, &flags)) {
        report_error(136, tolerance_text);
        return -1;
    }
    VALUE_WITH_UNITS stored;
    stored.set_display(tolerance);
    // Both values stay stored even if the run below then fails.
    g_app_settings.set(settings_field::net_compare_tolerance, stored);
    g_app_settings.set(settings_field::net_compare_options, flags);

    const std::set<int> defaults = default_net_compare_layers();
    std::set<int> chosen;
    if (all_layers_text(layers)) {
        chosen = defaults;
    } else {
        LAYER_CHOOSER_BASE set;
        init_from_text(set, layers.GetString());
        // Layers outside the defaults drop out silently: "1-4" with defaults 1, 2 and 6 leaves 1
        // and 2.
        for (int b : defaults)
            if (set.contains(b))
                chosen.insert(b);
    }
    NETCMP_OPTIONS run;
    run.flags = flags;
    // A tolerance below half a database unit rounds to 0, which turns the tolerance search off.
    run.tolerance = int32_t(std::lround(db));
    return run_net_compare(chosen, run);
}

int REFStartLayer() {
    return g_job_setup.reference_start_layer;
}

// True means the number was in range, not that it was stored.
bool SetREFStartLayer(int layer) {
    if (layer < 1 || layer > 255) {
        report_error(158, layer);
        return false;
    }
    // Layer 1 would leave nothing under test: the reference record stays as it is.
    if (layer > 1) {
        g_job_setup.reference_start_layer = layer;
        g_job_setup.reference_name.Empty();
    }
    return true;
}

int PolySkeletonMethod() {
    return g_skeleton_type;
}

bool SetPolySkeletonMethod(int method) {
    // Must precede the narrowing cast, which would turn 256 into 0.
    if (method < 0 || method > 2) {
        char text[80];
        snprintf(text, sizeof text, "%d (should be between %d and %d)", method, 0, 2);
        report_error(136, text);
        return false;
    }
    g_skeleton_type = uint8_t(method);
    return true;
}

double PolySkeletonBrushWidth() {
    return g_skeleton_brush_width.in_display_unit();
}

bool SetPolySkeletonBrushWidth(double width) {
    // The limit applies to the converted size, so the largest accepted width depends on the
    // current unit.
    const double db = width * g_user_unit_factor;
    if (!std::isfinite(db) || db < 0 || db > 1e9) {
        char text[64];
        snprintf(text, sizeof text, "%g", width);
        report_error(136, text);
        return false;
    }
    g_skeleton_brush_width.set_display(width);
    return true;
}
