/*
 * Asks for the environment file version and the source of its Gerber format in one modal dialog.
 * The constructor sets the buttons from the settings, and DoDataExchange writes both settings in
 * its saving direction only.
 */
#include "export/ui/EnvExportOptionsDlg.h"

#include "app/modal_dialogs.h"
#include "export/export_settings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

EnvExportOptionsDlg::EnvExportOptionsDlg(QWidget* parent) : CExchangeDialog(parent, 1852) {
    setWindowTitle(".env Export Options");
    setObjectName("envExportOptions");
    auto* layout = new QVBoxLayout(this);
    // The group box is the parent of its radio buttons, and Qt makes radio buttons exclusive among
    // siblings. With the dialog as their common parent, choosing a format would uncheck the
    // version.
    auto* version = new QGroupBox("Version", this);
    auto* row = new QHBoxLayout(version);
    const char* texts[3] = {"&2", "&3", "&4"};
    const int ids[3] = {2031, 2032, 2034};
    for (int i = 0; i < 3; ++i)
        row->addWidget(versions_[i] = add(ids[i], new QRadioButton(texts[i], version)));
    layout->addWidget(version);
    auto* format = new QGroupBox("Gerber Format From", this);
    auto* column = new QVBoxLayout(format);
    from_import_ = add(2021, new QRadioButton("&Import Settings", format));
    from_export_ = add(2033, new QRadioButton("&Export Settings", format));
    column->addWidget(from_import_);
    column->addWidget(from_export_);
    layout->addWidget(format);
    add_ok_cancel(layout);

    // A stored version outside 2..4 (an older or damaged settings file) shows the newest.
    const int32_t stored = g_app_settings.get(settings_field::env_export_version);
    // The index is the version minus 2: a stored 3 checks versions_[1], while a stored 7 falls
    // back to versions_[2], which is version 4.
    versions_[stored >= 2 && stored <= 4 ? stored - 2 : 2]->setChecked(true);
    (g_app_settings.get(settings_field::env_format_from_export) ? from_export_ : from_import_)
        ->setChecked(true);
}

bool EnvExportOptionsDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    // The constructor has already set the buttons, so the loading direction has nothing to do;
    // without this exit it would write the settings.
    if (!dx.saving)
        return true;
    int32_t version = 4;
    for (int i = 0; i < 3; ++i)
        if (versions_[i]->isChecked())
            version = i + 2;
    g_app_settings.set(settings_field::env_export_version, version);
    g_app_settings.set(settings_field::env_format_from_export,
                       uint8_t(from_export_->isChecked() ? 1 : 0));
    return true;
}

bool show_env_export_options(QWidget* parent) {
    EnvExportOptionsDlg dialog(parent);
    return run_modal(dialog) == QDialog::Accepted;
}
