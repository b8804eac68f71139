#include "export/ui/CDlgExportRoutOptions.h"

#include "database/dialog_validators.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int k_id_sagitta = 1335;
}

CDlgExportRoutOptions::CDlgExportRoutOptions(NC_EXPORT_OPTIONS* options)
    : CPropertyPage("Rout Options", 1858), options_(options) {
    auto* layout = new QVBoxLayout(this);
    const uint8_t bits = options->rout_options;
    compensation_ =
        add_radio_group(this, layout, "compensation", "Compensation",
                        {"Output using &G41 or G42", "Output in &displaced location (G40)"},
                        (bits & ROUT_G40) ? 1 : 0);
    relocate_ =
        add_named_check(this, layout, "relocate", "Relocate plunge from &vertex to mid-edge",
                        bits & ROUT_RELOCATE_PLUNGE);
    chords_ = add_named_check(this, layout, "chords", "&Convert arcs to chords",
                              bits & ROUT_ARCS_TO_CHORDS);
    auto* form = new QFormLayout;
    sagitta_ = add(
        k_id_sagitta,
        new QLineEdit(QString::fromUtf8(options->sagitta.to_text_with_unit().GetString()), this));
    form->addRow("&Sagitta:", sagitta_);
    layout->addLayout(form);
    small_arcs_ = add_named_check(this, layout, "smallArcs",
                                  "Only when arc radius is smaller than tool radius",
                                  bits & ROUT_SMALL_ARCS_ONLY);
    quadrants_ = add_named_check(this, layout, "quadrants", "Generate &quadrant arcs only",
                                 !(bits & ROUT_WHOLE_ARCS));
    table_feed_ = add_named_check(this, layout, "tableFeed", "Table &Feed (F)",
                                  options->parameter_flags & NC_PARAM_TABLE_FEED);
    all_g_ = add_named_check(this, layout, "allG", "G in every block", bits & ROUT_ALL_G);
    layout->addStretch();
}

bool CDlgExportRoutOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    return ddv_length(&dx, k_id_sagitta, CString(sagitta_->text().toUtf8().constData()));
}

void CDlgExportRoutOptions::OnOK() {
    NC_EXPORT_OPTIONS& o = *options_;
    uint8_t bits = o.rout_options;
    bits = with_bits(bits, ROUT_G40, checked_index(compensation_) == 1);
    bits = with_bits(bits, ROUT_RELOCATE_PLUNGE, relocate_->isChecked());
    bits = with_bits(bits, ROUT_ARCS_TO_CHORDS, chords_->isChecked());
    bits = with_bits(bits, ROUT_SMALL_ARCS_ONLY, small_arcs_->isChecked());
    bits = with_bits(bits, ROUT_WHOLE_ARCS, !quadrants_->isChecked());
    bits = with_bits(bits, ROUT_ALL_G, all_g_->isChecked());
    o.rout_options = bits;
    o.sagitta = VALUE_WITH_UNITS(CString(sagitta_->text().toUtf8().constData()));
    o.parameter_flags = with_bits(o.parameter_flags, NC_PARAM_TABLE_FEED, table_feed_->isChecked());
}
