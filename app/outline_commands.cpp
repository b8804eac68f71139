#include "app/outline_commands.h"

#include "app/CWaitCursor.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "database/database_units.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "foundation/values_with_units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/pad_shaving.h"
#include "view/area_selections.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The "Area Smaller Than" prompt over the kept threshold; the threshold in database units
// squared, or a negative value for Cancel or a refused answer.
double prompt_small_area() {
    const int unit = current_user_unit();
    const double f = db_units_per(unit);
    const double kept = g_app_settings.get(settings_field::small_area_below);
    CString text = VALUE_WITH_UNITS(kept > 0 ? kept / (f * f) : 0.0, unit).to_area_text(unit);
    if (!PromptText("Area Smaller Than", text))
        return -1;
    const double area = VALUE_WITH_UNITS::from_area_text(text.GetString(), unit).to_db_area();
    if (!(area > 0) || !std::isfinite(area)) {
        show_error("%s is not a valid value", text.GetString());
        return -1;
    }
    return area;
}

void run_small_area() {
    const double area = prompt_small_area();
    if (area < 0)
        return;
    g_app_settings.set(settings_field::small_area_below, area);
    const CWaitCursor wait;
    select_small_area(area);
}

// The "Gap" prompt over the kept gap; the gap in database units, or -1 for Cancel or a refused
// answer.
int32_t prompt_gap() {
    DIM_VALUE gap = DIM_VALUE::from_db_units(g_app_settings.get(settings_field::shave_gap));
    if (!gap.prompt("Gap", false))
        return -1;
    const int32_t db = gap.to_db_size();
    if (db < 0) {
        show_error("%s is not a valid value", gap.to_text().GetString());
        return -1;
    }
    g_app_settings.set(settings_field::shave_gap, db);
    return db;
}

// The selection checked by `collect` (its refusal shown), then the gap asked and the shave run.
template <class PLAN> void run_shave(const char* (*collect)(PLAN&), bool (*shave)(int32_t)) {
    PLAN plan;
    if (const char* refusal = collect(plan)) {
        show_error("%s", refusal);
        return;
    }
    const int32_t gap = prompt_gap();
    if (gap >= 0)
        shave(gap);
}

// The selection checked again by `collect`: false with the refusal shown.
template <class PLAN> bool collected(const char* (*collect)(PLAN&), PLAN& plan) {
    if (const char* refusal = collect(plan)) {
        show_error("%s", refusal);
        return false;
    }
    return true;
}

// One undo step: `store` fills the pending tables (it may walk the selection), everything is
// deselected and the pending elements are committed; after an exception they go back and the
// step is closed.
void commit_shave(const std::function<void()>& store, bool renumber) {
    begin_or_end_edit(true);
    try {
        store();
        deselect_all();
        commit_pending_redraw(false, true, renumber);
    } catch (...) {
        return_pending_elements();
        begin_or_end_edit(false);
        throw;
    }
    begin_or_end_edit(false);
    notify_data_changed(true, true);
}

} // namespace

bool shave_selected(int32_t gap) {
    SHAVE_PAIR pair;
    if (!collected(collect_shave_pair, pair))
        return false;
    const CWaitCursor wait;
    SHAVE_CUTS cuts;
    if (const char* refusal = plan_pair_shave(pair, gap, cuts)) {
        if (std::strcmp(refusal, "Gap is already large enough") == 0)
            show_error("%s (%s)", refusal, format_db_length(cuts.distance).GetString());
        else
            show_error("%s", refusal);
        return false;
    }
    commit_shave([&] { apply_pair_shave(pair, cuts); }, false);
    return true;
}

bool shave_pads_vs_trace(int32_t gap) {
    PADS_AND_TRACE plan;
    if (!collected(collect_pads_and_trace, plan))
        return false;
    const CWaitCursor wait;
    lPOLYGROUP_CHAIN pieces;
    pad_shaving_polygons(plan, gap, pieces);
    if (pieces.is_empty()) {
        show_info("Pads are already at specified gap. No changes made");
        return false;
    }
    commit_shave(
        [&] {
            store_polygons_pending(pieces.head, plan.layer, -2);
            pieces.head = nullptr;
        },
        true);
    return true;
}

void register_outline_commands(CommandRouter& router) {
    static const bool registered = [] {
        // An area scales with the square of the unit factor: the field is converted twice.
        register_unit_setting(UnitSetting::real_times, settings_field::small_area_below.offset);
        register_unit_setting(UnitSetting::real_times, settings_field::small_area_below.offset);
        register_unit_setting(UnitSetting::rounded_length, settings_field::shave_gap.offset);
        return true;
    }();
    (void)registered;
    using T = CommandRouter;
    router.add(
        T::Frame, k_cmd_small_area, [] { run_guarded([] { run_small_area(); }); },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    router.add(
        T::Frame, k_cmd_invalid_polygons,
        [] {
            run_guarded([] {
                const CWaitCursor wait;
                select_invalid_polygons();
            });
        },
        [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    router.add(
        T::Frame, k_cmd_shave_selected,
        [] { run_guarded([] { run_shave(collect_shave_pair, shave_selected); }); },
        [](CCmdUI& ui) {
            SHAVE_PAIR pair;
            ui.Enable(collect_shave_pair(pair) == nullptr);
        });
    router.add(
        T::Frame, k_cmd_shave_pads_vs_trace,
        [] { run_guarded([] { run_shave(collect_pads_and_trace, shave_pads_vs_trace); }); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
}
