#pragma once
// "D Code": one D-code number (10 to 99999) with a note and, when allowed, "<--- &Browse..."
// which picks from the list and closes the dialog as OK. choose_dcode_dialog creates the chosen
// D code when it is missing (error 18 for an invalid number, 7 for a full table).
// User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class CChooseDCode : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_number = 1351, k_id_note = 1800, k_id_browse = 1346 };
    CChooseDCode(int* dcode, const char* caption, bool browse, const char* note,
                 QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    int* dcode_;
};

// True when the number was chosen and its D code exists (created when missing).
bool choose_dcode_dialog(int* dcode, const char* title, const char* note);
