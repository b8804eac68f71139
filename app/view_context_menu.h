#pragma once
// What the view's right-click menu holds in a situation: the tool in use, the recently used
// commands, what is selected, the crosshair modes and a fixed set of view commands, with copies
// of submenus of the main menu. The rows are plain data; the view builds its popup from them,
// taking each item's enabled and checked state from the command router when it opens.
// No window system here.

#include <cstdint>
#include <string>
#include <vector>

struct VIEW_MENU_SITUATION {
    uint32_t active_tool = 0;
    std::vector<uint32_t> recent; // newest first
    // Selected items of the active layers (up to two counted) and what a single one is.
    int selected_items = 0;
    bool single_is_step_repeat = false;
    bool single_is_text_block = false;
    // The stencil entries: the selected items as get_two_selected_items counts them (-1 for
    // more than two), whether two form a stencil pair, whether a current stencil model exists.
    int stencil_items = 0;
    bool stencil_pair = false;
    bool stencil_model = false;
    bool polar_coordinates = false;
    bool edge_distances_shown = false;
    int current_dcode = 10;
    bool any_layer_has_data = false;
};

struct VIEW_MENU_ROW {
    enum Kind { Item, Separator, Submenu };
    Kind kind = Item;
    unsigned id = 0;
    // Items: the text (with "&" and the key after a tab). Submenus: the title shown.
    std::string text;
    // Submenus: the popup path in the main menu whose items the submenu copies (texts compared
    // without "&").
    std::vector<std::string> path;
};

// The rows in menu order. Items copied from the main menu take its text; a recent command the
// main menu has no text for is left out.
std::vector<VIEW_MENU_ROW> view_context_menu_rows(const VIEW_MENU_SITUATION& s);
// The main menu's text of an item, or empty.
std::string main_menu_text(unsigned id);
// The main menu's rows inside the popup at path (its direct items, separators and nested
// popups); empty when the path is not found.
std::vector<VIEW_MENU_ROW> main_menu_submenu(const std::vector<std::string>& path);
