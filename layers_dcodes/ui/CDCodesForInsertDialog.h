#pragma once
// "Insert With D Code...": new elements take the current D code or a specified one (10 to
// 99999, "<" picks from the list). OK sets or clears the insert override. User-interface thread
// only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class CDCodesForInsertDialog : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_current = 1978, k_id_specified = 1979, k_id_number = 1299, k_id_browse = 2018 };
    explicit CDCodesForInsertDialog(QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};

// Insert > Using D Code....
void run_insert_dcode_dialog();
