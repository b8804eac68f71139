#pragma once
// "DCode(s):" as range text with "<" to pick from the list (CBrowseDCodes). On OK the text must
// read as a range list, else "Invalid D Code or D Codes list\nValid example: 15-17, 200,
// 302-400" and the dialog stays open on the field. User-interface thread only; runs through
// run_modal.

#include "app/dialogs/CExchangeDialog.h"

class DCODES_LIST;

class CDCodesChooseDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_text = 1299, k_id_browse = 1774 };
    CDCodesChooseDlg(const char* caption, DCODES_LIST* list, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    DCODES_LIST* list_;
};

// The dialog on the list; true on OK with at least one range.
bool choose_dcodes_dialog(const char* caption, DCODES_LIST& list);
