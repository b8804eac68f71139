/*
 * Builds the rows of the view's context menu as plain data, without creating a menu.
 * view_context_menu_rows picks rows from the situation it is given: the active tool, recent
 * commands, selection and layer data. Submenu rows carry only a title and a path of names;
 * main_menu_submenu turns such a path into the rows of that main menu popup. Texts for recent and
 * copied commands come from the main menu table, so an id without a text there gets no row.
 */
#include "app/view_context_menu.h"

#include "app/main_menu.h"
#include "app/stencil_pair_commands.h"

#include <algorithm>
#include <span>

namespace {

// Menu texts mark their access key with '&', so "Edit &Traces" becomes "Edit Traces" and can be
// compared with a path name. Null gives an empty string.
std::string without_ampersands(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '&')
            out += *p;
    return out;
}

bool contains(const std::vector<uint32_t>& ids, uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool is_trace_tool(uint32_t c) {
    return (c >= 33450 && c <= 33459) || c == 34066;
}

// The element-inserting tools of the tool table.
bool is_inserting_tool(uint32_t c) {
    static constexpr uint32_t k_more[] = {32836, 32845, 32846, 32876, 32877, 32935, 32936, 33241,
                                          33291, 33537, 33738, 33755, 33937, 33996, 34109, 34118};
    // Both ranges include their ends; 32822 lies between them and is not in the list, so it does
    // not count.
    return (c >= 32818 && c <= 32821) || (c >= 32823 && c <= 32827) ||
           std::find(std::begin(k_more), std::end(k_more), c) != std::end(k_more);
}

VIEW_MENU_ROW item(unsigned id, std::string text) {
    return {VIEW_MENU_ROW::Item, id, std::move(text), {}};
}

VIEW_MENU_ROW separator() {
    return {VIEW_MENU_ROW::Separator, 0, {}, {}};
}

// The path holds names without '&', as main_menu_submenu compares them; the title may keep its
// marks.
VIEW_MENU_ROW submenu(std::string title, std::vector<std::string> path) {
    return {VIEW_MENU_ROW::Submenu, 0, std::move(title), std::move(path)};
}

// An item with the main menu's text, unless it is a recent command (already offered) or the main
// menu has no text for it.
void append_copy(std::vector<VIEW_MENU_ROW>& rows, unsigned id, const VIEW_MENU_SITUATION& s) {
    if (contains(s.recent, id))
        return;
    const std::string text = main_menu_text(id);
    if (!text.empty())
        rows.push_back(item(id, text));
}

} // namespace

std::string main_menu_text(unsigned id) {
    // Takes the first item with this id. An item without text and an unknown id both give an empty
    // string, which callers treat as "no row".
    for (const MENU_ITEM& m : main_menu_items())
        if (m.kind == MENU_ITEM::Item && m.id == id)
            return m.text ? m.text : "";
    return {};
}

std::vector<VIEW_MENU_ROW> main_menu_submenu(const std::vector<std::string>& path) {
    // The menu is a flat list in which each Popup row is closed by a later End row, so nesting has
    // to be followed by counting.
    const std::span<const MENU_ITEM> rows = main_menu_items();
    // Walk down the path: at each level the popup whose text matches, among the current level's
    // direct children.
    size_t at = 0, end = rows.size();
    // Each round narrows [at, end) to the inside of the named popup. An empty path leaves the
    // whole table, and so lists the top level.
    for (const std::string& name : path) {
        int depth = 0;
        size_t found = end;
        for (size_t i = at; i < end; ++i) {
            const MENU_ITEM& m = rows[i];
            if (m.kind == MENU_ITEM::Popup) {
                // Names are compared at depth 0 only, so a popup of the same name deeper down is
                // not taken by mistake.
                if (depth == 0 && without_ampersands(m.text) == name) {
                    found = i;
                    break;
                }
                ++depth;
            } else if (m.kind == MENU_ITEM::End) {
                if (depth == 0)
                    break;
                --depth;
            }
        }
        // The index end lies outside the searched range, so it can stand for "not found"; one
        // unknown name makes the whole result empty.
        if (found == end)
            return {};
        at = found + 1;
        // The popup ends at its matching End.
        int nested = 0;
        end = rows.size();
        // Each inner Popup adds one and each End takes one away after the test. With A at 0, an
        // item, B at 2, an item and Ends at 4 and 5, the search for A starts at 1, sees 1 at row 4
        // and 0 at row 5, so end becomes 5.
        for (size_t i = at; i < rows.size(); ++i) {
            if (rows[i].kind == MENU_ITEM::Popup)
                ++nested;
            else if (rows[i].kind == MENU_ITEM::End && nested-- == 0) {
                end = i;
                break;
            }
        }
    }
    std::vector<VIEW_MENU_ROW> out;
    int depth = 0;
    for (size_t i = at; i < end; ++i) {
        const MENU_ITEM& m = rows[i];
        if (m.kind == MENU_ITEM::Popup) {
            // Only a direct child popup gives a row; the count then keeps its contents out until
            // its End.
            if (depth++ == 0) {
                std::vector<std::string> inner = path;
                // The child's path is this path plus its own name, so it can be passed back to
                // this function to list the next level.
                inner.push_back(without_ampersands(m.text));
                out.push_back(submenu(m.text, std::move(inner)));
            }
        } else if (m.kind == MENU_ITEM::End) {
            --depth;
        } else if (depth == 0) {
            out.push_back(m.kind == MENU_ITEM::Separator ? separator() : item(m.id, m.text));
        }
    }
    return out;
}

std::vector<VIEW_MENU_ROW> view_context_menu_rows(const VIEW_MENU_SITUATION& s) {
    std::vector<VIEW_MENU_ROW> rows;
    // One trace tool, active or among the recent commands, is enough to show the Edit Traces
    // submenu in place of the whole recent list.
    const bool traces = is_trace_tool(s.active_tool) ||
                        std::any_of(s.recent.begin(), s.recent.end(), is_trace_tool);
    if (traces) {
        rows.push_back(submenu("Edit Traces", {"Edit", "Edit Traces"}));
        rows.push_back(separator());
    } else {
        for (uint32_t id : s.recent) {
            const std::string text = main_menu_text(id);
            if (!text.empty())
                rows.push_back(item(id, text));
        }
    }
    // The rows up to the stencil items depend on the situation, and each is left out when the same
    // command is among the recent ones.
    if (is_inserting_tool(s.active_tool) && !contains(s.recent, 33602))
        rows.push_back(item(33602, "Insert As Scratch"));
    if (s.selected_items == 1 && s.single_is_step_repeat && !contains(s.recent, 33170))
        rows.push_back(item(33170, "Step And Repeat Properties"));
    if (s.selected_items == 1 && s.single_is_text_block && !contains(s.recent, 33321))
        rows.push_back(item(33321, "Text Properties"));
    add_stencil_menu_items(rows, {s.stencil_items, s.stencil_pair, s.stencil_model});
    rows.push_back(item(32933, "Drag &Crosshair\tSpace"));
    append_copy(rows, 33030, s);
    if (s.edge_distances_shown)
        append_copy(rows, 33032, s);
    append_copy(rows, 33257, s);
    // Offers the coordinate form that is not in use, so exactly one of the two rows appears.
    rows.push_back(s.polar_coordinates ? item(32911, "(&X,Y)") : item(32912, "&Polar"));
    rows.push_back(separator());
    rows.push_back(item(32808, "Zoom &Up\tPgUp"));
    rows.push_back(item(32809, "Zoom &Down\tPgDn"));
    rows.push_back(separator());
    rows.push_back(item(33609, "Align To Endpoints"));
    // Zero means no tool is active, so there is nothing to cancel.
    if (s.active_tool != 0) {
        rows.push_back(item(33011, "Cancel\tEsc"));
        // Both tools share the setup command 33292, and only the wording differs.
        if (s.active_tool == 33241)
            rows.push_back(item(33292, "Location Tool Setup..."));
        else if (s.active_tool == 33291)
            rows.push_back(item(33292, "Dimensioning Tool Setup..."));
    }
    rows.push_back(item(57643, "&Undo\tCtrl+Z"));
    // Built from the current number: 10 reads "D10 Dimensions...".
    rows.push_back(item(32975, "D" + std::to_string(s.current_dcode) + " Dimensions..."));
    if (s.any_layer_has_data) {
        // The selection rows sit inside the layer data test, so a selection count alone does not
        // bring them up.
        if (s.selected_items > 0) {
            rows.push_back(submenu("View Selection", {"View", "Selection"}));
            rows.push_back(submenu("Edit Selection", {"Edit", "Edit Selection"}));
            rows.push_back(item(33289, "Draw To Flash"));
        }
        rows.push_back(submenu("Visibility", {"View", "Visibility", "Element"}));
        rows.push_back(item(33355, "Elements Overlappin&g Crosshair"));
        rows.push_back(item(33024, "Job Properties\tAlt+Enter"));
    }
    rows.push_back(item(2, "Close This Menu"));
    return rows;
}
