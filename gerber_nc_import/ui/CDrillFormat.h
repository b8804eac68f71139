#pragma once
// The "Data Format" page of the NC data format: language (only when shown), the digits left and
// right of the decimal point, the zero handling (omit trailing, omit leading, all digits,
// explicit decimal point), absolute or incremental, English or metric, and the character coding.
// The import form has "Tool diameters in opposite units" and enables only the digit lists that
// the zero handling needs; the export form has neither. The page edits the record and coding
// byte it is given (its owner stores them); OK writes them.

#include "app/dialogs/CPropertyPage.h"
#include "database/NC_FORMAT.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

class CDrillFormat : public CPropertyPage {
    Q_OBJECT
public:
    CDrillFormat(NC_FORMAT* format, uint8_t* coding, bool show_language, bool export_form);
    void OnOK() override;

private:
    void enable_digit_lists();

    NC_FORMAT* format_;
    uint8_t* coding_;
    bool export_form_;
    QButtonGroup* language_ = nullptr;
    QComboBox* left_;
    QComboBox* right_;
    QButtonGroup* zeros_;
    QButtonGroup* position_;
    QButtonGroup* units_;
    QCheckBox* opposite_ = nullptr;
    QButtonGroup* coding_group_;
};
