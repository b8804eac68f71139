#pragma once
// The "Removal Settings" page of the "Delete Pads" sheet: which pads to remove (unused, stacked,
// centre-offset), the pad gap and the centre offset (dimensions in the current user unit), and
// whether pads are removed by deleting or by transferring / selecting. OK stores them in the
// delete-pads settings. Also the sheet: the layer page, the options page and this page; on OK
// the options are applied and the pads removed. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CDeletePadsDlg : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_unused = 1396,
        k_id_stacked = 1397,
        k_id_centre = 1527,
        k_id_gap = 1398,
        k_id_offset = 1399,
        k_id_deleting = 1429,
        k_id_transferring = 1401
    };
    explicit CDeletePadsDlg(uint8_t* flags);

    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    uint8_t* flags_;
    QCheckBox* unused_;
    QCheckBox* stacked_;
    QCheckBox* centre_;
    QLineEdit* gap_;
    QLineEdit* offset_;
    QRadioButton* deleting_;
    QRadioButton* transferring_;
};

// Runs the sheet; on OK applies the options (milestone through `save_milestone`) and removes
// the pads of the picked layers. False on Cancel.
bool run_delete_pads_sheet(QWidget* parent, const std::function<bool()>& save_milestone);
