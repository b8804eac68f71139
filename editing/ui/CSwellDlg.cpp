/*
 * Asks for the amount and options of a swell. The constructor shows the current SWELL_PARAMS, the
 * transcode range and the stored flags; a saving DoDataExchange checks the amount and the range,
 * then writes all three back. The caller owns the SWELL_PARAMS and must keep it alive as long as
 * the dialog.
 */
#include "editing/ui/CSwellDlg.h"

#include "database/DCODES_LIST.h"
#include "database/dialog_validators.h"
#include "editing/scale_swell.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

CSwellDlg::CSwellDlg(SWELL_PARAMS* params, QWidget* parent)
    : CExchangeDialog(parent, 486), params_(params) {
    setWindowTitle("Swell Selection");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("&By:",
                 add(k_id_amount, new QLineEdit(QString::fromLatin1(params->text().GetString()))));
    layout->addLayout(form);
    layout->addWidget(new QLabel("Can be positive or negative (to inflate or deflate).\nIf ended "
                                 "with %, will swell by percent of existing size.",
                                 this));
    auto* range_form = new QFormLayout;
    range_form->addRow("&Transcode to:",
                       add(k_id_range, new QLineEdit(QString::fromLatin1(
                                           format_dcode_range(swell_range()).GetString()))));
    layout->addLayout(range_form);
    const uint8_t flags = g_app_settings.get(settings_field::swell_flags);
    auto* all = add(k_id_transcode_all, new QCheckBox("Transcode &all swelled D Codes", this));
    all->setChecked(flags & k_swell_transcode_all);
    layout->addWidget(all);
    auto* sharp =
        add(k_id_sharp_corners, new QCheckBox("Avoid &rounded corners for polygons", this));
    sharp->setChecked(flags & k_swell_sharp_corners);
    layout->addWidget(sharp);
    add_ok_cancel(layout);
}

bool CSwellDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString amount_text(edit(k_id_amount)->text().trimmed().toStdString());
    double percent = 0.0;
    // The result has three cases: negative for a malformed percentage, zero for text that is not a
    // percentage, positive for a valid one with its number in percent. Only the zero case goes on
    // to the coordinate check.
    const int percent_form = parse_swell_percent(amount_text, percent);
    if (percent_form < 0) {
        CString message;
        message.Format("%s is not a valid percentage", amount_text.GetString());
        return dx.fail(k_id_amount, message);
    }
    if (percent_form == 0 && !ddv_coordinate(&dx, k_id_amount, amount_text))
        return false;
    // The range is parsed into a local and checked before the first store below, so a bad range
    // leaves the parameters and settings as they were even when the amount was good.
    DC_RANGE range;
    if (!ddv_dcode_range(&dx, k_id_range, CString(edit(k_id_range)->text().toStdString()), range))
        return false;
    // is_percent selects which of the two members is valid; the other one is not updated here and
    // may hold an older value.
    params_->is_percent = percent_form > 0;
    if (params_->is_percent)
        params_->percent = percent;
    else
        params_->length = VALUE_WITH_UNITS(amount_text);
    set_swell_range(range);
    // Built up from zero, so a cleared box clears its bit in the setting.
    uint8_t flags = 0;
    if (static_cast<QCheckBox*>(field(k_id_transcode_all))->isChecked())
        flags |= k_swell_transcode_all;
    if (static_cast<QCheckBox*>(field(k_id_sharp_corners))->isChecked())
        flags |= k_swell_sharp_corners;
    g_app_settings.set(settings_field::swell_flags, flags);
    return true;
}
