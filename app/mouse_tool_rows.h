#pragma once
// The main window's rows of the view's mouse tools: which rows the frame's rule governs, how an
// item shows its tool (a radio mark while the tool is the active one; the selection-edit tools a
// check mark) and when it is enabled, and the clicks of the tools whose operations live beside
// the view: Chain (33025, no branching; 33026, branching), Connected (touching) (33744), Align
// (33305, its dialog when the tool starts), the Relative Origin tool (1740), the Properties tool
// (33210: a click describes the closest active element, as Shift+A) and the Select Net tool (33569:
// a click selects the net of the element under the cursor; Shift adds, Ctrl removes). The rule
// reads the element tables, the blankout list, the delta display and the job's components only. No
// window system in the rule; user-interface thread only.

#include "app/CommandRouter.h"

#include <cstdint>

inline constexpr unsigned k_cmd_chain = 33025;
inline constexpr unsigned k_cmd_chain_branching = 33026;
inline constexpr unsigned k_cmd_connected_touching = 33744;
inline constexpr unsigned k_cmd_align_elements = 33305;
inline constexpr unsigned k_cmd_relative_origin_tool = 1740;
inline constexpr unsigned k_cmd_properties_tool = 33210;
inline constexpr unsigned k_cmd_select_net_tool = 33569;
inline constexpr unsigned k_cmd_closest_properties = 32939;

// How the frame's rule treats a tool row.
enum class MOUSE_TOOL_RULE {
    always,          // enabled
    with_elements,   // enabled while the tables hold elements
    no_delta,        // enabled unless the delta display is on (1740)
    with_blankout,   // enabled while blankout areas exist (33156)
    with_components, // enabled while the job has components (33937)
    with_selection,  // enabled while the selection is shown (33305)
    selection_edit,  // the document's selection-edit rule: selection shown; a check mark
};
MOUSE_TOOL_RULE mouse_tool_rule(unsigned id);

// The update of a tool row: the rule's enabling and the mark of the active tool.
void update_mouse_tool_row(unsigned id, CCmdUI& ui);

// Registers the clicks and starts of the tools above with the view (idempotent).
void install_mouse_tool_clicks();
