#pragma once
// The "Settings" page of the "Centroid Data" sheet: the starting component number, the height
// of the number text, the report file format (the program's own or the universal
// pick-and-place format) and whether the pads of each D code are numbered in position order.
// It edits g_centroid_settings. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CCentroidPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int k_id_start = 1452;
    static constexpr int k_id_size = 1453;
    static constexpr int k_id_own_format = 1454;
    static constexpr int k_id_universal = 1455;
    static constexpr int k_id_sorted = 1959;

    CCentroidPage();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    QLineEdit* start_;
    QLineEdit* size_;
    QRadioButton* own_;
    QRadioButton* universal_;
    QCheckBox* sorted_;
    int start_value_ = 1;
    int size_value_ = 0;
};
