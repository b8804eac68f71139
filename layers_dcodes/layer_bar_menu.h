#pragma once
// The layer bar's menu without a window: its rows (items, pop-ups, separators, in menu order)
// and, for one layer, what each row shows before the menu opens: enabled, checked and its text
// (the type, name and board layer items name the layer). Also the bar's selection by element
// kind. User-interface thread only.

#include "platform/CString.h"

#include <map>
#include <span>

struct LAYER_BAR_MENU_ROW {
    enum Kind { Item, Popup, End, Separator };
    Kind kind;
    unsigned id; // pop-ups: 0
    const char* text;
};
std::span<const LAYER_BAR_MENU_ROW> layer_bar_menu_rows();

// Pop-ups that the state greys as a whole.
constexpr const char* k_bar_popup_select = "Se&lect";
constexpr const char* k_bar_popup_edit = "&Edit";
constexpr const char* k_bar_popup_paint = "&Paint And Scratch";

struct LAYER_BAR_MENU_ITEM_STATE {
    bool enabled = true;
    bool checked = false;
    CString text; // empty: the row's own text
};
struct LAYER_BAR_MENU_STATE {
    std::map<unsigned, LAYER_BAR_MENU_ITEM_STATE> items; // by id; rows absent here keep their look
    bool layer_popups_enabled = true;                    // Select, Edit, Paint And Scratch
};
// is_move_tool_active: the layer Move tool runs (radio mark of Edit > Move).
LAYER_BAR_MENU_STATE layer_bar_menu_state(int layer, bool is_move_tool_active);

// Element kinds of the bar's Select entries.
enum {
    k_bar_select_all = 0,
    k_bar_select_pads = 1,
    k_bar_select_traces = 2,
    k_bar_select_polygons = 3,
    k_bar_select_routing = 4
};
// Deselects everything, then selects the layer's unselected groups of the kind (traces take
// arcs); returns the number of elements selected.
int select_layer_kind(int layer, int kind);
// Replaces the selection with the layer's elements (0), adds them (1) or removes them (-1);
// returns the number of elements that changed hands.
int select_layer_elements(int mode, int layer);
