#include "export/ui/CExportSamOptions.h"

#include "foundation/coord_text.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdlib>

namespace {
// An M code shown empty when it is 0.
QString m_code_text(int32_t code) {
    return code == 0 ? QString() : QString::number(code);
}
} // namespace

CExportSamOptions::CExportSamOptions(NC_EXPORT_OPTIONS* options, lPOINT cursor)
    : CPropertyPage("Sieb + Meyer Options", 1857), options_(options) {
    auto* layout = new QVBoxLayout(this);
    const NC_EXPORT_OPTIONS& o = *options;
    zero_set_ = add_named_check(this, layout, "zeroSet", "Offset (&Zero Set)", o.zero_set != 0);
    layout->addWidget(
        new QLabel(QString::fromUtf8(
                       ("M49,FA from cursor: " + point_to_xy_text(cursor.x, cursor.y)).GetString()),
                   this));
    time_stamp_ = add_named_check(this, layout, "timeStamp", "Time stamp &header",
                                  o.format.nc_flags & NC_TIME_STAMP);
    auto* form = new QFormLayout;
    top_ = new QLineEdit(m_code_text(o.top_m), this);
    top_->setObjectName("topM");
    bottom_ = new QLineEdit(m_code_text(o.bottom_m), this);
    bottom_->setObjectName("bottomM");
    form->addRow("At To&p:", top_);
    form->addRow("At B&ottom:", bottom_);
    layout->addLayout(form);
    parameters_ = add_named_check(this, layout, "parameters", "&F, S, R, N parameters, if present",
                                  o.parameter_flags & NC_PARAM_TOOL_TABLE);
    negative_ =
        add_named_check(this, layout, "negativeRout", "&Rout tool diameters as negative numbers",
                        o.negative_rout_diameters != 0);
    integer_feed_ = add_named_check(this, layout, "integerFeed", "Table feed (F) as &integer",
                                    o.integer_feed != 0);
    g11_ = add_radio_group(this, layout, "g11", "G11",
                           {"Omitted", "For all paths", "Only for last path"},
                           o.g11_mode <= 2 ? o.g11_mode : 0);
    layout->addStretch();
}

void CExportSamOptions::OnOK() {
    NC_EXPORT_OPTIONS& o = *options_;
    o.zero_set = zero_set_->isChecked() ? 1 : 0;
    o.format.nc_flags = with_bits(o.format.nc_flags, NC_TIME_STAMP, time_stamp_->isChecked());
    o.top_m = std::atoi(top_->text().toUtf8().constData());
    o.bottom_m = std::atoi(bottom_->text().toUtf8().constData());
    o.parameter_flags = with_bits(o.parameter_flags, NC_PARAM_TOOL_TABLE, parameters_->isChecked());
    o.negative_rout_diameters = negative_->isChecked() ? 1 : 0;
    o.integer_feed = integer_feed_->isChecked() ? 1 : 0;
    if (checked_index(g11_) >= 0)
        o.g11_mode = uint8_t(checked_index(g11_));
}
