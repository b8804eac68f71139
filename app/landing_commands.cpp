/*
 * Connects the component, pad-pattern and element-measure commands to the router, and holds the
 * handlers that ask for input first. Each prompting handler follows one path: show the dialog with
 * the kept values, leave on cancel, then run the operation under a wait cursor and return its
 * count. The area, spacing and ratio values live in settings between runs, so each prompt starts
 * from the last accepted entry. The enable handlers only look at loaded data or the selection.
 */
#include "app/landing_commands.h"

#include "analyses/component_validation.h"
#include "app/CWaitCursor.h"
#include "app/dialog_exchange.h"
#include "app/dialogs/CSelectPadsByRatio.h"
#include "app/dialogs/CompValOptionsDlg.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "components/layer_measures.h"
#include "components/pad_patterns.h"
#include "database/ELEMENT_TABLE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/markers.h"
#include "view/selection_state.h"

#include <QDialog>

namespace {

// Stops at the first layer with data, so the scan of all 255 layers is only completed when the job
// is empty.
bool any_layer_holds_elements() {
    for (int l = 1; l <= 255; ++l)
        if (layer_has_data(l))
            return true;
    return false;
}

} // namespace

int prompt_convert_footprints_to_components() {
    CString prefix = conversion_prefix();
    if (!PromptText("Reference Designator Prefix", prefix))
        return 0;
    const CWaitCursor wait;
    const int made = convert_footprints_to_components(prefix.GetString());
    // Without a new component the data is unchanged, so nobody is notified. A cancelled prompt
    // also returns 0.
    if (made > 0)
        notify_data_changed(true, true);
    return made;
}

int prompt_correct_pad_spacing() {
    DIM_VALUE spacing(pad_spacing_setting());
    if (!spacing.prompt("Desired Pad to Pad Spacing", false))
        return 0;
    // Kept before the correction runs, so the next prompt offers this spacing whatever the
    // correction achieves.
    set_pad_spacing_setting(spacing);
    const CWaitCursor wait;
    const int made = correct_pad_spacing(spacing.to_db());
    notify_data_changed(true, true);
    return made;
}

int area_range_command(QWidget* parent) {
    VALUE_WITH_UNITS low = area_range_low(), high = area_range_high();
    CDialogTwoAreas dialog(
        "Range of Areas", "Low:", "High:",
        "Active elements whose area lies from Low to High (both included) are selected", &low,
        &high,
        [](const VALUE_WITH_UNITS& a, const VALUE_WITH_UNITS& b) -> const char* {
            // Both values are compared in database area, so Low and High may carry different
            // units. Equal values pass, since only a smaller High is refused; a null result means
            // the pair is accepted.
            return b.to_db_area() < a.to_db_area() ? "Second value must be larger" : nullptr;
        },
        parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return -1;
    set_area_range(low, high);
    const CWaitCursor wait;
    return select_area_range();
}

int validate_ratios_command(QWidget* parent) {
    (void)parent;
    if (!run_select_pads_by_ratio_dialog())
        return -1;
    RATIO_RULE rule;
    // Any stored value other than 1 counts as 0, so the rule only ever holds 0 or 1 here and in
    // the comparison.
    rule.measure = g_app_settings.get(settings_field::ratio_kind) == 1 ? 1 : 0;
    rule.comparison = g_app_settings.get(settings_field::ratio_side) == 1 ? 1 : 0;
    const VALUE_WITH_UNITS thickness = g_app_settings.get(settings_field::wall_thickness);
    rule.thickness = thickness.to_db();
    // Each measure has its own kept threshold: measure 0 reads the aspect ratio's, measure 1 the
    // area ratio's.
    rule.threshold = g_app_settings.get(rule.measure == 0 ? settings_field::aspect_ratio_threshold
                                                          : settings_field::area_ratio_threshold);
    const CWaitCursor wait;
    const int n = select_by_ratio(rule);
    // A negative count is a refusal and gets no report; 0 is a valid result and is still reported.
    if (n < 0)
        return -1;
    show_info("%s",
              ratio_report_text(rule, n, g_selection_state.layer, thickness.to_text_with_unit())
                  .GetString());
    return n;
}

void register_landing_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    using T = CommandRouter;
    const auto any_data = [](CCmdUI& ui) { ui.Enable(any_layer_holds_elements()); };
    router.add(
        T::Document, k_cmd_validate_components,
        [] {
            const CWaitCursor wait;
            validate_components();
        },
        [](CCmdUI& ui) { ui.Enable(validate_components_enabled()); });
    // The parent function is called when the command runs, not at registration, so the dialog gets
    // the window of that moment. An empty function gives a null parent.
    router.add(T::Document, k_cmd_validation_options, [parent] {
        CompValOptionsDlg dialog(parent ? parent() : nullptr);
        run_modal(dialog);
    });
    router.add(
        T::Document, k_cmd_find_similar_footprints,
        [] {
            const CWaitCursor wait;
            find_similar_footprints();
        },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
    // Convert Footprints to Components: the selected pads and every group like them become
    // placed components of one generated package.
    router.add(
        T::Document, k_cmd_convert_footprints, [] { prompt_convert_footprints_to_components(); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
    router.add(
        T::Frame, k_cmd_area_range,
        [parent] { run_guarded([&] { area_range_command(parent ? parent() : nullptr); }); },
        any_data);
    router.add(
        T::Document, k_cmd_validate_ratios,
        [parent] { run_guarded([&] { validate_ratios_command(parent ? parent() : nullptr); }); },
        any_data);
}
