#include "app/print_commands.h"

#include "app/CommandRouter.h"
#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "app/modal_dialogs.h"
#include "app/print_setup.h"
#include "database/db_services.h"
#include "export/ui/CFilePrintDialog.h"
#include "export/ui/print_painter.h"
#include "foundation/messages.h"
#include "platform/AtomicOutputFile.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"

#include <QFile>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// While the preview window draws its pages (the progress says "Page %d").
bool previewing = false;

bool job_has_data() {
    return !database_is_empty();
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

// The pages into the PDF file the printer names, written as every file of the program is: Qt's
// PDF writer writes straight into the file and reports no failed write, so the pages go to a
// scratch file first and the file chosen is replaced only by a complete document (one that
// ends in the "%%EOF" trailer); otherwise the failure is reported and the old file kept. The
// pages are drawn on a PDF printer of their own with the printer's page and resolution: Qt's
// PDF writer keeps a failed write's state for the rest of its printer's life, so that every
// later document of that printer would come out empty.
void print_into_pdf_file(const QPrinter& printer) {
    const QByteArray target_path = printer.outputFileName().toUtf8();
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        report_file_write_error(target_path.constData());
        return;
    }
    const QString pages = scratch.filePath("pages.pdf");
    {
        QPrinter pdf(QPrinter::ScreenResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(pages);
        pdf.setResolution(printer.resolution());
        pdf.setPageLayout(printer.pageLayout());
        pdf.setFullPage(printer.fullPage());
        pdf.setColorMode(printer.colorMode());
        pdf.setDocName(printer.docName());
        pdf.setCreator(printer.creator());
        pdf.setPdfVersion(printer.pdfVersion());
        print_job_pages(pdf);
    }
    QFile file(pages);
    if (!file.exists())
        return; // nothing printed: the refusal has been reported
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!bytes.trimmed().endsWith("%%EOF") ||
        !write_file_atomically(target_path.constData(), bytes.constData(), size_t(bytes.size())))
        report_file_write_error(target_path.constData());
}

void print_now(QWidget* parent) {
    QPrinter& printer = program_printer();
    QPrintDialog dialog(&printer, parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        print_into_pdf_file(printer);
    else
        print_job_pages(printer);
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
