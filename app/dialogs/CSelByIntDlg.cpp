/*
 * Asks for two layers, a set of geometric relations and a margin, then selects the destination
 * elements that match. g_sel_by_int_options carries the choices from one opening to the next: the
 * constructor fills the controls from it and DoDataExchange writes it back after the margin passed
 * its check. run_select_by_intersection then reads the layers and flags from there, but takes the
 * margin in database units from the dialog.
 */
#include "app/dialogs/CSelByIntDlg.h"

#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/dialog_validators.h"
#include "foundation/coord_text.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "view/element_comparison.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SEL_BY_INT_OPTIONS g_sel_by_int_options;

namespace {

constexpr int k_id_reference = 1818;
constexpr int k_id_destination = 1819;
constexpr int k_id_margin = 1823;

// Ties a bit of the options' flags to its check box. The constructor, check and DoDataExchange all
// go through the table, so a row's flag and id must be unique.
struct RELATION_ROW {
    uint32_t flag;
    int id;
    const char* text;
};
// The polarity row must stay at index 4, because the constructor picks it by that position.
constexpr RELATION_ROW k_relations[] = {
    {0x001, 1820, "Completely &cover an element in R"},
    {0x002, 1821, "Are completely co&vered by an element in R"},
    {0x004, 1822, "&Intersect an element in R (partially)"},
    {0x008, 1111, "Are &outside all elements in R"},
    {0x100, 1959, "Check only elements at the same &polarity level (paint/scratch)"},
};

// The active layers that hold selected elements.
bool holds_selection(int layer) {
    // Table 1 holds the selected elements; a null head means the layer has none.
    return is_layer_active_with_data(layer) && ELEMENT_TABLES[1].layers[layer].head;
}

} // namespace

CSelByIntDlg::CSelByIntDlg(QWidget* parent) : CExchangeDialog(parent, 1817) {
    setWindowTitle("Select By Intersection");
    const SEL_BY_INT_OPTIONS& kept = g_sel_by_int_options;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Intersection between elements that are both selected and "
                                 "visible in chosen layers is computed.",
                                 this));
    auto* layers = new QGroupBox("Choose Layers", this);
    auto* grid = new QGridLayout(layers);
    reference_ = new CLayersCombo(layers);
    destination_ = new CLayersCombo(layers);
    // One set fills both combos, so reference and destination offer the same layers.
    LAYER_CHOOSER_BASE set;
    set.init_from_predicate(holds_selection, 0);
    reference_->set_selected(kept.reference_layer);
    reference_->FillFromSet(set);
    destination_->set_selected(kept.destination_layer);
    destination_->FillFromSet(set);
    add_field(k_id_reference, reference_);
    add_field(k_id_destination, destination_);
    auto* reference_label = new QLabel("&Reference Layer (R):", layers);
    reference_label->setBuddy(reference_);
    auto* destination_label = new QLabel("&Destination Layer (D):", layers);
    destination_label->setBuddy(destination_);
    grid->addWidget(reference_label, 0, 0);
    grid->addWidget(reference_, 0, 1);
    grid->addWidget(destination_label, 1, 0);
    grid->addWidget(destination_, 1, 1);
    layout->addWidget(layers);

    auto* relations =
        new QGroupBox("Include in new selection only Destination Layer elements that...", this);
    auto* rows = new QVBoxLayout(relations);
    for (const RELATION_ROW& r : k_relations) {
        // The polarity box does not belong to this group; it is added below the margin.
        if (r.flag == 0x100)
            continue;
        auto* box = new QCheckBox(r.text, relations);
        box->setChecked((kept.flags & r.flag) != 0);
        add_field(r.id, box);
        rows->addWidget(box);
    }
    layout->addWidget(relations);

    auto* margin_row = new QHBoxLayout;
    margin_ = new QLineEdit(
        QString::fromUtf8(format_real_trimmed(kept.margin, g_user_unit_decimals).GetString()),
        this);
    add_field(k_id_margin, margin_);
    auto* margin_label = new QLabel("&Margin:", this);
    margin_label->setBuddy(margin_);
    margin_row->addWidget(margin_label);
    margin_row->addWidget(margin_);
    margin_row->addWidget(new QLabel("(swells D for computation)", this));
    layout->addLayout(margin_row);

    const RELATION_ROW& polarity = k_relations[4];
    auto* same = new QCheckBox(polarity.text, this);
    same->setChecked((kept.flags & polarity.flag) != 0);
    add_field(polarity.id, same);
    layout->addWidget(same);
    add_ok_cancel(layout);
}

// Goes from flag to row to registered field; a flag without a row gives null.
QCheckBox* CSelByIntDlg::check(uint32_t flag) const {
    for (const RELATION_ROW& r : k_relations)
        if (r.flag == flag)
            return qobject_cast<QCheckBox*>(field(r.id));
    return nullptr;
}

bool CSelByIntDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    const CString text(margin_->text().toStdString());
    // The margin is checked before anything is stored, so a failure leaves the kept options as
    // they were. The id is the one margin_ is registered under, which lets accept find the field.
    if (!ddv_dimension(&dx, k_id_margin, text))
        return false;
    if (!dx.ok())
        return false;
    SEL_BY_INT_OPTIONS& kept = g_sel_by_int_options;
    kept.reference_layer = reference_->selected_layer();
    kept.destination_layer = destination_->selected_layer();
    // Rebuilt from zero so that unchecked boxes lose their bit; "cover" and "polarity" together
    // give 0x001 | 0x100 = 0x101.
    kept.flags = 0;
    for (const RELATION_ROW& r : k_relations)
        if (QCheckBox* box = check(r.flag); box && box->isChecked())
            kept.flags |= r.flag;
    // The margin is held twice: in database units for the selection and in user units for the next
    // opening. With a factor of 1000, a length of 2000 is kept as 2.
    margin_db_ = parse_length(text);
    kept.margin = margin_db_ / g_user_unit_factor;
    return true;
}

// True means that OK was pressed and the selection ran, not that it found elements. After Cancel
// nothing is selected and the kept options stay unchanged.
bool run_select_by_intersection(QWidget* parent) {
    CSelByIntDlg dialog(parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    const SEL_BY_INT_OPTIONS& o = g_sel_by_int_options;
    select_by_intersection(o.reference_layer, o.destination_layer, dialog.margin_db(), o.flags);
    return true;
}
