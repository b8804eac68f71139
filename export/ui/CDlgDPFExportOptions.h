#pragma once
// "DPF Export Options": the DPF units (Inch, MIL, MM; MM is stored as 3 and any stored value
// above 2 shows as MM), netlist information and the forced ".dpf" extension. OK stores them.

#include "app/dialogs/CExchangeDialog.h"

class QCheckBox;
class QRadioButton;

class CDlgDPFExportOptions : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CDlgDPFExportOptions(QWidget* parent);
    QRadioButton* unit_button(int choice) const { return units_[choice]; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QRadioButton* units_[3];
    QCheckBox* netlist_;
    QCheckBox* force_extension_;
};
