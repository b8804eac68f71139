#include "app/dialogs/CSelectPadsByRatio.h"

#include "app/modal_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString qt(const CString& s) {
    return QString::fromUtf8(s.GetString());
}

CString text_of(const QWidget* w) {
    const auto* e = qobject_cast<const QLineEdit*>(w);
    return e ? CString(e->text().toStdString()) : CString();
}

} // namespace

CSelectPadsByRatio::CSelectPadsByRatio(QWidget* parent) : CExchangeDialog(parent, 898) {
    setWindowTitle("Select Pads/Polygons By Ratio In Current Layer");
    const RATIO_CHOICE kept = RATIO_CHOICE::from_settings();
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    auto* thickness = new QLineEdit(qt(kept.wall_thickness), this);
    add_field(k_id_wall_thickness, thickness);
    form->addRow("&Wall Thickness:", thickness);
    layout->addLayout(form);

    // The ratio to test, each with its threshold beside it.
    auto* ratios = new QGridLayout;
    auto* aspect = new QRadioButton("&Aspect Ratio:", this);
    auto* area = new QRadioButton("A&rea Ratio:", this);
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(aspect, 0);
    kinds->addButton(area, 1);
    (kept.kind == 1 ? area : aspect)->setChecked(true);
    auto* aspect_edit = new QLineEdit(qt(kept.aspect_ratio), this);
    auto* area_edit = new QLineEdit(qt(kept.area_ratio), this);
    add_field(k_id_aspect_radio, aspect);
    add_field(k_id_area_radio, area);
    add_field(k_id_aspect_ratio, aspect_edit);
    add_field(k_id_area_ratio, area_edit);
    ratios->addWidget(aspect, 0, 0);
    ratios->addWidget(aspect_edit, 0, 1);
    ratios->addWidget(area, 1, 0);
    ratios->addWidget(area_edit, 1, 1);
    layout->addLayout(ratios);

    auto* sides = new QGroupBox("Select Pads That Are", this);
    auto* side_row = new QHBoxLayout(sides);
    auto* larger = new QRadioButton("&Larger", sides);
    auto* smaller = new QRadioButton("&Smaller", sides);
    auto* side_group = new QButtonGroup(this);
    side_group->addButton(larger, 0);
    side_group->addButton(smaller, 1);
    (kept.side == 1 ? smaller : larger)->setChecked(true);
    add_field(k_id_larger_radio, larger);
    add_field(k_id_smaller_radio, smaller);
    side_row->addWidget(larger);
    side_row->addWidget(smaller);
    layout->addWidget(sides);

    auto* note = new QLabel("Intended usage is for solderpaste or stencil layers,\n"
                            "but can be used on any layer.\nPads and polygons only.",
                            this);
    layout->addWidget(note);
    add_ok_cancel(layout);
}

QRadioButton* CSelectPadsByRatio::radio(int id) const {
    return qobject_cast<QRadioButton*>(field(id));
}

RATIO_CHOICE CSelectPadsByRatio::choice() const {
    RATIO_CHOICE c;
    c.kind = radio(k_id_area_radio)->isChecked() ? 1 : 0;
    c.side = radio(k_id_smaller_radio)->isChecked() ? 1 : 0;
    c.wall_thickness = text_of(field(k_id_wall_thickness));
    c.aspect_ratio = text_of(field(k_id_aspect_ratio));
    c.area_ratio = text_of(field(k_id_area_ratio));
    return c;
}

bool CSelectPadsByRatio::DoDataExchange(DATA_EXCHANGE& dx) {
    return exchange_pads_by_ratio(dx, choice());
}

bool run_select_pads_by_ratio_dialog() {
    CSelectPadsByRatio dialog(QApplication::activeWindow());
    return run_modal(dialog) == QDialog::Accepted;
}
