#pragma once
// The layers list dialog ("Layers"): a list where several rows may be chosen, a prompt text,
// OK and Cancel. which < 0 lists the board-layer numbers in use ("Board Layers"); which = 0
// every layer 1 to 255 with the rows of the set chosen; which > 0 the layers of the set with
// the row of `which` chosen. OK makes the set the chosen layers (or board-layer numbers); a
// validator that refuses the chosen set keeps the dialog open and the set unchanged.
// User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <QDialog>

#include <functional>

class CListBoxWSel;
class QLabel;

class CLayersListDialog : public QDialog {
    Q_OBJECT
public:
    using VALIDATOR = std::function<bool(const LAYER_CHOOSER_BASE&)>;
    // set: the caller's set (not owned), read when the dialog is built and written on OK.
    CLayersListDialog(LAYER_CHOOSER_BASE* set, int which, const char* title = nullptr, int mode = 3,
                      const char* prompt = nullptr, VALIDATOR validator = {},
                      QWidget* parent = nullptr);

    CListBoxWSel* list() const { return list_; }
    // The layers (or board-layer numbers) of the chosen rows.
    LAYER_CHOOSER_BASE chosen() const;
    // Chooses exactly the rows of the set's layers (tests and callers that preset the list).
    void choose(const LAYER_CHOOSER_BASE& set);

    void accept() override;

private:
    LAYER_CHOOSER_BASE* set_;
    int which_;
    VALIDATOR validator_;
    CListBoxWSel* list_;
};
