#pragma once
// The pair and component rows of Special Modules > Stencil Apertures: Homebase... (33524),
// Inverted Homebase... (33526), V Homebase... (33879), D Code Shape... (33535) and General
// Component... (33528). Each shows its sheet (a geometry page, the reduce/expand page in pair
// mode and the rounded-corners page; the D-code page for the D-code pair; no geometry page for
// a component), stores the pages' settings on OK and replaces the selected pads by apertures
// of a model made from the stencil settings, in one undo step. A model that made something
// becomes the current stencil model; Cancel or nothing made leaves the model and the board as
// they were. The pair rows are enabled exactly for a stencil pair; General Component for a
// shown selection. The stencil entries of the view's right-click menu are chosen here too.
// User-interface thread only.

#include "app/CommandRouter.h"
#include "app/stencil_model_commands.h"

#include <functional>
#include <vector>

class QWidget;
struct VIEW_MENU_ROW;

inline constexpr unsigned k_cmd_stencil_homebase = 33524;
inline constexpr unsigned k_cmd_stencil_inverted_homebase = 33526;
inline constexpr unsigned k_cmd_stencil_component = 33528;
inline constexpr unsigned k_cmd_stencil_dcode_pair = 33535;
inline constexpr unsigned k_cmd_stencil_v_homebase = 33879;

void register_stencil_pair_commands(CommandRouter& router, const std::function<QWidget*()>& parent);

// The sheets: true when OK was pressed and the new model made something.
bool stencil_homebase_command(QWidget* parent, bool inverted);
bool stencil_v_homebase_command(QWidget* parent);
bool stencil_dcode_pair_command(QWidget* parent);
bool stencil_component_command(QWidget* parent);

// What the right-click menu's stencil entries depend on: the selected items as
// get_two_selected_items counts them (-1 for more than two), whether two form a stencil pair,
// and whether a current stencil model exists.
struct STENCIL_MENU_STATE {
    int count = 0;
    bool pair = false;
    bool model = false;
};
STENCIL_MENU_STATE current_stencil_menu_state();

// More than two items: "Stencil Using Model" when a model exists; a stencil pair: "Stencil
// Homebase Pair...", "Stencil Inverted Homebase Pair..." and, with a model, "Stencil Using
// Model"; otherwise nothing.
void add_stencil_menu_items(std::vector<VIEW_MENU_ROW>& menu, const STENCIL_MENU_STATE& state);
// The view context menu's name of it.
inline void append_stencil_menu_entries(std::vector<VIEW_MENU_ROW>& menu,
                                        const STENCIL_MENU_STATE& state) {
    add_stencil_menu_items(menu, state);
}
