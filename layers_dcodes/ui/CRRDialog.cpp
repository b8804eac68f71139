/*
 * Edits the three lengths of a rounded rectangle in the caller's APERTURE. The constructor turns
 * the stored values into text, and DoDataExchange checks the fields and parses them back when
 * saving. The aperture is written only after all three checks have passed, so a refused field
 * leaves it as it was.
 */
#include "layers_dcodes/ui/CRRDialog.h"

#include "app/dialog_exchange.h"
#include "database/APERTURE.h"
#include "database/dialog_validators.h"
#include "foundation/coord_text.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CRRDialog::CRRDialog(APERTURE* aperture, QWidget* parent)
    : CExchangeDialog(parent, 182), aperture_(aperture) {
    setWindowTitle("Rounded Rectangle");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const int32_t radius = static_cast<int32_t>(aperture->data);
    const std::pair<int, int32_t> rows[] = {
        {k_id_x, aperture->x}, {k_id_y, aperture->y}, {k_id_radius, radius}};
    const char* labels[] = {"&X dimension:", "&Y dimension:", "Corner &radius:"};
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(QString::fromLatin1(db_length_text(rows[i].second).GetString()));
        add_field(rows[i].first, e);
        form->addRow(labels[i], e);
    }
    layout->addLayout(form);
    add_ok_cancel(layout);
}

bool CRRDialog::DoDataExchange(DATA_EXCHANGE& dx) {
    // The constructor has already filled the fields, so the loading pass has nothing to do.
    if (!dx.saving)
        return true;
    auto text = [&](int id) { return CString(edit(id)->text().toStdString()); };
    for (int id : {k_id_radius, k_id_x, k_id_y})
        if (!ddv_dimension(&dx, id, text(id)))
            return false;
    aperture_->x = parse_length(text(k_id_x));
    aperture_->y = parse_length(text(k_id_y));
    aperture_->data = static_cast<uintptr_t>(parse_length(text(k_id_radius)));
    return true;
}
