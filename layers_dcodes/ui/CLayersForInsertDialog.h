#pragma once
// Insert > Into Layers... (33657): new elements go to the active layers (the current layer, or
// every active layer with the all-layers scope) or to a typed set of layers ("1-3, 7", "All";
// "<" picks from the list of all layers). OK with a specified set stores it as the layers for
// insert and makes those layers visible; an empty set is refused with the dialog kept open.
// User-interface thread only; runs through run_modal.

#include "database/LAYER_CHOOSER_BASE.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class CLayersForInsertDialog : public QDialog {
    Q_OBJECT
public:
    explicit CLayersForInsertDialog(QWidget* parent = nullptr);

    QRadioButton* active_radio() const { return active_; }
    QRadioButton* specified_radio() const { return specified_; }
    QLineEdit* text_field() const { return text_; }
    QPushButton* list_button() const { return list_button_; }
    // "<": the list of all layers on the typed set; after OK the text names the chosen set.
    void open_list();

    void accept() override;

private:
    LAYER_CHOOSER_BASE typed_set() const;

    QRadioButton* active_;
    QRadioButton* specified_;
    QLineEdit* text_;
    QPushButton* list_button_;
};

// Insert > Into Layers...: the dialog; on OK the layer bar and the view are refreshed.
void run_insert_layers_dialog();
