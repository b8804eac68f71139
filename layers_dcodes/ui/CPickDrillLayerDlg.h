#pragma once
// The drill-layer picker: every visible layer with data and a drill type, the first chosen;
// "Pick Drill Layer" for one layer, else several may be chosen. Without such layers the list
// holds "There are no available drill layers" and is disabled. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <QDialog>

class QListWidget;

class CPickDrillLayerDlg : public QDialog {
    Q_OBJECT
public:
    CPickDrillLayerDlg(const char* title, bool single, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    // The chosen layers (empty without drill layers).
    LAYER_CHOOSER_BASE chosen() const;

private:
    QListWidget* list_;
};

// Runs the picker; OK gives the chosen layer (single) or layers in *out, Cancel the empty set.
// Whether OK was pressed.
bool pick_drill_layers(const char* title, LAYER_CHOOSER_BASE* out, bool single);
