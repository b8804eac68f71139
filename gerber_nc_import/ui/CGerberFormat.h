#pragma once
// The Data Format page: a three-byte Gerber coordinate format {flags, integer digits, decimal
// digits} (flags bit 0 leading zeros omitted, bit 1 absolute, bit 2 metric, bit 3 360-degree
// arcs) of the option record. In import mode the digit boxes follow the zero omission; in export
// mode the format controls are greyed while the sheet's first page has X2 chosen, except the
// units, which give the X2 data unit. OK writes the six values back into the record.

#include "app/dialogs/CPropertyPage.h"
#include "foundation/APP_SETTINGS.h"

#include <array>
#include <functional>

class QComboBox;
class QRadioButton;

class CGerberFormat : public CPropertyPage {
    Q_OBJECT
public:
    enum Mode { Import = 0, Export = 1 };
    // x2_chosen: in export mode, whether the sheet has X2 chosen (asked when the page is shown).
    CGerberFormat(Mode mode, Setting<std::array<uint8_t, 3>> record,
                  std::function<bool(const CPropertyPage&)> x2_chosen = {});

    QComboBox* integer_digits() const { return left_; }
    QComboBox* decimal_digits() const { return right_; }
    // The radio of a flag bit's set (true) or clear (false) state.
    QRadioButton* flag_button(uint8_t bit, bool set) const;

    void load() override;
    void OnOK() override;

private:
    void follow_zeros();

    Mode mode_;
    Setting<std::array<uint8_t, 3>> record_;
    std::function<bool(const CPropertyPage&)> x2_chosen_;
    QComboBox* left_;
    QComboBox* right_;
    QRadioButton* buttons_[4][2]; // per flag bit 0..3: [clear, set]
};
