#pragma once
// The view-state members of the automation interface that run the main frame's commands or
// its bars: CurrentNet (the Current bar's net box), PolarCoordinatesDisplay (the Polar switch,
// run only when the state differs), PlotterResolution (the Setup menu item of the resolution),
// ZoomShowAll (To Show All, returning once the view has drawn), FrameAllData (the frame around
// the data of the operation's layers grown by the margins), FrameVisible (Setup > Frame >
// Visible, run only when the state differs) and DragFrame (the frame follows the cursor with
// its lower-left corner). User-interface thread only.

#include <span>
#include <string>

class CTarnApp;
struct MENU_ITEM;

void install_view_automation_members(CTarnApp& app);

// A menu item's text as a client names it: the part before the key, "&" removed, trailing dots
// cut ("&1000 dpi" gives "1000 dpi").
std::string menu_item_name(const char* text);
// The command under the popup of `popup_text` whose item name starts with `prefix` (any case),
// searched from the popup's last item backwards and into nested popups; 0 when none (or an
// empty prefix).
unsigned find_menu_command(std::span<const MENU_ITEM> rows, const char* popup_text,
                           const std::string& prefix);
