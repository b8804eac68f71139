#pragma once
// "Pick a D Code": the job's D codes as a list (one row per D code in number order) with the
// picked D code's description beside it; the given D code's row is current at the start (the
// first row when it has none). OK or a double click takes the current row's D code.
// browse_dcode_into_field runs it on the number typed in a dialog's field and writes the pick
// back into the field. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

#include <memory>

class DC_LIST;
class QLabel;
class QLineEdit;

class CBrowseDCode : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_list = 1303, k_id_picture = 1938 };
    CBrowseDCode(int* dcode, QWidget* parent = nullptr);
    ~CBrowseDCode() override;
    DC_LIST& list() { return *list_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    void show_current();

    int* dcode_;
    std::unique_ptr<DC_LIST> list_;
    QLabel* picture_;
};

// Reads the number in `edit`, lets the user pick a D code (the picker a child of `parent`) and
// writes it into `edit`. True when one was picked.
bool browse_dcode_into_edit(QLineEdit* edit, QWidget* parent);

// The same for the dialog's field `id`.
bool browse_dcode_into_field(CExchangeDialog& dialog, int id);
