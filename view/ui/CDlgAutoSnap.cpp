/*
 * Edits the auto-snap switch and tolerance by way of public fields. The constructor copies the
 * settings into the fields and the controls, DoDataExchange copies the controls back when saving,
 * and run_auto_snap_dialog stores the fields only after OK.
 */
#include "view/ui/CDlgAutoSnap.h"

#include "app/dialog_exchange.h"
#include "app/modal_dialogs.h"
#include "database/db_units.h"
#include "database/dialog_validators.h"
#include "foundation/coord_text.h"
#include "view/SCREEN_GRID.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int k_id_active = 1828;
constexpr int k_id_tolerance = 1493;
} // namespace

CDlgAutoSnap::CDlgAutoSnap(QWidget* parent)
    : CExchangeDialog(parent, 0), active(auto_snap_active()), tolerance(auto_snap_tolerance()) {
    setWindowTitle("Auto-Snap");
    auto* layout = new QVBoxLayout(this);
    active_ = new QCheckBox("&Auto-Snap Active", this);
    active_->setChecked(active);
    add_field(k_id_active, active_);
    layout->addWidget(active_);
    auto* form = new QFormLayout;
    auto* edit = new QLineEdit(QString::fromUtf8(db_length_text(tolerance).GetString()), this);
    add_field(k_id_tolerance, edit);
    form->addRow("&Tolerance:", edit);
    layout->addLayout(form);
    add_ok_cancel(layout);
}

bool CDlgAutoSnap::DoDataExchange(DATA_EXCHANGE& dx) {
    // The constructor has already filled the controls, so the loading direction has nothing to do.
    if (!dx.saving)
        return true;
    const CString text(edit(k_id_tolerance)->text().toStdString());
    // Checked before either field is assigned, so a rejected tolerance leaves active unchanged as
    // well.
    if (!ddv_dimension(&dx, k_id_tolerance, text))
        return false;
    tolerance = parse_length(text);
    active = active_->isChecked();
    return true;
}

void run_auto_snap_dialog(QWidget* parent) {
    CDlgAutoSnap dialog(parent);
    if (run_modal(dialog) == QDialog::Accepted)
        set_auto_snap(dialog.active, dialog.tolerance);
}
