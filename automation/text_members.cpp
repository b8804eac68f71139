/*
 * Connects script calls on text blocks, custom properties and step and repeat to the editing
 * functions. The handlers read their arguments from the AutomationCall, make their changes inside
 * run_guarded and answer a JSON value, while property reads go straight to the getters. A result
 * variable is declared before the guarded block with its refusal value and captured by reference,
 * so that value is the answer if the block assigns nothing. Changes of the selected text pass
 * through as_one_text_edit.
 */
#include "automation/text_members.h"

#include "automation/automation_members.h"
#include "database/element_engine.h"
#include "database/undo_recording.h"
#include "editing/annotations.h"
#include "editing/custom_props.h"
#include "editing/step_repeat.h"
#include "editing/text_commands.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/element_insertion.h"
#include "view/view_window_ops.h"

using json = nlohmann::json;

namespace {

// Runs a change of the selected text blocks as one undo step under the busy guard; what it left
// pending is discarded.
template <typename FN> void as_one_text_edit(FN fn) {
    run_guarded([&] {
        BUSY_GUARD busy(1);
        undo_step(true);
        try {
            fn();
        } catch (...) {
            // The failing path needs the same two closing calls as the normal one: without them
            // the step opened by undo_step(true) would stay open. The exception then travels on to
            // run_guarded.
            clear_pending_tables();
            undo_step(false);
            throw;
        }
        clear_pending_tables();
        undo_step(false);
    });
}

} // namespace

void install_text_automation_members() {
    // A D code outside 4 to 99999 is error 18 and nothing is inserted.
    set_member_handler("InsertText", [](AutomationCall& call) -> json {
        const long dcode = call.arg_long(1);
        if (dcode < 4 || dcode > 99999) {
            report_error(18, int(dcode));
            return false;
        }
        // The number is remembered as soon as it passes the range check, so it stays changed even
        // when the insertion then makes nothing.
        g_last_text_dcode = int32_t(dcode);
        const CString text(call.arg_text(0).c_str());
        // The text goes to the active layers for this call; the client's choice of layers for
        // insert comes back afterwards.
        const bool specified = g_insert_layers.enabled;
        g_insert_layers.enabled = false;
        int n = 0;
        run_guarded([&] {
            n = insert_text_at(view_cursor(), text, int(dcode), true, call.arg_long(2) != 0);
        });
        g_insert_layers.enabled = specified;
        return n > 0;
    });
    set_member_handler("UngroupSelectedText", [](AutomationCall&) -> json {
        as_one_text_edit([] {
            int strokes = 0;
            const int blocks = ungroup_selected_text(strokes);
            // Zero blocks still write a status text; only a negative count leaves the status line
            // as it was.
            if (blocks >= 0)
                show_status_text(ungroup_text_status(blocks, strokes).GetString());
        });
        return nullptr;
    });
    set_member_handler("SelectedText", [](AutomationCall& call) -> json {
        // One handler serves both directions of the property: a put changes the text inside an
        // undo step, a get opens none.
        if (call.is_put()) {
            const CString text(call.arg_text(0).c_str());
            as_one_text_edit([&] { set_selected_text(text); });
            return nullptr;
        }
        return std::string(get_selected_text().GetString());
    });
    set_member_handler("CustomProperties", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const std::string text = call.arg_text(0);
            run_guarded([&] { set_custom_properties(text.c_str()); });
            return nullptr;
        }
        return std::string(get_custom_properties().GetString());
    });
    set_member_handler("CustomProperty", [](AutomationCall& call) -> json {
        const std::string name = call.arg_text(0);
        if (call.is_put()) {
            // Argument 0 is the property's name here, so the new text comes from call.value(). A
            // JSON value that is not a string throws on this line, before the guarded change
            // begins.
            const std::string value = call.value().get<std::string>();
            run_guarded([&] { set_custom_property(name.c_str(), value.c_str()); });
            return nullptr;
        }
        return std::string(get_custom_property(name.c_str()).GetString());
    });
    set_member_handler("StepAndRepeatSelected", [](AutomationCall& call) -> json {
        long id = -1;
        run_guarded([&] {
            id = StepAndRepeatSelected(call.arg_long(0), call.arg_long(1), call.arg_double(2),
                                       call.arg_double(3), call.arg_long(4));
        });
        return id;
    });
    set_member_handler("StepAndRepeatChange", [](AutomationCall& call) -> json {
        bool ok = false;
        run_guarded([&] {
            ok = StepAndRepeatChange(call.arg_long(0), call.arg_long(1), call.arg_double(2),
                                     call.arg_double(3), call.arg_long(4));
        });
        return ok;
    });
    set_member_handler("StepAndRepeatUngroup", [](AutomationCall& call) -> json {
        bool ok = false;
        run_guarded([&] { ok = StepAndRepeatUngroup(call.arg_long(0)); });
        return ok;
    });
    set_member_handler("StepAndRepeatOneUp", [](AutomationCall& call) -> json {
        run_guarded([&] { StepAndRepeatOneUp(call.arg_long(0)); });
        return nullptr;
    });
}
