#include "editing/ui/CFToPolygonsDlg.h"

#include "database/dialog_validators.h"
#include "polyops/CONTOUR_CONVERTER.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr uint32_t k_hole_modes[3] = {1, 3, 5};
}

CFToPolygonsDlg::CFToPolygonsDlg(CONTOUR_CONVERTER* converter, QWidget* parent)
    : CExchangeDialog(parent, 483), converter_(converter) {
    setWindowTitle("F To Polygons");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("&Tolerance:",
                 add(k_id_tolerance, new QLineEdit(QString::fromLatin1(
                                         converter->gap_tolerance.to_text().GetString()))));
    layout->addLayout(form);
    auto* autoset = add(k_id_autoset, new QCheckBox("&Autoset Tolerance", this));
    autoset->setChecked(g_app_settings.get(settings_field::f_to_polygons_autoset) != 0);
    layout->addWidget(autoset);
    auto* overlap = add(k_id_overlap, new QCheckBox("Path can continue at &overlap", this));
    overlap->setChecked(converter->break_first != 0);
    layout->addWidget(overlap);
    auto* nest = add(k_id_nest, new QCheckBox("&Nest Polygons (holes in containers)", this));
    nest->setChecked(converter->group != 0);
    layout->addWidget(nest);
    auto* box = new QGroupBox(this);
    auto* box_layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(this);
    const char* labels[3] = {"Holes &cannot overlap", "Overlapping holes  &merged 1",
                             "Overlappin&g holes merged 2"};
    int index = 0;
    for (int k = 0; k < 3; ++k) {
        holes_[k] = add(k_id_holes + k, new QRadioButton(labels[k], box));
        group->addButton(holes_[k], k);
        box_layout->addWidget(holes_[k]);
        if (converter->grouping_mode == k_hole_modes[k])
            index = k;
    }
    holes_[index]->setChecked(true);
    layout->addWidget(box);
    add_ok_cancel(layout);
}

QCheckBox* CFToPolygonsDlg::check(int id) const {
    return static_cast<QCheckBox*>(field(id));
}

bool CFToPolygonsDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString text(edit(k_id_tolerance)->text().trimmed().toStdString());
    if (!ddv_dimension(&dx, k_id_tolerance, text))
        return false;
    converter_->gap_tolerance = VALUE_WITH_UNITS(text);
    g_app_settings.set(settings_field::f_to_polygons_autoset,
                       uint8_t(check(k_id_autoset)->isChecked() ? 1 : 0));
    converter_->break_first = check(k_id_overlap)->isChecked() ? 1 : 0;
    converter_->group = check(k_id_nest)->isChecked() ? 1 : 0;
    for (int k = 0; k < 3; ++k)
        if (holes_[k]->isChecked())
            converter_->grouping_mode = k_hole_modes[k];
    return true;
}
