/*
 * Offers two ways to limit the arc put into a polygon corner and keeps the method and both lengths
 * in the application settings. The constructor shows the kept values, and DoDataExchange checks
 * both texts on the saving pass before it writes any of the three settings.
 */
#include "fabrication/ui/CRoundChamfersDlg.h"

#include "database/dialog_validators.h"
#include "fabrication/round_chamfer_settings.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CRoundChamfersDlg::CRoundChamfersDlg(QWidget* parent) : CExchangeDialog(parent, 868) {
    setWindowTitle("Round Chamfer for Polygons");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Arcs will be inserted where two straight edges meet.\nIf  "
                                 "\"By Offset\" is picked then the distance from the vertex to "
                                 "the arc cannot exceed the given value.",
                                 this));
    auto* box = new QGroupBox("Method", this);
    auto* grid = new QGridLayout(box);
    auto* by_radius = add(k_id_by_radius, new QRadioButton("By &Radius:", box));
    auto* by_offset = add(k_id_by_offset, new QRadioButton("By &Offset:", box));
    auto* group = new QButtonGroup(box);
    group->addButton(by_radius);
    group->addButton(by_offset);
    // Both lengths are shown with their unit, because a bare number would be read back in the
    // display unit.
    const VALUE_WITH_UNITS radius = g_app_settings.get(settings_field::round_chamfer_radius);
    const VALUE_WITH_UNITS offset = g_app_settings.get(settings_field::round_chamfer_offset);
    grid->addWidget(by_radius, 0, 0);
    grid->addWidget(add(k_id_radius, new QLineEdit(radius.to_text_with_unit().GetString(), box)),
                    0, 1);
    grid->addWidget(by_offset, 1, 0);
    grid->addWidget(add(k_id_offset, new QLineEdit(offset.to_text_with_unit().GetString(), box)),
                    1, 1);
    (g_app_settings.get(settings_field::round_chamfer_method) == 1 ? by_offset : by_radius)
        ->setChecked(true);
    layout->addWidget(box);
    add_ok_cancel(layout);
}

bool CRoundChamfersDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString radius(edit(k_id_radius)->text().trimmed().toStdString());
    const CString offset(edit(k_id_offset)->text().trimmed().toStdString());
    // Both lengths must pass whatever the method, so a 0 in the field of the method not chosen
    // also keeps the dialog open.
    if (!ddv_length(&dx, k_id_radius, radius) || !ddv_length(&dx, k_id_offset, offset))
        return false;
    const bool by_offset = static_cast<QRadioButton*>(field(k_id_by_offset))->isChecked();
    // The method is stored as 1 for offset and 0 for radius; the constructor takes any value but 1
    // as radius.
    g_app_settings.set(settings_field::round_chamfer_method, by_offset ? 1 : 0);
    g_app_settings.set(settings_field::round_chamfer_radius, VALUE_WITH_UNITS(radius));
    g_app_settings.set(settings_field::round_chamfer_offset, VALUE_WITH_UNITS(offset));
    return true;
}
