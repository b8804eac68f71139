#pragma once
// "Transcode Selection to D Code": the target D code of Ctrl+T, started from the remembered way
// ("&First Unmapped", "&Current", "&Last Used"), with the description of the D code typed and
// "<--- &Browse..." (the D Codes table as a picker, "Transcode To D Code", opened on the field's
// D code, which is made without a shape when missing; a pick closes the dialog as OK). OK takes
// a number from 4 to 99999 ("%g is not a valid D Code ..."), finds or adds its slot and remembers
// the way, the number and the slot; in the Current way the number also becomes the current D
// code. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class QLabel;
class QRadioButton;

class CTranscodeDCDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_first_unmapped = 1558,
        k_id_current = 1838,
        k_id_last_used = 2057,
        k_id_number = 1351,
        k_id_browse = 1346,
        k_id_description = 2077
    };
    explicit CTranscodeDCDlg(QWidget* parent = nullptr);
    // The number taken by OK.
    int number() const { return number_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    void show_number(int number);
    void browse_table();
    void refresh_description();
    int checked_mode() const;

    QRadioButton* modes_[3];
    QLabel* description_;
    int number_ = 0;
};
