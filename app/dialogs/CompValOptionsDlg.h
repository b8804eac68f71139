#pragma once
// "Components Validation Options" (Components > Validation Options...): the least distance a
// component outline keeps from the board outline ("Board &Outline Margin:", a length with an
// optional unit word; without one the display unit) and whether connectors are validated too
// ("&Connectors Also"). OK stores both in the settings store once the margin is a valid
// dimension; a bad margin keeps the dialog open. User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"

class QCheckBox;

class CompValOptionsDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_margin = 2057, k_id_connectors = 2016 };
    explicit CompValOptionsDlg(QWidget* parent = nullptr);
    QCheckBox* connectors() const;

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};
