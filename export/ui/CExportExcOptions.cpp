#include "export/ui/CExportExcOptions.h"

#include "foundation/coord_text.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

CExportExcOptions::CExportExcOptions(NC_EXPORT_OPTIONS* options, lPOINT cursor)
    : CPropertyPage("Excellon Options", 1856), options_(options) {
    auto* layout = new QVBoxLayout(this);
    const NC_EXPORT_OPTIONS& o = *options;
    format_ = add_radio_group(this, layout, "format", "Format", {"Format 1", "Format 2"},
                              o.format1 ? 0 : 1);
    zero_set_ = add_named_check(this, layout, "zeroSet", "Offset (&Zero Set)", o.zero_set != 0);
    layout->addWidget(new QLabel(
        QString::fromUtf8(("G93 from cursor: " + point_to_xy_text(cursor.x, cursor.y)).GetString()),
        this));
    repeat_blocks_ =
        add_named_check(this, layout, "repeatBlocks", "&R Repeat Blocks (for step and repeat)",
                        !(o.format.nc_flags & NC_SR_AS_OFFSETS));
    inch_metric_ = add_named_check(this, layout, "inchMetric", "&INCH/METRIC line",
                                   o.format.nc_flags & NC_INCH_METRIC_LINE);
    omit_mn_ = add_named_check(this, layout, "omitMn", "Omit m.n (00.000...)", o.omit_mn != 0);
    g90_ = add_named_check(this, layout, "g90", "G&90/G91 and M71/M72", o.g90_m71 != 0);
    parameters_ =
        add_named_check(this, layout, "parameters", "&F, S, B, H, Z parameters, if present",
                        o.parameter_flags & NC_PARAM_TOOL_TABLE);
    m16_ = add_radio_group(this, layout, "m16", "M16",
                           {"Omitted", "For all paths", "Only for last path"},
                           o.m16_mode <= 2 ? o.m16_mode : 0);
    layout->addStretch();
}

void CExportExcOptions::OnOK() {
    NC_EXPORT_OPTIONS& o = *options_;
    o.format1 = checked_index(format_) == 0 ? 1 : 0;
    o.zero_set = zero_set_->isChecked() ? 1 : 0;
    o.format.nc_flags =
        with_bits(o.format.nc_flags, NC_SR_AS_OFFSETS, !repeat_blocks_->isChecked());
    o.format.nc_flags =
        with_bits(o.format.nc_flags, NC_INCH_METRIC_LINE, inch_metric_->isChecked());
    o.omit_mn = omit_mn_->isChecked() ? 1 : 0;
    o.g90_m71 = g90_->isChecked() ? 1 : 0;
    o.parameter_flags = with_bits(o.parameter_flags, NC_PARAM_TOOL_TABLE, parameters_->isChecked());
    if (checked_index(m16_) >= 0)
        o.m16_mode = uint8_t(checked_index(m16_));
}
