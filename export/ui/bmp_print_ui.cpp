/*
 * Turns the bitmap print commands into dialogs followed by a call of print_bmp.
 * run_bmp_print_command stores the command's mode in g_bmp_output_state before any dialog opens,
 * because the options button's text and the choice made in bmp_options depend on that state. The
 * options dialogs and print_bmp work on the same object.
 */
#include "export/ui/bmp_print_ui.h"

#include "app/CBoardLayersDialog.h"
#include "app/CCustomFileDialog.h"
#include "app/CFileSaveWOptionsDialog.h"
#include "app/CMainFrame.h"
#include "app/CWaitCursor.h"
#include "app/CommandRouter.h"
#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "export/bmp_print_commands.h"
#include "export/ui/CFrameToBMPOptionsDialog.h"
#include "foundation/paths.h"
#include "foundation/units.h"

namespace {

bool print_to_file(QWidget* parent) {
    BMP_OUTPUT_STATE& state = g_bmp_output_state;
    const CString proposed = bmp_proposed_name(job_file_title(false));
    // The options open over the save dialog itself.
    CFileSaveWOptionsDialog* shown = nullptr;
    CFileSaveWOptionsDialog dialog(
        parent, "Print to .bmp", bmp_options_button_text(state, false),
        [&shown] { bmp_options(shown); }, "bmp", proposed, nullptr, "Print");
    // The options callback captured this pointer by reference, because the dialog did not exist
    // yet when the callback was built. It has to be set before DoModal, or the options would open
    // with a null parent.
    shown = &dialog;
    if (!dialog.DoModal())
        return false;
    CWaitCursor wait;
    return print_bmp(state, dialog.path());
}

bool print_by_board_layer(QWidget* parent) {
    BMP_OUTPUT_STATE& state = g_bmp_output_state;
    CString base = job_file_title(false);
    CBoardLayersDialog* shown = nullptr;
    CBoardLayersDialog dialog(
        bmp_options_button_text(state, true), [&shown] { bmp_options(shown); }, "&File",
        [&shown, &base] {
            CCustomFileDialog files(shown, false, "Browse Files", "bmp", base + ".bmp",
                                    "BMP Files (*.bmp);;All Files (*)", nullptr);
            // Only the base of the names is chosen here; the files are written later.
            files.setOption(QFileDialog::DontConfirmOverwrite, true);
            // Cancelling keeps the previous base. Choosing out/board.bmp leaves out/board, which
            // the next browse proposes as out/board.bmp again.
            if (files.DoModal())
                base = strip_extension(files.path());
        },
        {}, parent);
    shown = &dialog;
    if (!dialog.DoModal())
        return false;
    // Copied only after the dialog is confirmed, so cancelling leaves the state's earlier layers
    // alone, and before print_bmp receives the state.
    state.board_layers = dialog.board_layers();
    CWaitCursor wait;
    return print_bmp(state, base);
}

} // namespace

void bmp_options(QWidget* parent) {
    BMP_OUTPUT_STATE& state = g_bmp_output_state;
    if (state.flags & k_bmp_frame_mode) {
        CFrameToBMPOptionsDialog dialog(state, METRIC_UNITS != 0, parent);
        dialog.DoModal();
    } else {
        choose_bmp_colours(state);
    }
}

bool run_bmp_print_command(unsigned id, QWidget* parent) {
    const int mode = bmp_mode_of_command(id);
    // An id that is no bitmap command leaves before the shared state is touched.
    if (mode < 0)
        return false;
    g_bmp_output_state.set_bmp_mode(mode);
    // The lowest bit of the mode selects printing by board layer: mode 1 opens the board layers
    // dialog, mode 2 the save dialog.
    return (mode & 1) ? print_by_board_layer(parent) : print_to_file(parent);
}

void register_bmp_print_commands(CommandRouter& router) {
    // Relies on the command ids being consecutive, with both ends included. Each handler captures
    // its own id by value, while g_main_frame is read when the command runs and not at
    // registration.
    for (unsigned id = k_cmd_print_bmp_view; id <= k_cmd_print_bmp_frame_by_board_layer; ++id) {
        router.add(
            CommandRouter::Document, id, [id] { run_bmp_print_command(id, g_main_frame); },
            [](CCmdUI& ui) { ui.Enable(!database_is_empty()); });
    }
}
