#pragma once
// The "Outlines Settings" page of the Outlines sheet (Generate Polygon Outlines): "Outline
// traces in addition to pads", the minimum D-code size that is outlined, the X and Y margins
// ("Expand Outlines By", 0 or negative allowed) and the output as polygons or F trace contours.
// OnOK stores them in g_outline_params (each margin doubled). User-interface thread only.

#include "app/dialogs/CPropertyPage.h"

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class COutlinesPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_traces = 1350,
        k_id_min_size = 1464,
        k_id_x_margin = 1468,
        k_id_y_margin = 1469,
        k_id_polygons = 1941,
        k_id_f_traces = 1942,
    };
    COutlinesPage();

    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    QCheckBox* traces_;
    QLineEdit* min_size_;
    QLineEdit* x_margin_;
    QLineEdit* y_margin_;
    QRadioButton* polygons_;
    QRadioButton* f_traces_;
    int32_t min_size_value_ = 0, x_value_ = 0, y_value_ = 0;
};
