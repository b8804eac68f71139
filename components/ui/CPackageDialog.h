#pragma once
// "Package Info": the package name (edit 2053, "&Name:") and the manufacturer part number
// (edit 1300, "Manufacturer &Part Number:"). Neither may be empty after trimming ("String
// cannot be empty"), so OK is refused while one is. User-interface thread only; runs through
// run_modal.

#include "app/dialogs/CExchangeDialog.h"

class CPackageDialog : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_name = 2053, k_id_part_number = 1300 };
    // The texts are shown and, on OK, written back trimmed.
    CPackageDialog(CString* name, CString* part_number, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    CString* name_;
    CString* part_number_;
};
