/*
 * Turns view clicks into inserted locations, dimensions and arrows. Each handler snaps the cursor
 * to the grid, stores early clicks under the tool's step counter, and on the last click inserts
 * the element under a guard and asks for a redraw.
 */
#include "app/annotation_commands.h"

#include "app/modal_dialogs.h"
#include "editing/annotations.h"
#include "editing/ui/CInsLocDlg.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"

namespace {

// Shared by the dimension and arrow tools and indexed by the step, which their handlers keep below
// 2 when storing.
lPOINT g_annotation_clicks[2];

lPOINT snapped_crosshair() {
    return g_screen_grid.snap_cursor();
}

// Marks a click point; the clicks before the last one of a tool are kept until it comes.
void remember_click(TOOL_STATE& active, lPOINT p) {
    g_annotation_clicks[active.step] = p;
    g_view_overlays.set_mark(p.x, p.y, false);
    ++active.step;
}

void location_click(TOOL_STATE&) {
    const lPOINT p = snapped_crosshair();
    run_guarded([&] {
        BUSY_GUARD busy(1);
        insert_location(p.x, p.y);
    });
    request_view_redraw();
}

void dimension_click(TOOL_STATE& active) {
    const lPOINT p = snapped_crosshair();
    // Steps 0 and 1 store the measured points in slots 0 and 1; the click at step 2 is the text
    // point and goes straight to the insertion.
    if (active.step < 2) {
        remember_click(active, p);
        return;
    }
    // Reset before the insertion, so the next click starts a new dimension even if this one fails.
    active.step = 0;
    g_view_overlays.hide_mark();
    const int modifiers = modifier_keys();
    run_guarded([&] {
        BUSY_GUARD busy(1);
        insert_dimension(modifiers, g_annotation_clicks[0], g_annotation_clicks[1], p,
                         (g_dimension_style & 8) != 0);
    });
    request_view_redraw();
}

void arrow_click(TOOL_STATE& active) {
    const lPOINT p = snapped_crosshair();
    if (active.step < 1) {
        remember_click(active, p);
        return;
    }
    active.step = 0;
    g_view_overlays.hide_mark();
    run_guarded([&] {
        BUSY_GUARD busy(1);
        insert_arrow(g_annotation_clicks[0], p);
    });
    request_view_redraw();
}

} // namespace

void install_annotation_tools() {
    update_dimension_style();
    register_tool_click(k_cmd_insert_location, location_click);
    register_tool_click(k_cmd_insert_dimension, dimension_click);
    register_tool_click(k_cmd_insert_arrow, arrow_click);
}

void register_annotation_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    install_annotation_tools();
    router.add(CommandRouter::Document, k_cmd_dimensioning_setup, [parent] {
        // The parent is asked for when the command runs, not at registration; an empty function
        // gives a dialog without a parent.
        CInsLocDlg dialog(parent ? parent() : nullptr);
        run_modal(dialog);
    });
}
