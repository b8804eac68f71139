/*
 * Edits the x and y of an aperture owned by the caller, as a diameter and a target type. The
 * constructor copies the values into the fields, and DoDataExchange writes them back when saving,
 * so the aperture must outlive the dialog.
 */
#include "layers_dcodes/ui/CTargetDialog.h"

#include "app/dialog_exchange.h"
#include "database/APERTURE.h"
#include "database/dialog_validators.h"
#include "foundation/coord_text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The position of a name is the value stored in y, so the order must not change. Some names occur
// twice and are told apart by the index shown before them.
const char* const k_target_names[15] = {"RPG cross (negative)",
                                        "RPG cross (positive)",
                                        "RPG butterfly",
                                        "RPG butterfly",
                                        "Butterfly",
                                        "Butterfly",
                                        "Crosshair",
                                        "Square with square hole",
                                        "Diamond with diamond hole",
                                        "Drill symbol",
                                        "Diagonal cross",
                                        "Right arrow",
                                        "Up arrow",
                                        "Left arrow",
                                        "Down arrow"};

} // namespace

CTargetDialog::CTargetDialog(APERTURE* aperture, QWidget* parent)
    : CExchangeDialog(parent, 183), aperture_(aperture) {
    setWindowTitle("Target");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* diameter = new QLineEdit(QString::fromLatin1(db_length_text(aperture->x).GetString()));
    auto* type = new QComboBox(this);
    for (int i = 0; i < 15; ++i)
        // Four blanks after a one-digit index, two after a two-digit one.
        type->addItem(QString("%1%2%3").arg(i).arg(i < 10 ? "    " : "  ").arg(k_target_names[i]));
    // A y outside 0 to 14 is shown as type 0, and OK then stores 0 unless another type is picked.
    type->setCurrentIndex(aperture->y >= 0 && aperture->y < 15 ? aperture->y : 0);
    add_field(k_id_diameter, diameter);
    add_field(k_id_type, type);
    form->addRow("&Diameter:", diameter);
    form->addRow("&Type:", type);
    layout->addLayout(form);
    add_ok_cancel(layout);
}

bool CTargetDialog::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString text(edit(k_id_diameter)->text().toStdString());
    // The check comes before both assignments, so a rejected diameter leaves the aperture
    // unchanged.
    if (!ddv_dimension(&dx, k_id_diameter, text))
        return false;
    aperture_->x = parse_length(text);
    aperture_->y = static_cast<QComboBox*>(field(k_id_type))->currentIndex();
    return true;
}
