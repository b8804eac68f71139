/*
 * Connects the text and custom font commands and the text insertion tool to the editing functions.
 * Showing the font, ungrouping, changing text and changing the date go through as_one_edit inside
 * run_guarded, so an exception first closes the edit and then reaches the guard. The search
 * pattern and the date format live in globals that seed the next prompt. The insertion tool works
 * in two calls: its start handler stores the text as the new defaults, and its click handler
 * passes on only a position.
 */
#include "app/text_font_commands.h"

#include "app/CWaitCursor.h"
#include "app/dialogs/CTextEntry.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/modal_dialogs.h"
#include "database/element_counts.h"
#include "editing/annotations.h"
#include "editing/custom_font.h"
#include "editing/text_commands.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

CString g_select_text_pattern;
// An accepted entry replaces this before the dates are updated, so it is kept even when the update
// fails.
CString g_date_format = "YYYY-MM-DD";

namespace {

// Runs a change of the job as one undo step, under the busy guard and the wait cursor.
template <typename FN> void as_one_edit(FN fn) {
    BUSY_GUARD busy(1);
    CWaitCursor wait;
    begin_or_end_edit(true);
    try {
        fn();
    } catch (...) {
        // The edit is closed on this path too; otherwise an exception from fn would leave it open
        // and later changes would fall into it.
        begin_or_end_edit(false);
        throw;
    }
    begin_or_end_edit(false);
}

void show_font_command() {
    run_guarded([] {
        CString path;
        as_one_edit([&] { path = show_custom_font(k_custom_font_style); });
        // Reached only after the edit has closed without an exception, so a failed change neither
        // marks the data nor moves the view.
        mark_data_changed();
        zoom_extents(false, false, true);
        invalidate_view();
        show_status("Font downloaded from: %s", path.GetString());
    });
}

void change_font_command() {
    run_guarded([] {
        const CString path = update_custom_font(k_custom_font_style);
        show_info("Font updated: %s", path.GetString());
    });
}

void ungroup_text_command() {
    run_guarded([] {
        int blocks = 0, strokes = 0;
        as_one_edit([&] { blocks = ungroup_selected_text(strokes); });
        // A negative block count suppresses the status text, while zero is still reported.
        if (blocks >= 0)
            show_status_text(ungroup_text_status(blocks, strokes).GetString());
        invalidate_view();
    });
}

void select_text_command() {
    // The prompt works on a copy, so Cancel leaves the remembered pattern as it was.
    CString pattern = g_select_text_pattern;
    if (!PromptText("Regex to Match", pattern))
        return;
    // An accepted empty pattern is stored as well: it clears the remembered one, and no search
    // follows.
    g_select_text_pattern = pattern;
    if (pattern.IsEmpty())
        return;
    run_guarded([&] {
        const int n = text_matches_pattern(pattern.GetString());
        if (n == 0)
            show_status_text("Not found");
        else
            show_status_text(count_found_text(n, "text block", "added to selection").GetString());
        invalidate_view();
    });
    set_view_focus();
}

void change_text_command() {
    // The selected text is collected before the dialog opens, so with nothing found the command
    // ends without asking.
    TEXT_CHANGE change = collect_text_change();
    if (change.found == 0)
        return;
    CTextEntry dialog(change);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    run_guarded([&] { as_one_edit([&] { apply_text_change(change, dialog.grouped()); }); });
    invalidate_view();
}

void change_date_command() {
    CString format = g_date_format;
    if (!PromptText("Date Format", format))
        return;
    g_date_format = format;
    run_guarded([&] { as_one_edit([&] { update_text_date(format); }); });
    invalidate_view();
}

// Insert > Text: the text and its layout are asked when the tool starts; they become the
// defaults of new text.
void text_tool_start(TOOL_STATE&) {
    TEXT_CHANGE values = new_text_description();
    CTextEntry dialog(values, true, new_text_grouped());
    if (run_modal(dialog) != QDialog::Accepted) {
        // Without this the tool would stay active after Cancel, and a click would still insert
        // text.
        select_tool(0, 0);
        return;
    }
    store_new_text_defaults(values, dialog.grouped());
}

void text_tool_click(TOOL_STATE&) {
    const lPOINT at = view_cursor();
    run_guarded([&] {
        BUSY_GUARD busy(1);
        insert_text_at_point(at.x, at.y);
    });
    select_tool(0, 0);
    request_view_redraw();
}

void enable_with_selected_text(CCmdUI& ui) {
    ui.Enable(any_text_blocks(1, true));
}

} // namespace

void install_text_tool() {
    register_tool_start(k_cmd_insert_text, text_tool_start);
    register_tool_click(k_cmd_insert_text, text_tool_click);
}

void register_text_font_commands(CommandRouter& router) {
    install_text_tool();
    router.add(CommandRouter::Document, 33321, change_text_command, enable_with_selected_text);
    router.add(CommandRouter::Document, 34067, change_date_command, enable_with_selected_text);
    router.add(CommandRouter::Document, 34063, show_font_command);
    router.add(CommandRouter::Document, 34064, change_font_command);
    router.add(CommandRouter::Document, 33320, ungroup_text_command, enable_with_selected_text);
    // This command builds a selection instead of working on one, so its enable test differs from
    // enable_with_selected_text.
    router.add(CommandRouter::Document, 34081, select_text_command,
               [](CCmdUI& ui) { ui.Enable(any_text_blocks(0, false)); });
}
