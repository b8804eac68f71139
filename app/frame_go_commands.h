#pragma once
// The main frame's rows that move the view's cursor or change what the job is measured in:
// the job frame's corner grabs and Go > Frame Corner, favourite positions (cursor and zoom as
// text), the zoom box and the units combo of the Position bar, the plotter resolution, the
// start-up directory modes and the links of the Help menu. The operations are here without a
// window system; the frame binds them to its menus, bars and lists. User-interface thread only.

#include "app/CommandRouter.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <span>
#include <vector>

// Go > Frame Corner: the frame's lower-left and upper-right corners, or with 4 Corners Mode its
// four outline corners counter-clockwise from the lower left.
std::vector<lPOINT> frame_corners(const lRECT& frame, bool four_corners);
// The corner nearest to the cursor (the first of equals); when the cursor lies exactly on a
// corner, the one before it in the list (the first wraps to the last).
lPOINT next_frame_corner(const lPOINT& cursor, std::span<const lPOINT> corners);

// The grab state of Grab LL Corner (255) and Grab UR Corner (1): grabs that corner, or releases
// it when it was grabbed already.
void toggle_frame_grab(uint8_t corner);

// A favourite position's text: the point in the current user unit, ", ", the zoom ("%.10g").
CString favourite_position_text(const lPOINT& p, double zoom);
// Goes to a favourite position (the text after the entry's last backslash): the view centres on
// the point and takes the zoom. False after "Parameters are incorrect in current units" for a
// text that does not read as a point and a zoom the view accepts.
bool go_to_favourite_position(const CString& entry);

// The zoom box: the zoom as "%.4f" with trailing zeros cut.
CString zoom_box_text(double zoom);
// Applies a typed zoom around the cursor; false, with an error naming the box, for a text that is
// not a zoom from 0.001 to the view's ceiling (the view is left as it was).
bool apply_zoom_text(const CString& text);

// The units combo: undo is cleared and the job converted to the unit ("Units changed"); the
// coordinate transform in force is kept. False when the unit is not one or the conversion was
// refused. Choosing the current unit changes nothing.
bool change_units(int unit);

// Setup > Plotter Resolution: the job-level byte holds '1' + the item (0 while never chosen,
// shown as Don't Care); a change marks the document modified.
int plotter_resolution_index();
void set_plotter_resolution_index(int index);

// Setup > Startup Directory: 0 System Default, 1 Last Used (the folder current at the last exit
// becomes the current directory at start-up), 2 Choose.
int startup_directory_mode();
void set_startup_directory_mode(int mode);
// Applies the mode at start-up from "<profile key>\Settings"/"LastUsedDirectory"; false when a
// Last Used folder is stored but cannot be entered (the directory stays as it was).
bool apply_startup_directory(const char* profile_key);
// At exit in mode 1: stores the current directory as "LastUsedDirectory".
void save_last_used_directory(const char* profile_key);
// Setup > Startup Directory > Choose: the folder picker's title, "Current startup directory: "
// and the folder chosen before.
CString startup_directory_title();
// The chosen folder becomes the start-up directory (kept in the profile at once), the mode
// becomes 2 and the folder the current directory; false, with an error naming the folder, when
// it cannot be entered (the mode and the folder then stay as they were).
bool choose_startup_directory(const CString& folder);

// The web addresses of Help > Visit Product Website and the forum.
extern const char* const k_product_website_url;
extern const char* const k_product_forum_url;
// Get a PCB Quote: the maker's online quote page.
extern const char* const k_quote_page_url;
// Help > Documentation: the "Documentation" folder shipped with the program (the manual), found
// beside it or in its data folder (find_program_folder); when neither holds it, the path beside
// the program, for the message that names what is missing.
CString documentation_folder();

// Registers the plotter resolution group, the frame-corner rows, the start-up directory modes
// System Default and Last Used, and Setup > Remember Directories with the router's frame table.
void register_frame_go_commands(CommandRouter& router);
