/*
 * Shows the pad removal settings as one page of a three-page sheet and runs the removal when the
 * sheet is accepted. The pages share one local flags byte, each given its own bits, and the byte
 * reaches g_delete_pads only after acceptance. The two lengths take another way: the page checks
 * them as text and writes them to g_delete_pads itself.
 */
#include "editing/ui/CDeletePadsDlg.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "database/LYDESC.h"
#include "database/dialog_validators.h"
#include "editing/tool_layers.h"
#include "editing/unused_pads.h"
#include "fabrication/ui/CToolLayers.h"
#include "fabrication/ui/CToolOptions.h"
#include "foundation/coord_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString length_text(int32_t db) {
    return QString::fromLatin1(db_to_text(db).GetString());
}

} // namespace

// The page keeps the pointer and writes through it in OnOK, so the caller's byte must outlive the
// page.
CDeletePadsDlg::CDeletePadsDlg(uint8_t* flags)
    : CPropertyPage("Removal Settings", 349), flags_(flags) {
    auto* layout = new QVBoxLayout(this);
    auto* which = new QGroupBox("Pads to remove", this);
    auto* which_layout = new QVBoxLayout(which);
    unused_ = add_check(k_id_unused, "&Unused pads", which_layout, *flags & DELETE_PADS_UNUSED);
    stacked_ = add_check(k_id_stacked, "Stacked &pads", which_layout, *flags & DELETE_PADS_STACKED);
    centre_ = add_check(k_id_centre, "&Center offset pads", which_layout,
                        *flags & DELETE_PADS_CENTRE_OFFSET);
    layout->addWidget(which);
    auto* form = new QFormLayout;
    gap_ = add(k_id_gap, new QLineEdit(length_text(g_delete_pads.pad_gap), this));
    offset_ = add(k_id_offset, new QLineEdit(length_text(g_delete_pads.centre_offset), this));
    form->addRow("Pad &gap:", gap_);
    form->addRow("Center &offset:", offset_);
    layout->addLayout(form);
    auto* how = new QGroupBox("Remove pads by", this);
    auto* how_layout = new QVBoxLayout(how);
    deleting_ = add(k_id_deleting, new QRadioButton("&Deleting", how));
    transferring_ = add(k_id_transferring, new QRadioButton("&Transferring / Selecting", how));
    how_layout->addWidget(deleting_);
    how_layout->addWidget(transferring_);
    (*flags & DELETE_PADS_TRANSFER ? transferring_ : deleting_)->setChecked(true);
    layout->addWidget(how);
    layout->addStretch();
}

bool CDeletePadsDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    // Loading needs no work because the constructor has already filled the fields. When saving,
    // the gap is checked first, and a failure there leaves the offset unchecked.
    if (!dx.saving)
        return true;
    return ddv_dimension(&dx, k_id_gap, CString(gap_->text().trimmed().toStdString())) &&
           ddv_dimension(&dx, k_id_offset, CString(offset_->text().trimmed().toStdString()));
}

// Each with_bits call replaces one flag and keeps the rest, which matters because the layer and
// option pages use other bits of the same byte.
void CDeletePadsDlg::OnOK() {
    *flags_ = with_bits(*flags_, DELETE_PADS_TRANSFER, transferring_->isChecked());
    *flags_ = with_bits(*flags_, DELETE_PADS_UNUSED, unused_->isChecked());
    *flags_ = with_bits(*flags_, DELETE_PADS_STACKED, stacked_->isChecked());
    *flags_ = with_bits(*flags_, DELETE_PADS_CENTRE_OFFSET, centre_->isChecked());
    g_delete_pads.pad_gap = parse_length(CString(gap_->text().trimmed().toStdString()));
    g_delete_pads.centre_offset = parse_length(CString(offset_->text().trimmed().toStdString()));
}

bool run_delete_pads_sheet(QWidget* parent, const std::function<bool()>& save_milestone) {
    // Working on a copy means that a cancelled sheet leaves the stored flags as they were.
    uint8_t flags = g_delete_pads.flags;
    CPropertySheet sheet(parent, "Delete Pads");
    // Kept in a variable because its Apply is called once the sheet has closed.
    auto* options = new CToolOptions(&flags, DELETE_PADS_CURRENT_DCODE, DELETE_PADS_IN_FRAME,
                                     DELETE_PADS_MILESTONE);
    sheet.add_page(new CToolLayers(0, &g_delete_pads.layers, 0, &flags,
                                   DELETE_PADS_CLEAR_DESTINATION, nullptr));
    sheet.add_page(options);
    sheet.add_page(new CDeletePadsDlg(&flags));
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    // Stored before the removal, since remove_pads is not given the flags as an argument.
    g_delete_pads.flags = flags;
    // Comes before remove_pads, so a milestone saved here still contains the pads about to go.
    options->Apply(save_milestone);
    LAYER_CHOOSER_BASE picked;
    picked.init_from_predicate(is_layer_picked, 0);
    // The destination is the one shared with the other tool pages, where 0 keeps each result on
    // the layer of its source.
    remove_pads(picked, g_destination_layer);
    return true;
}
