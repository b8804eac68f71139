#include "layers_dcodes/ui/CThermalDialog.h"

#include "app/dialog_exchange.h"
#include "database/APERTURE.h"
#include "database/THERMAL_PARAMS.h"
#include "database/dialog_validators.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>
#include <cstdlib>

CThermalDialog::CThermalDialog(APERTURE* aperture, QWidget* parent)
    : CExchangeDialog(parent, 179), aperture_(aperture) {
    setWindowTitle("Thermal");
    const THERMAL_PARAMS p = THERMAL_PARAMS::from_aperture(*aperture);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto row = [&](int id, const char* label, const CString& text) {
        auto* e = new QLineEdit(QString::fromLatin1(text.GetString()), this);
        add_field(id, e);
        form->addRow(label, e);
    };
    row(k_id_outer, "&Outer diameter:", db_length_text(p.outer));
    row(k_id_inner, "&Inner diameter:", db_length_text(p.inner));
    row(k_id_cuts, "&Number of cuts:", format_cstring("%d", p.cuts));
    row(k_id_cut, "&Cut width:", db_length_text(p.cut));
    row(k_id_angle, "First cut &angle:", format_cstring("%.10g", p.angle));
    layout->addLayout(form);
    add_ok_cancel(layout);
}

void CThermalDialog::accept() {
    // A cut below 8 mils is asked about before anything is read; No ends the dialog unchanged.
    const CString cut(edit(k_id_cut)->text().toStdString());
    DATA_EXCHANGE check(true);
    if (ddv_dimension(&check, k_id_cut, cut) && parse_length(cut) < 8 * g_db_units_per_mil &&
        !ask_warning(9, 1)) {
        reject();
        return;
    }
    CExchangeDialog::accept();
}

bool CThermalDialog::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    auto text = [&](int id) { return CString(edit(id)->text().toStdString()); };
    for (int id : {k_id_outer, k_id_inner, k_id_cut})
        if (!ddv_dimension(&dx, id, text(id)))
            return false;
    int32_t cuts = 0;
    if (!exchange_int_field(dx, k_id_cuts, text(k_id_cuts), &cuts, 1, 8))
        return false;
    CString angle_text = text(k_id_angle);
    angle_text.Trim();
    char* end = nullptr;
    errno = 0;
    const double angle = std::strtod(angle_text.GetString(), &end);
    if (angle_text.IsEmpty() || *end != '\0' || errno == ERANGE || !std::isfinite(angle))
        return dx.fail(k_id_angle, "Please enter a number.");
    THERMAL_PARAMS p;
    p.outer = parse_length(text(k_id_outer));
    p.inner = parse_length(text(k_id_inner));
    p.cut = parse_length(text(k_id_cut));
    p.cuts = cuts;
    p.angle = angle;
    APERTURE made;
    if (!make_thermal_aperture(made, p))
        return dx.fail(k_id_cut, "These values give no thermal");
    *aperture_ = made;
    return true;
}
