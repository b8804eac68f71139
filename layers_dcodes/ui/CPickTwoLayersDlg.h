#pragma once
// The two-layer picker: two labelled layer combos over the same candidate set; the first starts
// at layer 1 (its first item when layer 1 is not a candidate), the second at the item after the
// first's. OK with both on the same layer is refused without a message. User-interface thread
// only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <QDialog>

class CLayersCombo;

class CPickTwoLayersDlg : public QDialog {
    Q_OBJECT
public:
    CPickTwoLayersDlg(const char* title, const char* first_label, const char* second_label,
                      const LAYER_CHOOSER_BASE& candidates, int mode = 2,
                      QWidget* parent = nullptr);

    CLayersCombo* first_combo() const { return first_; }
    CLayersCombo* second_combo() const { return second_; }
    int first_layer() const;
    int second_layer() const;

    void accept() override;

private:
    CLayersCombo* first_;
    CLayersCombo* second_;
};
