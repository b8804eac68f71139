/*
 * Edits how polygons are exported: one of three ways, spread over two settings, plus the D code of
 * the fill. The constructor fills the controls, and load() enables or disables them by the sheet's
 * live X2 choice. DoDataExchange parses the D code into fill_dcode_, and OnOK stores that number
 * and not the edit's text, so the exchange has to run before OnOK.
 */
#include "export/ui/CPolygonsPage.h"

#include "app/dialog_exchange.h"
#include "export/export_settings.h"
#include "export/ui/CGerberFileFormat.h"
#include "layers_dcodes/ui/CBrowseDCode.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int k_id_fill_dcode = 1351;
}

CPolygonsPage::CPolygonsPage() : CPropertyPage("Polygons", 516) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Use G36 / G37", this);
    auto* column = new QVBoxLayout(group);
    const char* texts[3] = {"&Fill with traces", "Put holes in &scratch layer",
                            "&Decompose into strips if holes exist"};
    const int ids[3] = {1841, 1840, 1839};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = add(ids[i], new QRadioButton(texts[i], group));
        column->addWidget(buttons_[i]);
    }
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    dcode_ = add(k_id_fill_dcode, new QLineEdit(this));
    auto* browse_button = add(1346, new QPushButton("<--- &Browse...", this));
    connect(browse_button, &QPushButton::clicked, this, [this] { browse(); });
    row->addWidget(dcode_);
    row->addWidget(browse_button);
    layout->addLayout(row);
    layout->addStretch();

    const APP_SETTINGS& a = g_app_settings;
    fill_dcode_ = a.get(settings_field::export_fill_dcode);
    dcode_->setText(QString::number(fill_dcode_));
    // fill_with_traces decides first, and FIELD_STRIPS counts only when it is zero: 1 with the
    // strips bit set gives choice 0, 0 with the bit set gives 2, and 0 with it clear gives 1.
    set_choice(a.get(settings_field::fill_with_traces)                           ? 0
               : (a.get(settings_field::export_field_flags) & FIELD_STRIPS) != 0 ? 2
                                                                                 : 1);
}

int CPolygonsPage::choice() const {
    for (int i = 0; i < 3; ++i)
        if (buttons_[i]->isChecked())
            return i;
    return 2;
}

void CPolygonsPage::set_choice(int choice) {
    buttons_[choice >= 0 && choice <= 2 ? choice : 2]->setChecked(true);
}

void CPolygonsPage::load() {
    enable_controls(!x2_selected_in_sheet(*this));
}

void CPolygonsPage::browse() {
    browse_dcode_into_edit(dcode_, this);
}

bool CPolygonsPage::DoDataExchange(DATA_EXCHANGE& dx) {
    // The D code has to lie in 10 to 99999, so 9 is refused; failed_id then tells the caller which
    // control was at fault.
    if (exchange_int(dx, CString(dcode_->text().toUtf8().constData()), &fill_dcode_, 10, 99999))
        return true;
    dx.failed_id = k_id_fill_dcode;
    return false;
}

void CPolygonsPage::OnOK() {
    const int c = choice();
    g_app_settings.set(settings_field::fill_with_traces, c == 0 ? 1 : 0);
    // Filling with traces leaves FIELD_STRIPS as stored, so the earlier preference between scratch
    // holes and strips is still there when the user returns to regions.
    if (c != 0)
        g_app_settings.set(settings_field::export_field_flags,
                           with_bits(g_app_settings.get(settings_field::export_field_flags),
                                     FIELD_STRIPS, c == 2));
    g_app_settings.set(settings_field::export_fill_dcode, fill_dcode_);
}
