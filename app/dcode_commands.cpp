/*
 * Puts the D-code commands on the router, most of them as thin handlers that run a dialog or an
 * edit inside run_guarded. Choosing a D code makes it current in the shared selection state and
 * then opens the shape popup. The popup changes nothing itself: it posts command ids, which come
 * back as the shape, dimension and angle commands registered here.
 */
#include "app/dcode_commands.h"

#include "app/CMainFrame.h"
#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "app/frame_requests.h"
#include "app/modal_dialogs.h"
#include "database/DCODES_LIST.h"
#include "database/DCODE_TABLE.h"
#include "export/tool_setup_callback.h"
#include "foundation/exceptions.h"
#include "foundation/paths.h"
#include "layers_dcodes/aperture_shapes.h"
#include "layers_dcodes/ui/BlankDCodes.h"
#include "layers_dcodes/ui/CDCodesChooseDlg.h"
#include "layers_dcodes/ui/CDCodesForInsertDialog.h"
#include "layers_dcodes/ui/CSetupDCodes.h"
#include "layers_dcodes/ui/CSetupToolcodes.h"
#include "layers_dcodes/ui/CShapePopup.h"
#include "layers_dcodes/ui/CToolSetupForm.h"
#include "layers_dcodes/ui/dcode_shape_commands.h"
#include "view/selection_state.h"

#include <QApplication>
#include <QCursor>

namespace {

void setup_current_dcode() {
    DCODES_LIST list(g_selection_state.dcode());
    if (!choose_dcodes_dialog("Make Current And Setup", list))
        return;
    // Only the first entry of the list counts, even when it holds several.
    const int number = list.front().first;
    // The record must exist before its number becomes current. If it can't be had, the short
    // circuit leaves the current D code alone and no popup opens.
    if (!get_or_create_dcode_rec(number) || !g_selection_state.set_current_dcode(number))
        return;
    show_current_dcode_shape_popup(g_main_frame);
}

} // namespace

CShapePopup* show_current_dcode_shape_popup(QWidget* parent) {
    auto* popup = new CShapePopup(
        true, [](unsigned id) { post_frame_command(id); }, &current_dcode_shape, parent);
    // The popup frees itself on closing, so callers must not keep the returned pointer beyond
    // that.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->popup(QCursor::pos());
    popup->raise();
    return popup;
}

void register_dcode_commands(CommandRouter& router) {
    // The handler keeps the router by reference, so the router must outlive it and stay at the
    // same address.
    router.add(CommandRouter::Document, 32782, [&router] {
        run_guarded([&router] {
            CSetupDCodes::Services services;
            services.run_command = [&router](unsigned id) { return router.dispatch(id); };
            // Without a frame or a profile key, registry_section keeps the default it has in
            // Services.
            if (g_main_frame && !g_main_frame->profile_key().IsEmpty())
                services.registry_section =
                    QString::fromUtf8(g_main_frame->profile_key().GetString()) + "\\Persistance";
            run_dcode_setup_table(services);
        });
        // The view waited while the table was open; it shows the D codes as they are now.
        invalidate_view();
    });
    // Changes made in the open table redraw the view once, when it closes.
    shell_hooks().dcode_setup_table_open = [] { return CSetupDCodes::current() != nullptr; };
    router.add(CommandRouter::Document, 32783,
               [] { run_guarded([] { run_tool_setup(false, program_folder()); }); });
    router.add(CommandRouter::Document, 33841,
               [] { run_guarded([] { run_tool_setup(true, program_folder()); }); });
    router.add(
        CommandRouter::Frame, 33840,
        [] {
            // Any stored value other than 0 counts as on, so a stored 5 shows as checked and the
            // next toggle writes 0.
            const bool old = g_app_settings.get(settings_field::old_tool_codes_dialog) != 0;
            g_app_settings.set(settings_field::old_tool_codes_dialog, old ? 0 : 1);
        },
        [](CCmdUI& ui) {
            ui.SetCheck(g_app_settings.get(settings_field::old_tool_codes_dialog) != 0);
        });
    router.add(CommandRouter::Document, 34016,
               [] { run_guarded([] { run_select_nc_tools_dialog(); }); });
    router.add(CommandRouter::Frame, 33012, [] { run_guarded(setup_current_dcode); });
    router.add(CommandRouter::Document, 32807, [] { run_guarded(run_blank_dcodes_dialog); });
    router.add(CommandRouter::Frame, 33820, [] { run_guarded(run_insert_dcode_dialog); });
    // Each handler captures its own copy of id, so it still names the right shape after the loop
    // has ended.
    for (unsigned id : k_shape_command_order)
        router.add(
            CommandRouter::Frame, id, [id] { run_guarded([id] { set_current_dcode_shape(id); }); },
            [id](CCmdUI& ui) {
                // The blanked command's row gets no radio state here, while the others are marked
                // when they match the current shape.
                if (id != command_of_shape(k_shape_blanked))
                    ui.SetRadio(command_of_shape(current_dcode_shape()) == id);
            });
    router.add(CommandRouter::Frame, 32975, [] { run_guarded(edit_current_dcode_dimensions); });
    router.add(CommandRouter::Frame, 32976, [] { run_guarded(edit_current_dcode_angle); });
}
