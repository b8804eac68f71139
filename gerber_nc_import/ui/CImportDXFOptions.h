#pragma once
// "Import DXF Options": the scale of DXF data as a factor and a unit (kept as the option
// record's scale text "<factor> <unit>", at most 19 characters), whether the file's own units
// override it, and whether polylines are sketched. On opening each part of the scale text
// selects the equal entry of its box (none when no entry is equal); OK stores all three.

#include "app/dialogs/CExchangeDialog.h"

class QCheckBox;
class QComboBox;

class CImportDXFOptions : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CImportDXFOptions(QWidget* parent);
    QComboBox* factor_box() const { return factor_; }
    QComboBox* unit_box() const { return unit_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QComboBox* factor_;
    QComboBox* unit_;
    QCheckBox* override_units_;
    QCheckBox* sketch_;
};
