#pragma once
// The Edit menu's commands on the selection: Cut, Copy and Paste through the clipboard of
// elements (database/element_clipboard.h), Edit Selection > Delete (Delete key) and Edit
// Selection > Special > Extend Traces at Endpoints; and the main
// frame's selection helpers Select All, Clear Selection and Invert Selection. Delete and Cut ask
// first while the confirmation option is on ("Don't ask again" turns it off). The cursor of
// Copy and Paste is the view's crosshair. User-interface thread only.

#include "app/CommandRouter.h"
#include "database/DBP.h"
#include "foundation/APP_SETTINGS.h"
#include "platform/CString.h"

#include <optional>

namespace settings_field {
// Bit 0 confirms Delete Selected (and Cut), bit 1 drag and drop of layers.
inline constexpr Setting<uint8_t> confirmation_options{3128};
inline constexpr uint8_t confirm_delete_mask = 1;
inline constexpr uint8_t confirm_layer_drop_mask = 2;
// The last Extend By of Extend Traces at Endpoints (kept for that command).
inline constexpr Setting<VALUE_WITH_UNITS> extend_by{3136};
} // namespace settings_field

// The document's commands (Cut, Copy, Paste, Delete, Extend Traces at Endpoints) and their
// enabling rules.
void register_edit_commands(CommandRouter& router);
// The frame's Select All (57642), Clear Selection (1232) and Invert Selection (1106); each gives
// the keyboard focus back to the view.
void register_select_all_commands(CommandRouter& router);

// Everything selected (true) or nothing; the selection text for the count moved.
void select_all_or_clear(bool select);
// Swaps the displayed elements' selection; "%d elements inverted". With only selected or only
// unselected elements on show, nothing changes and 0 is reported.
void invert_selection();
// The text to the clipboard: "Copied \"%s\" to clipboard", or "Error".
bool copy_to_clipboard_with_status(const CString& text);
// Lengthens every selected straight trace by `amount` database units in all, half at each end (a
// negative amount shortens); a trace shorter than |amount| goes. Arcs stay. One undo step;
// "%d traces extended"; returns the count committed, -1 when the operation failed.
int extend_selected_traces(int32_t amount);

// The one selected element when it is a pad whose aperture is a custom (macro) shape; none
// otherwise (also when step-and-repeat copies make it more than one).
std::optional<DBP> single_selected_macro_flash();
// Edit > Set M Shape Center To Cursor: the custom shape of the one selected macro pad moves by
// the pad's centre minus the crosshair, so the point of the shape under the crosshair becomes
// its centre (every pad of that D code changes). One undo step holding the D code; "D Code %d
// center moved by (dx, dy)", or "Cursor is at pad center" with nothing changed. False when
// nothing moved.
bool set_macro_center_to_cursor();

// The enabling rules shared by the document's commands.
// The unselected or the selected table has a layer in use.
bool job_has_data();
// The selected table has a layer in use and selected elements are displayed.
bool selection_in_use_and_shown();
