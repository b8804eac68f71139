/*
 * Runs the overlap sheet on local copies of g_overlap's margin, operation and flags, which go back
 * to g_overlap only after OK. The pages hold pointers to these copies, while the shared layer page
 * gets g_overlap.layers itself. COverlapPage fills its fields when it is built, DoDataExchange
 * checks the margin text, and OnOK stores the margin and the index of the checked button, which
 * run_overlap_sheet turns into an operation code.
 */
#include "analyses/ui/COverlapSheet.h"

#include "analyses/overlap/trace_pad_overlap.h"
#include "analyses/ui/length_field.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "database/LYDESC.h"
#include "database/dialog_validators.h"
#include "editing/tool_layers.h"
#include "fabrication/ui/CToolLayers.h"
#include "fabrication/ui/CToolOptions.h"
#include "fabrication/ui/fill_pages.h"
#include "foundation/coord_text.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

CString typed(const QLineEdit* edit) {
    return CString(edit->text().trimmed().toStdString().c_str());
}

// The position in this table is the index that overlap_code_of_radio receives, so moving a text
// changes what its button does: "Transfer traces covered by pads" is index 2. The page's button
// array has room for eleven.
const char* const k_radio_texts[k_overlap_radio_count] = {
    "Transfer &duplicate pads and traces",
    "&Transfer dangling traces",
    "Transfer traces &covered by pads",
    "Transfer traces obstructed by pad&s",
    "Retract traces that cover &holes",
    "Retract traces to &inside pad borders",
    "Retract traces to &outside pad borders",
    "&Extend traces from pad borders to pad centers",
    "Extend tr&aces from inside pads to pad centers",
    "E&xtend traces at endpoints",
    "&Replace linear chains of traces with one trace",
};

} // namespace

COverlapPage::COverlapPage(OVERLAP_SHEET_VALUES* values)
    : CPropertyPage("Operation", 360), values_(values) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* group_layout = new QVBoxLayout(group);
    for (int k = 0; k < k_overlap_radio_count; ++k) {
        radios_[k] = new QRadioButton(k_radio_texts[k], group);
        group_layout->addWidget(radios_[k]);
    }
    add(k_id_radio, radios_[0]);
    // An index outside the table, such as -1, checks button 0, so the page opens with an operation
    // chosen.
    radios_[values->radio >= 0 && values->radio < k_overlap_radio_count ? values->radio : 0]
        ->setChecked(true);
    layout->addWidget(group);
    auto* form = new QFormLayout;
    margin_ = add(k_id_margin, db_length_edit(values->margin, this));
    form->addRow("Element &margin:", margin_);
    layout->addLayout(form);
    layout->addStretch();
}

// Loading does nothing, since the constructor has filled the field. Saving only checks the margin;
// OnOK parses the same text again to store it.
bool COverlapPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    return exchange_length_text(dx, k_id_margin, typed(margin_), "coordinate", ddv_coordinate);
}

void COverlapPage::OnOK() {
    values_->margin = parse_length(typed(margin_));
    for (int k = 0; k < k_overlap_radio_count; ++k)
        if (radios_[k]->isChecked())
            values_->radio = k;
}

bool run_overlap_sheet(QWidget* parent, const std::function<bool()>& save_milestone) {
    uint8_t flags = g_overlap.flags;
    OVERLAP_SHEET_VALUES values;
    values.margin = g_overlap.margin;
    values.radio = overlap_radio_of_code(g_overlap.code, flags);
    CPropertySheet sheet(parent, "Overlap");
    sheet.add_page(
        new CToolLayers(0, &g_overlap.layers, 0, &flags, OVERLAP_CLEAR_DESTINATION, nullptr));
    auto* options = new CToolOptions(&flags, 0, OVERLAP_IN_FRAME, OVERLAP_MILESTONE);
    sheet.add_page(options);
    sheet.add_page(new COverlapPage(&values));
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    options->Apply(save_milestone);
    // The call gets a pointer to flags and may change them, so g_overlap.flags is stored after it.
    const int code = overlap_code_of_radio(values.radio, &flags);
    if (code < 0)
        return false; // the page offers no other index
    g_overlap.code = uint8_t(code);
    g_overlap.flags = flags;
    g_overlap.margin = values.margin;
    LAYER_CHOOSER_BASE picked;
    picked.init_from_predicate(is_layer_picked, 0);
    run_trace_pad_overlap(picked, g_destination_layer);
    return true;
}
