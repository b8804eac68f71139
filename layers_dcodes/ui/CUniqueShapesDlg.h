#pragma once
// "Similar Shapes Consolidation": the tolerance of Unique Shapes (a dimension with its unit) and
// the shape classes and layers it works on. OK stores the answers into the parameters it was
// given only when the tolerance is a valid dimension; otherwise the dialog stays open.
// User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

struct UNIQUE_SHAPES_PARAMS;

class CUniqueShapesDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_tolerance = 1493,
        k_id_drill_tools = 1951,
        k_id_other_shapes = 1952,
        k_id_visible_only = 1953,
    };
    CUniqueShapesDlg(UNIQUE_SHAPES_PARAMS* params, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    UNIQUE_SHAPES_PARAMS* params_;
};
