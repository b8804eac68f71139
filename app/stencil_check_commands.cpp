/*
 * Connects the stencil ratio, sanity check and check point commands to the dialogs that ask for
 * their values and to the functions that compute the results. The check point tool passes through
 * three handlers that share one checkplot: its start makes it, each completed box adds to it, and
 * its end takes it away and writes its file. The ratio and check handlers keep no state here;
 * their values live in the application settings. Registration must come first, because it supplies
 * the parent window that the dialogs opened here are given.
 */
#include "app/stencil_check_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CWaitCursor.h"
#include "app/dialogs/file_prompts.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/dialog_validators.h"
#include "editing/edit_tracker_tools.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/shape_outlines.h"
#include "stencil/checkplot.h"
#include "stencil/sanity_check.h"
#include "stencil/stencil_ratios.h"
#include "stencil/ui/CDialogStencilCheckplot.h"
#include "view/markers.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/ui/CNavigateMarkersDlg.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace {

// The thickness prompt: a length above 0 (the ratios divide by it).
class CStencilThicknessDlg : public CDialogNumberTemplate {
public:
    // The target is borrowed and must outlive the dialog. Its text fills the edit field here,
    // which is why DoDataExchange has nothing to load.
    CStencilThicknessDlg(VALUE_WITH_UNITS* target, QWidget* parent)
        : CDialogNumberTemplate("Stencil Wall Thickness", target->to_text(), parent),
          target_(target) {}

protected:
    // Writes the target only after the typed length has passed its check, so a refused entry
    // leaves the earlier thickness in place.
    bool DoDataExchange(DATA_EXCHANGE& dx) override {
        if (!dx.saving)
            return true;
        const CString typed = text();
        if (!ddv_length(&dx, k_id_number_edit, typed))
            return false;
        *target_ = VALUE_WITH_UNITS(typed);
        return true;
    }

private:
    VALUE_WITH_UNITS* target_;
};

// Kept as a function rather than a pointer, so the window is looked up anew each time a dialog
// opens.
std::function<QWidget*()> g_parent;
// Null unless a check point tool start has succeeded and its end has not yet run.
std::unique_ptr<CHECKPLOT> g_checkplot;

QWidget* parent_window() {
    return g_parent ? g_parent() : nullptr;
}

void show_ratio(STENCIL_RATIO kind) {
    const double ratio = selection_stencil_ratio(kind);
    show_text_in_prompt(stencil_ratio_name(kind), stencil_ratio_value_text(ratio),
                        stencil_ratio_label());
}

void open_stencil_navigator(const char* title) {
    CNavigateMarkersDlg::open(title, "problem", true, parent_window());
}

CString choose_checkplot_path() {
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse("Save Checkplot Data", "csv", "", "", false, false);
    // Stays empty when the dialog hands over no path, which the caller takes as Cancel. If several
    // paths were handed over, the last one would win.
    CString chosen;
    run_file_dialog_each(*dialog, [&](CString path) { chosen = path; });
    return chosen;
}

// True only when the options were accepted and a new checkplot exists.
bool check_point_start() {
    // Dropped before the options are asked, so that a cancelled start leaves no earlier records
    // behind for the tool's end to write.
    g_checkplot.reset();
    bool started = false;
    run_guarded([&] {
        // Cancel of the options ends the start quietly.
        if (!run_stencil_checkplot_options(parent_window()))
            throw KRV_EXCEPTION("");
        g_checkplot = std::make_unique<CHECKPLOT>();
        started = true;
    });
    if (started)
        notify_data_changed(true, false);
    return started;
}

// The answer says whether the tool goes on, not whether the box was stored. A missing text or a
// missing checkplot gives false; a box that add_box turned down gives true, so the user can draw
// the next one, and the notification is left out.
bool check_point_box(const ROTATED_RECT& box) {
    CString name;
    if (!PromptText("Text for box", name) || name.IsEmpty())
        return false;
    if (!g_checkplot)
        return false;
    bool added = false;
    run_guarded([&] { added = g_checkplot->add_box(name, box); });
    if (added)
        notify_data_changed(false, true);
    return true;
}

// The tool's start opens the checkplot (its options asked first), then carries the current
// D code's trace shape at the cursor; Cancel or a failure ends it.
void check_point_tool_start(TOOL_STATE& active) {
    edit_tracker_tool_start(active);
    if (!check_point_start()) {
        select_tool(0, 0);
        return;
    }
    show_insert_shape(1);
}

// Each box the rectangle tracker completes goes to the checkplot; an empty text or Cancel of
// "Text for box" ends the tool.
void check_point_tool_box_click(TOOL_STATE& active) {
    const std::optional<ROTATED_RECT> box = check_point_tool_click(active);
    if (box && !check_point_box(*box))
        cancel_tool_if(k_cmd_check_point_tool);
}

void check_point_end(uint32_t) {
    // Moving the checkplot out first leaves the global null before the file dialog opens. The
    // records then belong to this call and are freed on return, whether they were written or not.
    std::unique_ptr<CHECKPLOT> done = std::move(g_checkplot);
    // The records go to the file chosen (nothing without records or after Cancel).
    if (!done || done->records().empty())
        return;
    run_guarded([&] {
        const CString path = choose_checkplot_path();
        if (!path.IsEmpty())
            save_checkplot_file(done->file_text(), path);
    });
}

} // namespace

bool prompt_stencil_wall_thickness(QWidget* parent) {
    // The dialog edits this local copy, declared before it so that it lives longer. The setting
    // changes only after OK.
    VALUE_WITH_UNITS thickness = g_app_settings.get(settings_field::stencil_wall_thickness);
    CStencilThicknessDlg dialog(&thickness, parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    g_app_settings.set(settings_field::stencil_wall_thickness, thickness);
    return true;
}

int on_stencil_sanity_check(QWidget* parent) {
    double percent = g_app_settings.get(settings_field::allowed_centre_offset_percent);
    // Both limits are accepted: 0 and 100 pass, 100.5 does not.
    CDialogDouble dialog(
        "Allowed Center Offset (Percent)", &percent,
        [](double v) { return v >= 0 && v <= 100; }, "between 0 and 100", parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return -1;
    // Stored before the check runs, so the percentage is kept for the next time whatever the check
    // finds.
    g_app_settings.set(settings_field::allowed_centre_offset_percent, percent);
    int found = -1;
    {
        // The inner block destroys the wait cursor object before the data changes are flushed.
        const CWaitCursor wait;
        found = check_stencil_against_pads(percent);
    }
    flush_data_changes();
    return found;
}

void register_stencil_check_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    g_parent = parent;
    register_tool_start(k_cmd_check_point_tool, check_point_tool_start);
    register_tool_click(k_cmd_check_point_tool, check_point_tool_box_click);
    register_tool_end(k_cmd_check_point_tool, check_point_end);

    using T = CommandRouter;
    const auto selection_shown = [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); };
    const auto markers_present = [](CCmdUI& ui) { ui.Enable(stencil_check_markers_present()); };
    router.add(T::Document, k_cmd_stencil_thickness,
               [] { run_guarded([] { prompt_stencil_wall_thickness(parent_window()); }); });
    router.add(
        T::Document, k_cmd_stencil_area_ratio,
        [] { run_guarded([] { show_ratio(STENCIL_RATIO::area); }); }, selection_shown);
    router.add(
        T::Document, k_cmd_stencil_surface_area_ratio,
        [] { run_guarded([] { show_ratio(STENCIL_RATIO::surface_area); }); }, selection_shown);
    router.add(
        T::Document, k_cmd_stencil_aspect_ratio,
        [] { run_guarded([] { show_ratio(STENCIL_RATIO::aspect); }); }, selection_shown);
    router.add(
        T::Document, k_cmd_stencil_sanity_check,
        [] { run_guarded([] { on_stencil_sanity_check(parent_window()); }); },
        [](CCmdUI& ui) {
            // Enabled as soon as one layer from 1 to 255 holds data. The loop stops at the first:
            // with data on layers 3 and 9 it looks at 1, 2 and 3.
            bool data = false;
            for (int l = 1; l <= 255 && !data; ++l)
                data = layer_has_data(l);
            ui.Enable(data);
        });
    router.add(
        T::Document, k_cmd_stencil_display_check_results,
        [] {
            // The markers are tested again here and not only in the enabling handler, so a call
            // made without any opens no navigator.
            run_guarded([] {
                if (stencil_check_markers_present())
                    open_stencil_navigator("Stencil Check Problems");
            });
        },
        markers_present);
    router.add(
        T::Document, k_cmd_stencil_store_check_markers,
        [] {
            run_guarded([] {
                const CWaitCursor wait;
                // A run that stored nothing sends no notification, but the flush below follows in
                // either case.
                if (store_check_markers_in_empty_layers() > 0)
                    notify_data_changed(true, true);
            });
            flush_data_changes();
        },
        markers_present);
}
