#pragma once
// "DXF Export Options": all data as polygons, polygons filled (HATCH) or as outlines
// (LWPOLYLINE), pads at trace ends, round pads as CIRCLE, chained traces as one polyline. OK
// stores them in the DXF option bits.

#include "app/dialogs/CExchangeDialog.h"

class QCheckBox;
class QRadioButton;

class CDlgDXFExportOptions : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CDlgDXFExportOptions(QWidget* parent);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QCheckBox* polygons_;
    QRadioButton* filled_;
    QRadioButton* outlines_;
    QCheckBox* pads_at_ends_;
    QCheckBox* circles_;
    QCheckBox* chained_;
};
