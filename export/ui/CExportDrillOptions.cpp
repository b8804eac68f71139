#include "export/ui/CExportDrillOptions.h"

#include "gerber_nc_import/ui/option_controls.h"

#include <QCheckBox>
#include <QVBoxLayout>

CExportDrillOptions::CExportDrillOptions(NC_EXPORT_OPTIONS* options)
    : CPropertyPage("Options", 1855), options_(options) {
    auto* layout = new QVBoxLayout(this);
    const uint8_t flags = options->format.nc_flags;
    both_ =
        add_named_check(this, layout, "bothXY", "&Both X and Y in each block", flags & NC_BOTH_XY);
    codes_ =
        add_named_check(this, layout, "srCodes", "Step &And Repeat codes", flags & NC_SR_CODES);
    parameters_ = add_named_check(this, layout, "toolParameters", "&Tool parameters header/trailer",
                                  flags & NC_TOOL_PARAMETERS);
    layout->addStretch();
}

void CExportDrillOptions::OnOK() {
    uint8_t& flags = options_->format.nc_flags;
    flags = with_bits(flags, NC_BOTH_XY, both_->isChecked());
    flags = with_bits(flags, NC_SR_CODES, codes_->isChecked());
    flags = with_bits(flags, NC_TOOL_PARAMETERS, parameters_->isChecked());
}
