#pragma once
// "F To Polygons": the gap "Tolerance:" of the contour search, "Autoset Tolerance" (gaps bridged
// without a distance limit, the typed tolerance kept for later), "Path can continue at overlap"
// (crossing traces are broken first, so that a path may turn where two traces overlap), "Nest
// Polygons (holes in containers)" and the handling of overlapping holes (cannot overlap, merged
// 1, merged 2: grouping modes 1, 3 and 5). It opens with the kept options of
// g_contour_converter (a mode other than 1, 3 and 5 shows the first choice) and stores them on
// OK; a tolerance that is not a valid dimension keeps the dialog open on the field.
// User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"
#include "foundation/APP_SETTINGS.h"

#include <cstdint>

class QCheckBox;
class QRadioButton;
struct CONTOUR_CONVERTER;

namespace settings_field {
// "Autoset Tolerance" of F To Polygons.
inline constexpr Setting<uint8_t> f_to_polygons_autoset{3880};
} // namespace settings_field

class CFToPolygonsDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_tolerance = 1280,
        k_id_autoset = 1796,
        k_id_overlap = 1479,
        k_id_nest = 1795,
        k_id_holes = 1965,
    };
    explicit CFToPolygonsDlg(CONTOUR_CONVERTER* converter, QWidget* parent = nullptr);

    QCheckBox* check(int id) const;
    QRadioButton* hole_button(int index) const { return holes_[index]; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    CONTOUR_CONVERTER* converter_;
    QRadioButton* holes_[3] = {};
};
