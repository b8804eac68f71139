#include "layers_dcodes/ui/CUniqueShapesDlg.h"

#include "database/dialog_validators.h"
#include "layers_dcodes/dcode_transcoding.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

CUniqueShapesDlg::CUniqueShapesDlg(UNIQUE_SHAPES_PARAMS* params, QWidget* parent)
    : CExchangeDialog(parent, 0), params_(params) {
    setWindowTitle("Similar Shapes Consolidation");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* tolerance =
        add(k_id_tolerance,
            new QLineEdit(QString::fromLatin1(params->tolerance.to_text().GetString())));
    form->addRow("&Tolerance:", tolerance);
    layout->addLayout(form);
    auto* group = new QGroupBox("Shapes types to consolidate", this);
    auto* boxes = new QVBoxLayout(group);
    auto* drill = add(k_id_drill_tools, new QCheckBox("&N type", group));
    auto* other = add(k_id_other_shapes, new QCheckBox("&Other (non-N type)", group));
    drill->setChecked(params->flags & k_unique_drill_tools);
    other->setChecked(params->flags & k_unique_other_shapes);
    boxes->addWidget(drill);
    boxes->addWidget(other);
    layout->addWidget(group);
    auto* visible = add(k_id_visible_only, new QCheckBox("In &Visible Layers Only", this));
    visible->setChecked(params->flags & k_unique_active_layers);
    layout->addWidget(visible);
    add_ok_cancel(layout);
}

bool CUniqueShapesDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString text(edit(k_id_tolerance)->text().toStdString());
    if (!ddv_dimension(&dx, k_id_tolerance, text))
        return false;
    auto checked = [&](int id) { return static_cast<QCheckBox*>(field(id))->isChecked(); };
    params_->tolerance = VALUE_WITH_UNITS(text);
    params_->flags = uint8_t((checked(k_id_other_shapes) ? k_unique_other_shapes : 0) |
                             (checked(k_id_drill_tools) ? k_unique_drill_tools : 0) |
                             (checked(k_id_visible_only) ? k_unique_active_layers : 0));
    return true;
}
