/*
 * Edits the polygon id and fill polarity of an aperture, which are held in its x and y fields. The
 * constructor shows both values, and the saving exchange writes them back once the id has been
 * read.
 */
#include "layers_dcodes/ui/CFShapeDlg.h"

#include "app/dialog_exchange.h"
#include "database/APERTURE.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <climits>

CFShapeDlg::CFShapeDlg(APERTURE* aperture, QWidget* parent)
    : CExchangeDialog(parent, 444), aperture_(aperture) {
    setWindowTitle("Polygon Outline (F)");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* id = new QLineEdit(QString::number(aperture->x), this);
    auto* polarity = new QComboBox(this);
    polarity->addItems({"Auto", "POEX", "POIN"});
    // A y outside 0 to 2 is shown as "Auto": 5 selects index 0, and OK then stores 0. The order of
    // the items is the stored value, so it must not change.
    polarity->setCurrentIndex(aperture->y >= 0 && aperture->y <= 2 ? aperture->y : 0);
    add_field(k_id_polygon, id);
    add_field(k_id_polarity, polarity);
    form->addRow("Polygon &ID:", id);
    form->addRow("&Fill polarity:", polarity);
    layout->addLayout(form);
    add_ok_cancel(layout);
}

bool CFShapeDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    int32_t id = 0;
    if (!exchange_int_field(dx, k_id_polygon, CString(edit(k_id_polygon)->text().toStdString()),
                            &id, INT32_MIN, INT32_MIN))
        return false;
    if (!dx.saving)
        return true;
    aperture_->x = id;
    aperture_->y = static_cast<QComboBox*>(field(k_id_polarity))->currentIndex();
    return true;
}
