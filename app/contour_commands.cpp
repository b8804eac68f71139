/*
 * Turns closed contours of traces in the selection into polygons or pads, and registers the menu
 * rows for this and for merging collinear traces. The dialog row goes through run_f_to_polygons,
 * which tests the selection, hands the shared g_contour_converter to the dialog and then calls
 * f_to_polygons_command. Both conversions do their work inside run_selection_edit under a progress
 * scope, and send the data-changed notice only when traces were replaced. The converter is global,
 * so a setting changed for one run has to be put back afterwards.
 */
#include "app/contour_commands.h"

#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "app/polygon_merge_commands.h"
#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "editing/ui/CFToPolygonsDlg.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "polyops/CONTOUR_CONVERTER.h"
#include "polyops/collinear_traces.h"

#include <QDialog>

namespace {

// Whether the selection holds traces or arcs drawn with an F aperture.
bool selection_has_f_traces() {
    const ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= table.highest_layer && l < 256; ++l)
        for (const SUBLAYER* s = table.layers[l].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                if ((r->kind == KIND_TRACE || r->kind == KIND_ARC) && r->first_item()) {
                    // The first item's aperture stands for the whole region, which is why a region
                    // without items is passed over above.
                    const DBP e{const_cast<REGION*>(r), r->first_item()};
                    const APERTURE* a = e.aperture();
                    if (a && a->shape == k_shape_fill)
                        return true;
                }
    return false;
}

// The polygons waiting in the pending tables.
int pending_polygons() {
    int n = 0;
    // Tables 2 and 3 are the pending ones. A region may hold several polygons, so items are added
    // up, not regions.
    for (int t = 2; t < 4; ++t) {
        const ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        for (int l = 1; l <= table.highest_layer && l < 256; ++l)
            for (const SUBLAYER* s = table.layers[l].head; s; s = s->next)
                for (const REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_POLYGON)
                        n += r->item_count();
    }
    return n;
}

void run_f_to_polygons(QWidget* parent) {
    // Tested before the dialog opens, so that a selection without F traces gets only the status
    // text. The call at the end uses the default autoset = true, which skips the same test there.
    if (!selection_has_f_traces()) {
        show_status("There are no F-type traces in the selection");
        return;
    }
    CFToPolygonsDlg dialog(&g_contour_converter, parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    f_to_polygons_command();
}

} // namespace

int f_to_polygons_command(bool autoset, int* polygons_made) {
    if (polygons_made)
        *polygons_made = 0;
    if (!autoset && !selection_has_f_traces()) {
        show_status("There are no F-type traces in the selection");
        return 0;
    }
    CONTOUR_CONVERTER& c = g_contour_converter;
    const VALUE_WITH_UNITS kept = c.gap_tolerance;
    if (autoset && g_app_settings.get(settings_field::f_to_polygons_autoset) != 0)
        c.gap_tolerance = VALUE_WITH_UNITS(0.0, -1); // bridge every gap, however wide
    c.zero_width = 0;
    c.report_open = 1;
    int traces = 0, polygons = 0;
    PROGRESS_SCOPE progress("F To Polygons", false, true);
    // Puts the kept tolerance back on every way out, the early return and an exception included.
    // Otherwise the value that bridges every gap would stay in the global converter for later
    // runs.
    struct RESTORE {
        CONTOUR_CONVERTER& c;
        VALUE_WITH_UNITS kept;
        ~RESTORE() { c.gap_tolerance = kept; }
    } restore{c, kept};
    run_selection_edit(
        [&] {
            c.reset_results();
            traces = c.contours_to_polygons();
            // Counted inside the edit, straight after the conversion, while the new polygons are
            // in the pending tables.
            polygons = pending_polygons();
        },
        true);
    // polygons_made keeps the 0 written at the start, and no change notice goes out.
    if (traces == 0) {
        show_status("No closed loops found");
        return 0;
    }
    if (polygons_made)
        *polygons_made = polygons;
    CString text;
    text.Format("%d traces converted into %s", traces,
                count_noun_text(polygons, "polygon", false).GetString());
    text += open_contour_text(c);
    show_status_text(text);
    notify_data_changed(false, true);
    return traces;
}

int flash_contours_command() {
    int traces = 0, pads = 0;
    PROGRESS_SCOPE progress("Converting to pads", false, true);
    run_selection_edit([&] { traces = flash_contours(&pads); }, true);
    if (traces > 0)
        notify_data_changed(false, true);
    // Shown even when nothing was converted; only the change notice depends on the trace count.
    show_status("%s converted to %s", count_noun_text(traces, "trace", true).GetString(),
                count_noun_text(pads, "pad", false).GetString());
    return traces;
}

void register_contour_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    const auto enable = [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); };
    // parent is called when the row runs, not at registration, so the dialog gets the window of
    // that moment. An empty function gives a null parent.
    router.add(
        CommandRouter::Document, k_cmd_f_to_polygons,
        [parent] { run_guarded([parent] { run_f_to_polygons(parent ? parent() : nullptr); }); },
        enable);
    router.add(
        CommandRouter::Document, k_cmd_merge_collinear_traces,
        [] { run_guarded([] { merge_collinear_traces_command(); }); }, enable);
    router.add(
        CommandRouter::Document, k_cmd_flash_contours,
        [] { run_guarded([] { flash_contours_command(); }); }, enable);
}
