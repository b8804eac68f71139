#pragma once
// The layer-choice dialog: a layer list typed as text after "&Layer(s):" ("1-3, 7", "All"),
// the button "<" that opens the layers list dialog on the typed set (the board-layer list
// while "&Board Layer" is ticked), and the "&Board Layer" check box when the caller gives a
// flag for it. OK parses the text into the caller's set (a text that does not parse gives the
// empty set) and stores the check box into the flag; a validator that refuses the set keeps the
// dialog open with nothing stored. A cleared field reads as every layer (as "All" does) unless
// the caller says it names no layer: every command of the program does, so that a field emptied
// by mistake never acts on layers nobody chose. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CLayersChooseDialog : public QDialog {
    Q_OBJECT
public:
    using VALIDATOR = std::function<bool(const LAYER_CHOOSER_BASE&)>;
    // set and board (may be null) are the caller's, read now and written on OK.
    CLayersChooseDialog(const char* title, LAYER_CHOOSER_BASE* set, bool* board = nullptr,
                        VALIDATOR validator = {}, QWidget* parent = nullptr);

    QLineEdit* text_field() const { return text_; }
    QCheckBox* board_check() const { return board_check_; }
    QPushButton* list_button() const { return list_button_; }
    // A cleared field names no layer (instead of every layer).
    void set_empty_names_no_layer(bool on) { empty_names_no_layer_ = on; }
    // The set the typed text names (base -1 while "&Board Layer" is ticked).
    LAYER_CHOOSER_BASE typed_set() const;
    // "<": the layers list dialog on the typed set; after OK the text becomes the chosen set's.
    void open_list();

    void accept() override;

private:
    bool board_mode() const;

    LAYER_CHOOSER_BASE* set_;
    bool* board_;
    VALIDATOR validator_;
    QLineEdit* text_;
    QPushButton* list_button_;
    QCheckBox* board_check_ = nullptr;
    bool empty_names_no_layer_ = false;
};

// The validator of the commands that need at least one layer: an empty set shows
// "Type at least one layer: numbers and ranges such as 1-3, 7, or All" and is refused.
bool require_some_layer(const LAYER_CHOOSER_BASE& set);
