#include "fabrication/ui/CRoundChamfersDlg.h"

#include "database/dialog_validators.h"
#include "editing/polygon_edit.h"
#include "foundation/coord_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString length_text(int32_t db) {
    return QString::fromLatin1(db_to_text(db).GetString());
}

} // namespace

CRoundChamfersDlg::CRoundChamfersDlg(QWidget* parent) : CExchangeDialog(parent, 868) {
    setWindowTitle("Round Chamfer for Polygons");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Method", this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(add(k_id_by_radius, new QRadioButton("By &Radius:", group)), 0, 0);
    grid->addWidget(add(k_id_radius, new QLineEdit(length_text(round_chamfer_radius()), group)),
                    0, 1);
    grid->addWidget(add(k_id_by_offset, new QRadioButton("By &Offset:", group)), 1, 0);
    grid->addWidget(add(k_id_offset, new QLineEdit(length_text(round_chamfer_offset()), group)),
                    1, 1);
    layout->addWidget(group);
    auto* note = new QLabel("Arcs will be inserted where two straight edges meet.\nIf  \"By "
                            "Offset\" is picked then the distance from the vertex to the arc "
                            "cannot exceed the given value.",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    radio(g_round_chamfer_method == 1 ? k_id_by_offset : k_id_by_radius)->setChecked(true);
    add_ok_cancel(layout);
}

QRadioButton* CRoundChamfersDlg::radio(int id) const {
    return static_cast<QRadioButton*>(field(id));
}

bool CRoundChamfersDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const auto text = [&](int id) { return CString(edit(id)->text().trimmed().toStdString()); };
    if (!ddv_length(&dx, k_id_radius, text(k_id_radius)) ||
        !ddv_length(&dx, k_id_offset, text(k_id_offset)))
        return false;
    g_round_chamfer_method = radio(k_id_by_offset)->isChecked() ? 1 : 0;
    g_app_settings.set(settings_field::round_chamfer_radius, parse_length(text(k_id_radius)));
    g_app_settings.set(settings_field::round_chamfer_offset, parse_length(text(k_id_offset)));
    return true;
}
