#pragma once
// The main menu as data: one row per popup, item, separator and popup end, in menu order. An
// item's text carries its mnemonic ("&") and, after a tab, its key in the program's own key
// names ("Shift+Equal", "Minus", "PgUp"); its prompt is what the status bar shows while the item
// is highlighted. The main frame builds its menu bar from these rows and routes every item by
// its id through the command router; a later module that brings commands adds rows here, never
// frame code. An item that no handler answers shows disabled. No window system here.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct MENU_ITEM {
    enum Kind { Item, Popup, End, Separator };
    Kind kind;
    unsigned id;
    const char* text;
    // What the status bar shows while the item is highlighted; nullptr for none.
    const char* prompt = nullptr;
};

// Every row of the main menu, in order.
std::span<const MENU_ITEM> main_menu_items();

// The ids of every item inside the popup of that text (nested popups included), in menu order;
// empty when no popup has the text.
std::vector<unsigned> menu_item_ids_under(const char* popup_text);

// The recent-file items of File > Recent Files: 57616 .. 57625.
constexpr unsigned k_recent_file_first = 57616;
constexpr unsigned k_recent_file_count = 10;

// The key part of an item text (after the tab), empty when none.
std::string menu_key_text(const char* text);
// The item text without its key part.
std::string menu_label_text(const char* text);
// The key in the portable notation of the window system's key sequences ("Shift+=", "-",
// "Ctrl+Shift+Backspace"); key names it does not know come back unchanged.
std::string portable_key_text(const std::string& key);
// Whether the key is a plain key without Ctrl or Alt that types a character (a letter, a digit,
// Minus, Equal, Space, with or without Shift): such keys act only while the view has the focus,
// so that the fields of the bars take typing.
bool is_typing_key(const std::string& key);

// The bars of the main window, in creation order. A toolbar's id is also the command id of its
// View > Toolbars toggle. Buttons name command ids (0 ends nothing: the list is exact).
struct BAR_DESC {
    enum Kind { IconBar, DialogBar, Resizable };
    enum Area { Top, Bottom, Left, Right };
    unsigned id;
    const char* title;
    Kind kind;
    Area area;
    std::span<const unsigned> buttons;
    // Membership of the sets of View > Toolbars.
    bool common; // shown by Common and at the first run
};

std::span<const BAR_DESC> main_bars();
// The name of a bar button whose command has no menu item; nullptr when unknown.
const char* bar_button_name(unsigned id);
// The key of a bar button whose command has no menu item (same notation as the item texts);
// nullptr when it has none.
const char* bar_button_key(unsigned id);

// The commands reached by a key of the main window alone (no menu item, no bar button), with
// the key in the notation of the item texts.
struct FRAME_KEY {
    unsigned id;
    const char* name;
    const char* key;
};
std::span<const FRAME_KEY> frame_keys();

// The string resource of a command: its status-bar prompt, a newline and its tip (the item or
// button name without mnemonic or key); the prompt is the name when the command has none. Empty
// for an unknown id.
std::string command_prompt_resource(unsigned id);

// The commands of View > Toolbars.
constexpr unsigned k_cmd_bars_all_off = 33047;
constexpr unsigned k_cmd_bars_all_on = 33048;
constexpr unsigned k_cmd_bars_common = 33442;
constexpr unsigned k_cmd_bars_default = 33750;
