#include "app/print_commands.h"

#include "app/CommandRouter.h"
#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "app/modal_dialogs.h"
#include "app/print_setup.h"
#include "database/db_services.h"
#include "export/ui/CFilePrintDialog.h"
#include "export/ui/print_painter.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"

#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// While the preview window draws its pages (the progress says "Page %d").
bool previewing = false;

bool job_has_data() {
    return shell_hooks().database_is_empty && !shell_hooks().database_is_empty();
}

void page_setup(QWidget* parent) {
    QPageSetupDialog dialog(&program_printer(), parent);
    run_modal(dialog);
}

void choose_font(QWidget* parent) {
    QFontDialog dialog(print_header_font(), parent);
    if (run_modal(dialog) == QDialog::Accepted)
        print_header_font() = dialog.selectedFont();
}

void print_now(QWidget* parent) {
    QPrintDialog dialog(&program_printer(), parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    print_job_pages(program_printer());
}

void preview_now(QWidget* parent) {
    QPrintPreviewDialog dialog(&program_printer(), parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [](QPrinter* printer) {
        previewing = true;
        print_job_pages(*printer);
        previewing = false;
    });
    run_modal(dialog);
}

bool options_dialog(bool preview, QWidget* parent) {
    PRINT_OPTIONS options = PRINT_OPTIONS::from_settings();
    CFilePrintDialog dialog(
        options, preview, true, [parent] { page_setup(parent); }, [parent] { choose_font(parent); },
        parent);
    if (!dialog.DoModal())
        return false;
    options.to_settings();
    return true;
}

} // namespace

int print_job_pages(QPrinter& printer) {
    const PRINT_OPTIONS options = PRINT_OPTIONS::from_settings();
    const int current = g_db_services.current_layer ? g_db_services.current_layer() : 1;
    return paint_print_job(printer, options, g_view_box, job_frame(), current, job_file_title(true),
                           previewing)
        .pages;
}

void register_print_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    auto enabled = [](CCmdUI& ui) { ui.Enable(job_has_data()); };
    router.add(
        CommandRouter::View, k_cmd_file_print,
        [parent] {
            QWidget* w = parent ? parent() : nullptr;
            if (options_dialog(false, w))
                print_now(w);
        },
        enabled);
    router.add(
        CommandRouter::View, k_cmd_file_print_preview,
        [parent] {
            QWidget* w = parent ? parent() : nullptr;
            if (options_dialog(true, w))
                preview_now(w);
        },
        enabled);
    router.add(
        CommandRouter::View, k_cmd_print_direct,
        [parent] { print_now(parent ? parent() : nullptr); }, enabled);
    router.add(
        CommandRouter::View, k_cmd_print_preview_direct,
        [parent] { preview_now(parent ? parent() : nullptr); }, enabled);
}
