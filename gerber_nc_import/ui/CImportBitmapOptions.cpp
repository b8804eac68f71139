/*
 * Lets the user choose which pixels are copper and where white starts; the constructor fills the
 * controls from the settings, and DoDataExchange stores them when it is called for saving.
 */
#include "gerber_nc_import/ui/CImportBitmapOptions.h"

#include "app/dialog_exchange.h"
#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CImportBitmapOptions::CImportBitmapOptions(QWidget* parent) : CExchangeDialog(parent, 1854) {
    using namespace settings_field;
    setWindowTitle("Import Bitmap Options");
    setObjectName("bitmapImportOptions");
    auto* layout = new QVBoxLayout(this);
    // Bit 0 set means that darker pixels are copper, which is button 0, hence the reversed 0 and
    // 1.
    copper_ = add_radio_group(this, layout, "copper",
                              "Treat as copper pixels that are:", {"&Darker", "&Lighter"},
                              (g_app_settings.get(bitmap_options) & 1) ? 0 : 1);
    auto* row = new QHBoxLayout;
    white_ = new QLineEdit(this);
    add_field(1280, white_);
    CString text;
    // The text is rounded to one decimal, so a stored 49.96 shows as 50.0 and OK then stores 50.
    text.Format("%.1f", g_app_settings.get(bitmap_white_threshold));
    white_->setText(text.GetString());
    row->addWidget(new QLabel("&White starts at:", this));
    row->addWidget(white_);
    row->addWidget(new QLabel("% intensity", this));
    layout->addLayout(row);
    add_ok_cancel(layout);
}

bool CImportBitmapOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    using namespace settings_field;
    if (!dx.saving)
        return true;
    double white = 0;
    // The number is checked before anything is stored, so a refused entry leaves both settings
    // unchanged.
    if (!exchange_double(
            dx, CString(white_->text().toUtf8().constData()), &white,
            [](double v) { return v >= 0.0 && v <= 100.0; }, "0.0 to 100.0"))
        return false;
    uint8_t options = g_app_settings.get(bitmap_options);
    // Only bit 0 changes: options of 6 become 7 for darker, and 7 becomes 6 for lighter.
    options = uint8_t(checked_index(copper_) == 0 ? (options | 1) : (options & ~1));
    g_app_settings.set(bitmap_options, options);
    g_app_settings.set(bitmap_white_threshold, white);
    return true;
}
