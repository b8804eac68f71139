#pragma once
// The shell's commands that run the shared dialogs: Setup > Preferences > Max Undo Memory (the
// undo memory dialog), Setup > Units (units and resolution), View > Zoom > Set Level (the zoom
// typed in the number prompt), the undo stack's prompt when
// one operation alone exceeds the limit (filled while the main frame lives), and the start of
// the Insert > Chamfer of Radius tool, which asks its radius in the "Radius" prompt.
// User-interface thread only.

class CommandRouter;
class QtMessageSink;
class QWidget;

constexpr unsigned k_cmd_max_undo_memory = 33094;
constexpr unsigned k_cmd_units = 33581;
constexpr unsigned k_cmd_set_level = 32812;

void register_dialog_commands(CommandRouter& router, QWidget* frame);
// Coordinate entry (the Position bar's label buttons, X with focus_first; Go > Coordinates and
// Go > Polar): the move dialog, its polar form when asked, starting from the values of the
// current position method; on OK the status line is cleared and the view centres on the point
// they lead to. While the Shave Pad Tool (33765) is active it asks "Enter shave width" instead
// (starting from the width the tool would cut at the crosshair) and hands the answer to the tool.
constexpr unsigned k_cmd_shave_pad_tool = 33765;
void run_coordinate_entry(bool focus_first, bool polar, QWidget* parent);
// Takes the undo stack's prompt away again (the frame is going).
void unregister_dialog_commands();
// Lets the message sink's choose() ask with the program's list picker.
void install_list_chooser(QtMessageSink& sink);
