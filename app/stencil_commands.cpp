/*
 * Runs a stencil property sheet and, once it is accepted, generates apertures from the settings
 * its pages stored. The windows command builds its own three pages; run_stencil_sheet is the
 * common second half and takes the generator as a function, so other sheets can use it.
 */
#include "app/stencil_commands.h"

#include "app/CWaitCursor.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "foundation/exceptions.h"
#include "stencil/stencil_apply.h"
#include "stencil/ui/stencil_pages.h"

#include <QDialog>

bool stencil_windows_command(QWidget* parent) {
    CPropertySheet sheet(parent, "Stencil Windows");
    sheet.add_page(new CStencilSplit);
    sheet.add_page(new CStencilSwell(false));
    sheet.add_page(new CRoundedCorners);
    return run_stencil_sheet(sheet, [] { return generate_from_settings(STENCIL_WINDOWS, 0); });
}

bool run_stencil_sheet(CPropertySheet& sheet, const std::function<bool()>& generate) {
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    const CWaitCursor wait;
    const bool made = generate();
    // Sent after an accepted sheet even when nothing was made; the second argument carries that
    // difference.
    notify_data_changed(false, made);
    return made;
}

void register_stencil_commands(CommandRouter& router, const std::function<QWidget*()>& parent) {
    router.add(
        CommandRouter::Document, k_cmd_stencil_windows,
        [parent] { run_guarded([&] { stencil_windows_command(parent ? parent() : nullptr); }); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
}
