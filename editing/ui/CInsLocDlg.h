#pragma once
// "Location and Dimensioning Tool Setup": the text height (a length), the font (the stroke fonts
// of the catalogue), the digits right of the point (0 to 6, "Maximum" or "Exactly"), "Append
// units", "Extend bars", "Horizontal or vertical only", "Orientation from largest dimension" and
// the tolerance text, and the button "Auto-Snap..." (posts its command to the frame). OK stores
// every field into the text parameters (editing/annotations.h) and refreshes the dimension style;
// a height that is no valid length, or digits outside 0 to 6, keep the dialog open on the field.
//
// "Append units" shows and sets the opposite of the stored no-units bit, so that a checked box
// writes the unit name. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class CInsLocDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_height = 1224,
        k_id_digits = 1225,
        k_id_font = 1227,
        k_id_extend_bars = 1835,
        k_id_hor_vert = 1836,
        k_id_orient_largest = 1837,
        k_id_exactly = 1861,
        k_id_maximum = 1862,
        k_id_tolerance = 1884,
        k_id_append_units = 1943,
        k_id_auto_snap = 1944,
    };
    explicit CInsLocDlg(QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};
