#pragma once
// The layer colour dialog ("Set Layer %d Color"): the fifteen layer colours as a list
// (C15Colors), buttons that redefine the selected colour, the background and the unselected
// grey through the colour dialog, and "&Factory Defaults". The dialog works on its own copy of
// the seventeen colours; OK puts them into the display palette and gives the layer the selected
// colour index (set_layer_colour). Cancel changes nothing but what "&Factory Defaults" applied.
// User-interface thread only.

#include "layers_dcodes/COLOR_SCHEME.h"

#include <QDialog>
#include <QListWidget>

class QLabel;
class QPushButton;

// The fifteen layer colours (entries 1 to 15) as swatch rows of equal height.
class C15Colors : public QListWidget {
    Q_OBJECT
public:
    explicit C15Colors(QWidget* parent = nullptr);
    // Fills the rows from the colours (item i shows entry i + 1).
    void load(const uint32_t colours[17]);
};

class CLayerColor : public QDialog {
    Q_OBJECT
public:
    CLayerColor(int layer, bool refresh, QWidget* parent = nullptr);

    C15Colors* colour_list() const { return list_; }
    const COLOR_SCHEME& colours() const { return scheme_; }
    // Opens the colour dialog on an entry (0 background, 1 to 15, 16 unselected grey); a
    // different colour chosen there is kept in the dialog's copy. Entry -1: the selected row,
    // "Select color to redefine in list at left" without one.
    void redefine(int entry);
    void factory_defaults();

    void accept() override;

private:
    void refresh_controls();

    int layer_;
    bool refresh_;
    COLOR_SCHEME scheme_{COLOR_SCHEME::CURRENT_PALETTE};
    C15Colors* list_;
    QLabel* background_;
    QLabel* unselected_;
    QPushButton* factory_;
};
