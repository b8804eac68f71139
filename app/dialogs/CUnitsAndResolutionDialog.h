#pragma once
// "Units and Resolution": the display unit (inch, mil, cm, mm, micron) and the database
// resolution (coarse "1 microinch / 10 nanometers", fine "0.1 microinch / 1 nanometer"). The
// dialog only collects the two choices; Setup > Units applies them (app/units_command.h).
// User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"

class QComboBox;
class QRadioButton;

class CUnitsAndResolutionDialog : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CUnitsAndResolutionDialog(QWidget* parent = nullptr);
    int unit_index() const { return unit_index_; }
    // 0 coarse, 1 fine.
    int fine_resolution() const { return fine_resolution_; }
    QComboBox* units_box() const { return units_; }
    QRadioButton* resolution_button(int fine) const { return fine ? fine_ : coarse_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QComboBox* units_;
    QRadioButton* coarse_;
    QRadioButton* fine_;
    int unit_index_;
    int fine_resolution_;
};

// Setup > Units: the dialog, then on OK the unit and resolution change.
void run_units_command(QWidget* parent);
