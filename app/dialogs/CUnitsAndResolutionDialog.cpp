#include "app/dialogs/CUnitsAndResolutionDialog.h"

#include "app/modal_dialogs.h"
#include "app/units_command.h"
#include "database/database_units.h"
#include "foundation/units.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CUnitsAndResolutionDialog::CUnitsAndResolutionDialog(QWidget* parent)
    : CExchangeDialog(parent, 1023), unit_index_(current_user_unit()),
      fine_resolution_(is_fine_resolution() ? 1 : 0) {
    setWindowTitle("Units and Resolution");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    units_ = new QComboBox(this);
    units_->setEditable(false);
    for (int u = 0; u < 5; ++u)
        units_->addItem(g_unit_names[u]);
    units_->setCurrentIndex(unit_index_);
    add_field(2019, units_);
    form->addRow("Units:", units_);
    layout->addLayout(form);
    auto* group = new QGroupBox("Resolution", this);
    auto* grid = new QGridLayout(group);
    coarse_ = new QRadioButton("1 microinch / 10 nanometers", group);
    fine_ = new QRadioButton("0.1 microinch / 1 nanometer", group);
    add_field(2061, coarse_);
    add_field(2062, fine_);
    grid->addWidget(coarse_, 0, 0);
    grid->addWidget(new QLabel("max 1000\" or 10 m", group), 0, 1);
    grid->addWidget(fine_, 1, 0);
    grid->addWidget(new QLabel("max 100\" or 1 m", group), 1, 1);
    (fine_resolution_ ? fine_ : coarse_)->setChecked(true);
    layout->addWidget(group);
    add_ok_cancel(layout);
    layout->addWidget(
        new QLabel("NOTE: .bin files in high resolution cannot be opened by versions older than "
                   "11.16",
                   this));
}

bool CUnitsAndResolutionDialog::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    fine_resolution_ = fine_->isChecked() ? 1 : 0;
    const int matching = units_->findText(units_->currentText(), Qt::MatchFixedString);
    if (matching >= 0)
        unit_index_ = matching;
    return true;
}

void run_units_command(QWidget* parent) {
    CUnitsAndResolutionDialog dialog(parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    apply_units_and_resolution(dialog.unit_index(), dialog.fine_resolution() == 1);
}
