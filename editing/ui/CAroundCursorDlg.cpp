/*
 * Asks for the turning point and the transcode report, starting from the stored answers. The
 * constructor loads the settings into the public fields and sets the buttons from them; OK copies
 * the buttons back to the fields and the settings.
 */
#include "editing/ui/CAroundCursorDlg.h"

#include "editing/selection_edits.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CAroundCursorDlg::CAroundCursorDlg(const char* operation, QWidget* parent) : QDialog(parent) {
    // Any stored value other than 0 becomes 1, so the field holds only 0 or 1.
    around_cursor = g_app_settings.get(selection_edit_field::around_cursor) != 0 ? 1 : 0;
    transcode_report = g_app_settings.get(selection_edit_field::transcode_report) != 0 ? 1 : 0;
    const QString name = QString::fromLatin1(operation);
    setWindowTitle(name + " Selected Elements ");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(name + (name.startsWith('R') ? " around" : " across"), this);
    auto* group_layout = new QVBoxLayout(group);
    centre_ = new QRadioButton("&Center of selected elements", group);
    cursor_ = new QRadioButton("Cursor &position", group);
    group_layout->addWidget(centre_);
    group_layout->addWidget(cursor_);
    (around_cursor ? cursor_ : centre_)->setChecked(true);
    report_ = new QCheckBox("Transcode &Report", this);
    report_->setChecked(transcode_report != 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(group);
    layout->addWidget(report_);
    layout->addWidget(buttons);
}

// Runs only for OK. Cancel goes to reject, which leaves the settings alone and the fields as the
// constructor loaded them. The fields are filled before the base class closes the dialog, so the
// caller can read them afterwards.
void CAroundCursorDlg::accept() {
    around_cursor = cursor_->isChecked() ? 1 : 0;
    transcode_report = report_->isChecked() ? 1 : 0;
    g_app_settings.set(selection_edit_field::around_cursor, uint8_t(around_cursor));
    g_app_settings.set(selection_edit_field::transcode_report, uint8_t(transcode_report));
    QDialog::accept();
}
