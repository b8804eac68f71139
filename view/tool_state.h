#pragma once
// The view's mouse tools: one active tool at a time, named by the command id of the menu item
// that starts it, and at most one pending tool that a helper tool (zoom, selection, new frame,
// distance, select by line, select by D code) suspended and that comes back, at its step, when
// the helper ends. This module keeps both records, the tool families, the start/suspend/resume
// rules, the Esc behaviour and the cursor shape and status prompt of every tool at every step.
// What a click does is tool_clicks.h; how events reach the tools is the view's ui code.
// Process-wide state, user-interface thread only. A row's clicks are its owner's
// (register_tool_click, tool_clicks.h).

#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <map>

struct TOOL_STATE {
    uint32_t command = 0; // 0: no tool
    uint32_t step = 0;    // the next click the tool expects (or a tool's own state number)
    uint32_t steps = 1;   // cycling construction tools wrap step at this count

    void set_tool_steps(uint32_t n) { steps = n == 0 ? 1 : n; }
    bool tool_at_first_step() const { return step == 0; }
    // step := (step + 1) mod steps; returns how many times it wrapped.
    uint32_t advance_tool_step();
    void clear() { *this = TOOL_STATE(); }
    bool operator==(const TOOL_STATE&) const = default;
};

extern TOOL_STATE g_active_tool;
extern TOOL_STATE g_pending_tool;
// The last tool of the Edit Traces family that was started (F8 starts it again).
extern uint32_t g_last_trace_tool;
// Modifier keys of the last input event: bit 0 Shift, bit 1 Ctrl, bit 2 Alt.
extern int g_modifier_state;
inline int modifier_keys() {
    return g_modifier_state;
}

// Command ids of the tools this module names.
namespace tool_id {
constexpr uint32_t zoom = 1336, selection = 32814, new_frame = 32815, break_traces = 32837,
                   distance = 33030, blankout_insert = 33155, blankout_delete = 33156,
                   clip_replace = 33191, wait_for_click = 33243, quote_pick = 33299,
                   select_by_line = 34000, ocr = 34073, break_using_line = 34094,
                   select_by_dcode = 34120, draw_to_flash = 33065, edge_to_edge = 33257,
                   edge_dimension = 34118, set_precedence = 33485, calibrate = 33189;
}

bool is_helper_tool(uint32_t command);
bool is_tracker_tool(uint32_t command);
bool is_insert_tool(uint32_t command);
bool is_frame_drag_tool(uint32_t command);
bool is_press_drag_tool(uint32_t command);
bool is_trace_edit_tool(uint32_t command);

// One row of the tool table: cursor resource ids (0 the system arrow) plain and with Shift or
// Ctrl held, and the prompt of each step (the last one holds for later steps; null: the
// command's own prompt).
struct TOOL_ROW {
    uint32_t command;
    const char* name;
    uint16_t cursor;
    uint16_t shift_cursor;
    uint16_t ctrl_cursor;
    const char* prompts[4];
    // Whether the tool's clicks are built in this program.
    bool built;
};
// The row of a tool; null for a command that is no tool.
const TOOL_ROW* tool_row(uint32_t command);
// Every tool command of the table (for registering toggle_tool).
void for_each_tool(const std::function<void(const TOOL_ROW&)>& visit);

// The cursor and prompt a tool shows at a step with the given modifiers; prompt null means the
// command's own prompt (string resource of the id).
struct TOOL_LOOK {
    int cursor = 0;
    const char* prompt = nullptr;
};
TOOL_LOOK tool_look(const TOOL_STATE& tool, int modifiers);

// The prompt last shown by refresh_tool_cursor (tests and the status bar read it).
extern CString g_tool_prompt;

// Starts `command` (0: ends the active tool and resumes the pending one); always ends with the
// cursor and prompt refreshed.
void select_tool(int command, int argument);
// Handlers that owners above the view register per tool command (the starts below, the clicks
// of tool_clicks.h); a null handler removes a registration, a missing one is found as null.
template <class HANDLER> class TOOL_HANDLERS {
public:
    void set(uint32_t command, HANDLER handler) {
        if (handler)
            map_[command] = handler;
        else
            map_.erase(command);
    }
    HANDLER find(uint32_t command) const {
        const auto it = map_.find(command);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    std::map<uint32_t, HANDLER> map_;
};

// What starting a tool asks beyond its record (the centre question of Rotate and Mirror):
// registered by the tool's owner, run by select_tool once the tool is the active one. It may
// end the tool (select_tool(0)). A null handler removes the registration.
using TOOL_START_HANDLER = void (*)(TOOL_STATE& active);
void register_tool_start(uint32_t command, TOOL_START_HANDLER handler);
TOOL_START_HANDLER tool_start_handler(uint32_t command);
// What ending a tool does beyond its feedback (the check point tool writes its records), run by
// end_tool_feedback; registered by the tool's owner. A null handler removes the registration.
using TOOL_END_HANDLER = void (*)(uint32_t command);
void register_tool_end(uint32_t command, TOOL_END_HANDLER handler);
// The bookkeeping of select_tool; false when the switch is refused.
bool set_tool_record(int command);
void end_tool_feedback(int command);
// Esc: returns whether a tool is still active afterwards.
bool cancel_current_tool(TOOL_STATE& record, bool keep_status, int next_command);
void cancel_tool_if(int command);
// The handler of every tool command: cancels the tool when it is active, else starts it.
void toggle_tool(int command, int argument);
void end_precedence_tool();
// Bit 1 the cursor, bit 0 the prompt; nothing while the view is being dragged.
void refresh_tool_cursor(int flags);
// Whether the preference Only One Tool Can Be Active is set.
bool only_one_tool_active();
