#pragma once
// The one-layer picker: a prompt (default "\n\nPick layer below") above a layer combo that lists
// the candidate set, or every layer 1 to 255 (0 to 255 when layer 0 may be picked), with the
// caller's layer preselected. A number may be typed into the combo; OK reads the layer from it
// and an entry that names no layer shows why and keeps the dialog open.
// User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <QDialog>

class CLayersCombo;

class CPickLayerDlg : public QDialog {
    Q_OBJECT
public:
    // layer: the caller's in-out layer. candidates may be null (every layer).
    CPickLayerDlg(const char* title, int* layer, const char* prompt = nullptr,
                  const LAYER_CHOOSER_BASE* candidates = nullptr, int mode = 1,
                  bool with_layer0 = false, QWidget* parent = nullptr);

    CLayersCombo* combo() const { return combo_; }
    void accept() override;

private:
    int* layer_;
    CLayersCombo* combo_;
};
