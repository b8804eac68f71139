#pragma once
// The shared "Options" page of the operation sheets: "Affect only elements of Current D Code:"
// with the D code (4 to 99999, checked whatever the switch), "Affect only elements inside
// Reference Frame" and "Save Milestone file before operation", each a bit of the caller's flags
// byte (a zero mask disables its control). OK sets or clears the bits; Apply, called by the
// operation after the sheet's OK, makes the D code current and saves the milestone when asked.
// User-interface thread only.

#include "app/dialogs/CPropertyPage.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QLineEdit;

class CToolOptions : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_dcode_check = 1349, k_id_dcode = 1351, k_id_frame = 1348, k_id_milestone = 1403 };
    CToolOptions(uint8_t* flags, uint8_t dcode_mask, uint8_t frame_mask, uint8_t milestone_mask);

    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;
    // After the sheet's OK: the D code made current when its check is set, then the milestone
    // saved through `save_milestone` when its check is set.
    void Apply(const std::function<bool()>& save_milestone);

private:
    uint8_t* flags_;
    uint8_t dcode_mask_, frame_mask_, milestone_mask_;
    int dcode_ = 0;
    bool use_dcode_ = false, save_milestone_ = false;
    QCheckBox* dcode_check_;
    QLineEdit* dcode_edit_;
    QCheckBox* frame_;
    QCheckBox* milestone_;
};
