/*
 * The page's state comes from hpgl_flags and hpgl_first_new_dcode, and goes back to them in
 * store(). The D code takes a detour: DoDataExchange reads the edit box into value_, and store()
 * writes value_ without looking at the box again. The saving exchange must therefore run before
 * store(), or the old number is written.
 */
#include "gerber_nc_import/ui/CImportHpglOptions.h"

#include "app/dialog_exchange.h"
#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CImportHpglOptions::CImportHpglOptions() : CPropertyPage("HPGL", 1116) {
    using namespace settings_field;
    const uint8_t flags = g_app_settings.get(hpgl_flags);
    value_ = g_app_settings.get(hpgl_first_new_dcode);
    auto* layout = new QVBoxLayout(this);
    // The bit and the button index run opposite ways: bit 4 set means pads, which is button 0.
    // store() tests for index 0 for the same reason.
    zero_length_ = add_radio_group(this, layout, "zeroLength", "Zero-Length Draws",
                                   {"&Make pads", "I&gnore"}, (flags & 4) ? 0 : 1);
    auto* form = new QFormLayout;
    first_dcode_ = add(1280, new QLineEdit(this));
    first_dcode_->setText(QString::number(value_));
    form->addRow("&First new D Code:", first_dcode_);
    layout->addLayout(form);
    ignore_ip_ = add_named_check(this, layout, "ignoreIp", "Ignore &IP commands", flags & 1);
    isotropic_ = add_named_check(this, layout, "isotropic", "Isotropic &scaling", flags & 2);
    text_dcode_ = add_named_check(this, layout, "textDcode", "&Auto-Select text D Code", flags & 8);
    ignore_fills_ =
        add_named_check(this, layout, "ignoreFills", "Ignore &polygon fills", flags & 0x20);
    layout->addStretch();
}

bool CImportHpglOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    return exchange_int(dx, CString(first_dcode_->text().toUtf8().constData()), &value_, 10, 99899);
}

void CImportHpglOptions::store() const {
    using namespace settings_field;
    // The five masks cover 0x2F, and the other bits come through from the stored byte. A stored
    // 0x15 with pads and isotropic scaling chosen alone becomes 0x10 + 4 + 2 = 0x16.
    uint8_t flags = g_app_settings.get(hpgl_flags);
    flags = with_bits(flags, 4, checked_index(zero_length_) == 0);
    flags = with_bits(flags, 1, ignore_ip_->isChecked());
    flags = with_bits(flags, 2, isotropic_->isChecked());
    flags = with_bits(flags, 8, text_dcode_->isChecked());
    flags = with_bits(flags, 0x20, ignore_fills_->isChecked());
    g_app_settings.set(hpgl_flags, flags);
    g_app_settings.set(hpgl_first_new_dcode, value_);
}
