/*
 * Offers the pair and component sheets and the matching right-click entries. Each command picks a
 * geometry page and a generator and gives both to run_pair_sheet, which adds the shared pages and
 * leaves the modal run and the notification to run_stencil_sheet. The context menu works in two
 * steps: current_stencil_menu_state takes a snapshot of the selection and model, and
 * add_stencil_menu_items chooses rows from that snapshot alone.
 */
#include "app/stencil_pair_commands.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/edit_commands.h"
#include "app/stencil_commands.h"
#include "app/view_context_menu.h"
#include "database/DBP.h"
#include "editing/edge_to_edge.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/ui/CDCodeTab.h"
#include "stencil/stencil_apply.h"
#include "stencil/stencil_pair_rule.h"
#include "stencil/ui/stencil_pages.h"
#include "view/element_insertion.h"

namespace {

// The sheet with the reduce/expand page in pair mode and the rounded-corners page after the
// given geometry page (none for a component).
bool run_pair_sheet(QWidget* parent, const char* caption, CPropertyPage* geometry,
                    const std::function<bool()>& generate) {
    CPropertySheet sheet(parent, caption);
    // A null geometry page is allowed and leaves the sheet with its two shared pages; the
    // component command relies on this.
    if (geometry)
        sheet.add_page(geometry);
    sheet.add_page(new CStencilSwell(true));
    sheet.add_page(new CRoundedCorners);
    return run_stencil_sheet(sheet, generate);
}

} // namespace

bool stencil_homebase_command(QWidget* parent, bool inverted) {
    // The same flag chooses the generator kind, the caption and the page, so the three must be
    // changed together.
    const int kind = inverted ? STENCIL_INVERTED_HOMEBASE : STENCIL_HOMEBASE;
    return run_pair_sheet(parent, inverted ? "Inverted HomeBase (C) Pair" : "HomeBase Pair",
                          new CStencilHomeBase(inverted),
                          [kind] { return generate_from_settings(kind, 0); });
}

bool stencil_v_homebase_command(QWidget* parent) {
    return run_pair_sheet(parent, "V Pair", new CStencilV,
                          [] { return generate_from_settings(STENCIL_HOMEBASE_V, 0); });
}

bool stencil_dcode_pair_command(QWidget* parent) {
    // The page gets the address of this local and the generator reads it by reference after OK, so
    // it sees the D code as the page left it. This holds only because the sheet runs to its end
    // inside this call; a sheet that returned earlier would leave both with a dangling address.
    int dcode = current_dcode_or_override();
    return run_pair_sheet(parent, "D Code Shape Based Pair", new CDCodeTab(&dcode, "Shape"),
                          [&dcode] { return generate_custom_pair(dcode); });
}

bool stencil_component_command(QWidget* parent) {
    return run_pair_sheet(parent, "Stencil For Component", nullptr,
                          [] { return generate_from_settings(STENCIL_COMPONENT, 0); });
}

STENCIL_MENU_STATE current_stencil_menu_state() {
    DBP items[2];
    STENCIL_MENU_STATE state;
    state.count = get_two_selected_items(items);
    // The count goes along with the items, since fewer than two of them may have been filled.
    state.pair = is_stencil_pair(state.count, items);
    state.model = g_current_stencil_model != nullptr;
    return state;
}

void add_stencil_menu_items(std::vector<VIEW_MENU_ROW>& menu, const STENCIL_MENU_STATE& state) {
    auto item = [&menu](unsigned id, const char* text) {
        menu.push_back({VIEW_MENU_ROW::Item, id, text, {}});
    };
    // The count -1 stands for more than two items, so it must not be tested as an ordinary number.
    // A pair with no model gets two rows, a pair with a model three; a count of 0 or 1, or two
    // items that are no pair, adds nothing.
    if (state.count == -1) {
        if (state.model)
            item(k_cmd_stencil_use_model, "Stencil Using Model");
    } else if (state.count == 2 && state.pair) {
        item(k_cmd_stencil_homebase, "Stencil Homebase Pair...");
        item(k_cmd_stencil_inverted_homebase, "Stencil Inverted Homebase Pair...");
        if (state.model)
            item(k_cmd_stencil_use_model, "Stencil Using Model");
    }
}

void register_stencil_pair_commands(CommandRouter& router,
                                    const std::function<QWidget*()>& parent) {
    const auto owner = [parent] { return parent ? parent() : nullptr; };
    const auto pair_enabled = [](CCmdUI& ui) { ui.Enable(selection_is_stencil_pair()); };
    // This helper captures by reference and is used only during registration. The handler it
    // stores outlives this function and so holds its own copies of owner and command.
    const auto add = [&](unsigned id, std::function<bool(QWidget*)> command,
                         CommandRouter::UpdateHandler update) {
        // The command's true or false is dropped here, because run_stencil_sheet has already told
        // the document.
        router.add(
            CommandRouter::Document, id,
            [owner, command = std::move(command)] { run_guarded([&] { command(owner()); }); },
            std::move(update));
    };
    add(
        k_cmd_stencil_homebase, [](QWidget* w) { return stencil_homebase_command(w, false); },
        pair_enabled);
    add(
        k_cmd_stencil_inverted_homebase,
        [](QWidget* w) { return stencil_homebase_command(w, true); }, pair_enabled);
    add(k_cmd_stencil_v_homebase, stencil_v_homebase_command, pair_enabled);
    add(k_cmd_stencil_dcode_pair, stencil_dcode_pair_command, pair_enabled);
    add(k_cmd_stencil_component, stencil_component_command,
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
}
