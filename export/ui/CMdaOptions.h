#pragma once
// The MDA Options page of the MDA export sheet: the aperture units (mils or database units) and
// the MDA option bits of the settings (carriage return/line feed, merge paint and scratch, frame
// as film size, unique layer names, cursor as offset, environment comments). OK writes the
// seven bits and leaves the others of the byte as they were.

#include "app/dialogs/CPropertyPage.h"

class QCheckBox;
class QRadioButton;

class CMdaOptions : public CPropertyPage {
    Q_OBJECT
public:
    CMdaOptions();
    void OnOK() override;

private:
    QRadioButton* mils_;
    QRadioButton* database_units_;
    QCheckBox* checks_[6];
};
