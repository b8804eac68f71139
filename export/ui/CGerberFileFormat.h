#pragma once
// The File Format page of the Gerber export sheet: X2, RS-274X or RS-274-D. The other pages of
// the sheet ask it whether X2 is chosen (x2_selected_in_sheet), live while the user clicks.

#include "app/dialogs/CPropertyPage.h"

class QRadioButton;

class CGerberFileFormat : public CPropertyPage {
    Q_OBJECT
public:
    CGerberFileFormat();
    // 0 X2, 1 RS-274X, 2 RS-274-D.
    int choice() const;
    void set_choice(int choice);
    void OnOK() override;

Q_SIGNALS:
    void choice_changed();

private:
    QRadioButton* buttons_[3];
};

// True when the sheet's first page is a File Format page with X2 chosen.
bool x2_selected_in_sheet(const CPropertyPage& page);
