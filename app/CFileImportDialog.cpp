/*
 * Turns one row of the import command table into a working file dialog. The constructor passes the
 * row's title and filter to the base dialog, writes the import globals the row calls for and adds
 * the second button, whose click lands in run_options, which switches on the same row. Results
 * leave by two routes: paths holds the selected files, while from_dir and from_dir_folder are set
 * when the folder button has closed the dialog as rejected. The row is held by reference, so it
 * must outlive the dialog.
 */
#include "app/CFileImportDialog.h"

#include "app/ShellHooks.h"
#include "app/file_filters.h"
#include "app/import_command_table.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/CImportBitmapOptions.h"
#include "gerber_nc_import/ui/CImportGDSOptions.h"
#include "gerber_nc_import/ui/CImportJobOptions.h"
#include "gerber_nc_import/ui/CImportNetlistOptions.h"
#include "gerber_nc_import/ui/import_option_sheets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace {
// The options dialogs store their values themselves on OK.
template <class Dialog> void run_options_dialog(QWidget* parent) {
    Dialog dialog(parent);
    run_modal(dialog);
}
} // namespace

CFileImportDialog::CFileImportDialog(QWidget* parent, const IMPORT_COMMAND& command,
                                     CString* folder_out)
    : CCustomFileDialog(parent, true, command.title, nullptr, nullptr,
                        qt_file_filter(import_command_filter(command)).GetString(),
                        command.options == ImportOptionsButton::none ? nullptr : "&Import",
                        folder_out),
      command_(command) {
    setObjectName("fileImportDialog");
    setFileMode(QFileDialog::ExistingFiles);
    // A negative kind leaves both globals as they were; 0 counts as a real kind and is stored.
    if (command.kind >= 0) {
        g_import_kind = uint32_t(command.kind);
        g_import_flat = command.id == 34018 ? 1 : 0;
    }
    if (command.options == ImportOptionsButton::netlist_dialog ||
        command.options == ImportOptionsButton::job_dialog) {
        // Without a current_layer service the proposal is worked out from layer 1.
        const int current = g_db_services.current_layer ? g_db_services.current_layer() : 1;
        g_import_start_layer =
            proposed_import_start_layer(current, highest_layer_in_use(), layer_has_data);
    }
    // From here on options_ stays null for such a row, and legacy_ is null for every row but
    // from_dir, so users of the two accessors must expect null.
    if (command.options == ImportOptionsButton::none)
        return;
    const bool odb = command.options == ImportOptionsButton::from_dir;
    options_ = add_action_button(odb ? "From &Dir" : "O&ptions", [this] { run_options(); });
    options_->setObjectName("optionsButton");
    if (odb) {
        legacy_ = new QCheckBox("Legacy import method (use only as fallback)", this);
        legacy_->setObjectName("legacyImport");
        legacy_->setChecked(g_app_settings.get(settings_field::odb_legacy_import) != 0);
        // Connected after setChecked, so that showing the stored value does not write it back.
        connect(legacy_, &QCheckBox::toggled, this, [](bool on) {
            g_app_settings.set(settings_field::odb_legacy_import, uint8_t(on ? 1 : 0));
        });
        // The box gets a new row below the existing ones, and the column span of -1 stretches it
        // to the right edge.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(legacy_, grid->rowCount(), 0, 1, -1);
    }
}

std::vector<CString> CFileImportDialog::paths() const {
    std::vector<CString> out;
    for (const QString& file : selectedFiles())
        out.emplace_back(file.toUtf8().constData());
    return out;
}

void CFileImportDialog::run_options() {
    switch (command_.options) {
    case ImportOptionsButton::none:
    // Unlike none, nothing does get a button, but its click has no effect.
    case ImportOptionsButton::nothing:
        return;
    case ImportOptionsButton::gerber_sheet:
    case ImportOptionsButton::drill_sheet:
        if (const auto& post = shell_hooks().post_frame_command)
            post(command_.options == ImportOptionsButton::gerber_sheet ? 33022 : 33267);
        return;
    case ImportOptionsButton::hpgl_sheet:
        show_hpgl_import_options(this);
        return;
    case ImportOptionsButton::from_dir:
        // Folder and flag are stored before reject() ends the dialog: the result code is that of a
        // plain cancel, so from_dir() is what tells the two apart.
        from_dir_folder_ = CString(directory().absolutePath().toUtf8().constData());
        from_dir_ = true;
        reject();
        return;
    case ImportOptionsButton::gds_dialog:
        run_options_dialog<CImportGDSOptions>(this);
        return;
    case ImportOptionsButton::bitmap_dialog:
        run_options_dialog<CImportBitmapOptions>(this);
        return;
    case ImportOptionsButton::netlist_dialog:
        run_options_dialog<CImportNetlistOptions>(this);
        return;
    case ImportOptionsButton::job_dialog: {
        CImportJobOptions dialog(this);
        // Cancelling keeps the start layer proposed by the constructor, or the one accepted at an
        // earlier opening of these options.
        if (run_modal(dialog) == QDialog::Accepted)
            g_import_start_layer = dialog.chosen_layer();
        return;
    }
    }
}
