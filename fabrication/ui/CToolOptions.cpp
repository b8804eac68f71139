/*
 * Turns three switches and a D code into bits of the caller's byte and into later actions.
 * DoDataExchange checks the number into dcode_, OnOK copies the switches to the members and the
 * byte, and Apply acts on the members once the sheet is accepted. Bits outside the three masks are
 * left to their owner.
 */
#include "fabrication/ui/CToolOptions.h"

#include "database/dialog_validators.h"
#include "view/selection_state.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CToolOptions::CToolOptions(uint8_t* flags, uint8_t dcode_mask, uint8_t frame_mask,
                           uint8_t milestone_mask)
    : CPropertyPage("Options", 353), flags_(flags), dcode_mask_(dcode_mask),
      frame_mask_(frame_mask), milestone_mask_(milestone_mask) {
    // Without a flags byte the three boxes start unchecked.
    const uint8_t f = flags ? *flags : 0;
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    dcode_check_ = add_check(k_id_dcode_check, "Affect only elements of Current &D Code:", row,
                             (f & dcode_mask) != 0);
    dcode_edit_ = add(k_id_dcode, new QLineEdit(QString::number(g_selection_state.dcode()), this));
    row->addWidget(dcode_edit_);
    layout->addLayout(row);
    frame_ = add_check(k_id_frame, "Affect only elements inside &Reference Frame", layout,
                       (f & frame_mask) != 0);
    milestone_ = add_check(k_id_milestone, "Save &Milestone file before operation", layout,
                           (f & milestone_mask) != 0);
    dcode_check_->setEnabled(dcode_mask != 0);
    dcode_edit_->setEnabled(dcode_mask != 0);
    frame_->setEnabled(frame_mask != 0);
    milestone_->setEnabled(milestone_mask != 0);
    layout->addStretch();
}

bool CToolOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    bool ok = false;
    const int n = dcode_edit_->text().trimmed().toInt(&ok);
    // Unreadable text is passed on as 0, which lies below the lowest D code, 4.
    if (!ddv_dcode_number(&dx, k_id_dcode, ok ? n : 0))
        return false;
    dcode_ = n;
    return true;
}

void CToolOptions::OnOK() {
    // Set before the null test, so that Apply also works for a caller that gave no flags byte.
    use_dcode_ = dcode_check_->isChecked();
    save_milestone_ = milestone_->isChecked();
    if (!flags_)
        return;
    if (dcode_mask_)
        *flags_ = with_bits(*flags_, dcode_mask_, use_dcode_);
    if (frame_mask_)
        *flags_ = with_bits(*flags_, frame_mask_, frame_->isChecked());
    if (milestone_mask_)
        *flags_ = with_bits(*flags_, milestone_mask_, save_milestone_);
}

void CToolOptions::Apply(const std::function<bool()>& save_milestone) {
    if (!opened()) {
        // A page never shown keeps the flags' choices.
        use_dcode_ = flags_ && dcode_mask_ && (*flags_ & dcode_mask_);
        save_milestone_ = flags_ && milestone_mask_ && (*flags_ & milestone_mask_);
        dcode_ = g_selection_state.dcode();
    }
    // The range is tested again because the number of an unopened page comes from the selection
    // state and has not been through the field check; a 0 there is skipped.
    if (use_dcode_ && dcode_ >= 4 && dcode_ <= 99999)
        g_selection_state.set_current_dcode(dcode_);
    // Calling an empty std::function would throw, so it is tested first.
    if (save_milestone_ && save_milestone)
        save_milestone();
}
