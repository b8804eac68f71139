#pragma once
// The layer pair dialog of Edit > Layers Stackup > Swap Two Layers, Transfer Layer and Replicate
// Layer: "&Current layer:" (preset to the current layer; choosing one makes it the current
// layer) and "&Destination layer:" (preset to g_destination_layer), both over layers 1 to 255.
// The caption follows the command: "Swap Layers" (32843), "Replicate Layer" (33160), else
// "Transfer Layer". OK stores the destination in g_destination_layer; Cancel keeps it.
// User-interface thread only.

#include <QDialog>

class CLayersCombo;

class CDialogSwapLayers : public QDialog {
    Q_OBJECT
public:
    explicit CDialogSwapLayers(unsigned command, QWidget* parent = nullptr);

    CLayersCombo* current_combo() const { return current_; }
    CLayersCombo* destination_combo() const { return destination_; }
    int current_layer() const;
    int destination_layer() const;

    void accept() override;

private:
    CLayersCombo* current_;
    CLayersCombo* destination_;
};
