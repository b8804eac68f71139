#pragma once
// The small dialogs of Setup > Frame and Setup > Polygons: the margins of the frame around the
// active data (CFrameDataDlg), the job frame's corners (CSetupFrameCorners) and the method that
// corrects self-intersecting polygons (CPolyWFMethodDlg). Lengths are shown and typed in the
// current user unit; each dialog writes its option-store fields or the job frame only when every
// field passed its check on OK. User-interface thread only; run through run_modal.

#include "app/dialogs/CExchangeDialog.h"
#include "foundation/geometry_types.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;

// Control ids of the dialogs' fields.
enum : int {
    k_id_margin_x = 1280,
    k_id_margin_y = 1281,
    k_id_corner_x1 = 1283,
    k_id_corner_y1 = 1284,
    k_id_corner_x2 = 1285,
    k_id_corner_y2 = 1286,
    k_id_around_all_data = 1604
};

// "Frame Around Active Data": the X and Y margins (option-store lengths) and whether scratch
// elements count (option byte).
class CFrameDataDlg : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CFrameDataDlg(QWidget* parent = nullptr);
    QCheckBox* include_scratch() const { return scratch_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QCheckBox* scratch_;
};

// "Frame": the job frame's two corners; "Around All &Data" fills in the extent of every element
// (disabled while the job is empty). OK sets the job frame, normalised; a zero width or height
// keeps the frame's old one.
class CSetupFrameCorners : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CSetupFrameCorners(QWidget* parent = nullptr);
    QPushButton* around_all_data() const { return around_; }
    // "To De&fault": the default job frame into the four texts.
    QPushButton* to_default() const { return to_default_; }
    void show_box(const lRECT& box);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QPushButton* around_;
    QPushButton* to_default_;
};

// "Method for correcting self-intersecting polygons": even-odd (0) or non-zero fill (1), kept in
// the option store.
class CPolyWFMethodDlg : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CPolyWFMethodDlg(QWidget* parent = nullptr);
    QButtonGroup* methods() const { return methods_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QButtonGroup* methods_;
};

// The frame a corners dialog sets from the typed box: corners ordered; a zero width keeps the
// old frame's width from the new lower-left corner, likewise the height.
lRECT frame_from_corners(const lRECT& typed, const lRECT& old_frame);
// The extent of every element of the unselected and selected tables, or the empty box when it
// is inverted or reaches beyond +/-1,000,000,000.
lRECT all_data_box();
