#include "app/edit_commands.h"

#include "app/CWaitCursor.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/picker_dialogs.h"
#include "app/document_services.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/VIEW_WINDOW.h"
#include "database/db_services.h"
#include "database/element_clipboard.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/selection_reference.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "view/selection_state.h"
#include "view/tool_state.h"

#include <cstdint>

namespace {

// The crosshair: the reference of Copy and the target of Paste.
lPOINT cursor_position() {
    return g_view_window.previous_centre;
}

bool confirm_delete_on() {
    return (g_app_settings.get(settings_field::confirmation_options) &
            settings_field::confirm_delete_mask) != 0;
}

// The question of Delete and Cut while their option is on; false (after "Aborted") for No.
bool confirm_delete() {
    if (!confirm_delete_on())
        return true;
    const uint32_t answer =
        ask_dont_ask_again("Selected elements in visible layers will be deleted.\nAre you sure?");
    if (answer & 2) {
        const uint8_t options = g_app_settings.get(settings_field::confirmation_options);
        g_app_settings.set(settings_field::confirmation_options,
                           uint8_t(options & ~settings_field::confirm_delete_mask));
    }
    if (!(answer & 1)) {
        show_status("Aborted");
        return false;
    }
    return true;
}

void delete_command() {
    if (ELEMENT_TABLES[1].empty())
        return;
    if (confirm_delete())
        delete_selected();
}

bool copy_command() {
    const lPOINT cursor = cursor_position();
    set_selection_reference(&g_selection_reference, cursor);
    if (!copy_elements_to_clipboard(cursor.x, cursor.y)) {
        clear_selection_reference(&g_selection_reference);
        return false;
    }
    return true;
}

void cut_command() {
    if (copy_command() && !ELEMENT_TABLES[1].empty() && confirm_delete())
        delete_selected();
}

void paste_command() {
    CWaitCursor wait;
    const lPOINT cursor = cursor_position();
    paste_elements_from_clipboard(cursor.x, cursor.y);
}

void extend_command() {
    if (!confirm_selection_without_sr())
        return;
    DIM_VALUE amount = g_app_settings.get(settings_field::extend_by);
    if (!amount.prompt("Extend By", false))
        return;
    g_app_settings.set(settings_field::extend_by, static_cast<VALUE_WITH_UNITS>(amount));
    extend_selected_traces(amount.to_db());
}

void enable_with_selection(CCmdUI& ui) {
    ui.Enable(selection_in_use_and_shown());
}

void enable_with_data(CCmdUI& ui) {
    ui.Enable(job_has_data());
}

} // namespace

bool job_has_data() {
    return ELEMENT_TABLES[0].highest_layer > 0 || ELEMENT_TABLES[1].highest_layer > 0;
}

bool selection_in_use_and_shown() {
    return ELEMENT_TABLES[1].highest_layer > 0 && (ELEMENT_DISPLAY_MASK & DISPLAY_SELECTED) != 0;
}

void select_all_or_clear(bool select) {
    BUSY_GUARD busy(1);
    const int n = select_all(select);
    show_status_text(g_db_services.selection_change_text(select ? 1 : -1, n));
    // Set Precedence numbers selected paths: with the selection cleared it has none left.
    if (!select)
        end_precedence_tool();
    invalidate_view();
}

void invert_selection() {
    const unsigned both = DISPLAY_SELECTED | DISPLAY_UNSELECTED;
    int n = 0;
    if ((ELEMENT_DISPLAY_MASK & both) == both) {
        BUSY_GUARD busy(1);
        n = invert_displayed_selection();
    }
    report_operation_count(n, "element", "inverted");
    invalidate_view();
}

int extend_selected_traces(int32_t amount) {
    BUSY_GUARD busy(1);
    CWaitCursor wait;
    begin_or_end_edit(true);
    int n = -1;
    try {
        const int64_t shortest = amount < 0 ? -int64_t(amount) : int64_t(amount);
        const bool ok = run_element_operation(
            [] { return g_current_block->kind == KIND_TRACE ? ACT_KEEP : ACT_SKIP; },
            [amount, shortest] {
                auto* trace = static_cast<TRACE_ITEM*>(g_walk_cursor.item);
                // The trace as it was goes on the undo step whatever becomes of it.
                undo_record_current_item(1);
                END_PTS segment = trace->seg;
                if (int64_t(vector_length(segment.p2 - segment.p1)) < shortest ||
                    !segment.extend(amount))
                    return ACT_DISCARD;
                trace->seg = segment;
                return ACT_MOVE;
            });
        n = finish_operation(ok, "trace", "extended", false);
    } catch (...) {
        begin_or_end_edit(false);
        throw;
    }
    begin_or_end_edit(false);
    return n;
}

std::optional<DBP> single_selected_macro_flash() {
    const DBP single = single_selected_element();
    if (single.empty() || single.kind() != KIND_PAD)
        return std::nullopt;
    const APERTURE* a = single.aperture();
    if (!a || a->shape != k_shape_custom)
        return std::nullopt;
    return single;
}

bool set_macro_center_to_cursor() {
    const std::optional<DBP> pad = single_selected_macro_flash();
    if (!pad)
        return false;
    const lPOINT centre = pad->center();
    const lPOINT cursor = cursor_position();
    if (centre == cursor) {
        show_status("Cursor is at pad center");
        return false;
    }
    const int64_t dx = int64_t(centre.x) - cursor.x;
    const int64_t dy = int64_t(centre.y) - cursor.y;
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX)
        throw_error("The cursor is too far from the pad to move its shape's center there");
    DIX_DESC& dcode = g_dcode_table.entries[pad->region->slot];
    BUSY_GUARD busy(1);
    begin_or_end_edit(true);
    bool moved = false;
    try {
        // The D code as it was, aperture and all, so that Undo gives the shape back.
        undo_record_dcode(dcode.number);
        moved = dcode.aperture.translate_macro(int32_t(dx), int32_t(dy));
    } catch (...) {
        begin_or_end_edit(false);
        throw;
    }
    begin_or_end_edit(false);
    if (!moved)
        throw_error("The custom shape of D%d could not be moved", dcode.number);
    g_view_dirty = 1;
    mark_data_changed();
    show_status("D Code %d center moved by %s", dcode.number,
                point_paren_text(lPOINT(int32_t(dx), int32_t(dy))).GetString());
    return true;
}

bool copy_to_clipboard_with_status(const CString& text) {
    if (!copy_text_to_clipboard(text)) {
        show_status("Error");
        return false;
    }
    show_status("Copied \"%s\" to clipboard", text.GetString());
    return true;
}

void register_edit_commands(CommandRouter& router) {
    router.add(
        CommandRouter::Document, 32829, [] { run_guarded(delete_command); }, enable_with_selection);
    router.add(
        CommandRouter::Document, 57634, [] { run_guarded([] { copy_command(); }); },
        enable_with_selection);
    router.add(
        CommandRouter::Document, 57635, [] { run_guarded(cut_command); }, enable_with_selection);
    router.add(
        CommandRouter::Document, 34115, [] { run_guarded(extend_command); }, enable_with_selection);
    router.add(
        CommandRouter::Document, 34026, [] { run_guarded([] { set_macro_center_to_cursor(); }); },
        [](CCmdUI& ui) { ui.Enable(single_selected_macro_flash().has_value()); });
    router.add(
        CommandRouter::Document, 57637, [] { run_guarded(paste_command); },
        [](CCmdUI& ui) { ui.Enable(clipboard_has_elements()); });
}

void register_select_all_commands(CommandRouter& router) {
    const auto add = [&router](unsigned id, void (*run)()) {
        router.add(
            CommandRouter::Frame, id,
            [run] {
                run_guarded(run);
                set_view_focus();
            },
            enable_with_data);
    };
    add(57642, [] { select_all_or_clear(true); });
    add(1232, [] { select_all_or_clear(false); });
    add(1106, invert_selection);
}
