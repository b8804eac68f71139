#pragma once
// "Board Layers": picks board layers from a list with the columns "#" (board layer), "Type" and
// "Name" (of the board layer's lowest layer passing the filter, see board_layer_rows); every row
// starts selected; a header click sorts by that column. Two optional buttons run the caller's
// actions (an options page, a file choice) and leave the dialog open; a button without text is
// not shown. OK puts the selected rows' board layers into the set. User-interface thread only.

#include "app/board_layer_rows.h"
#include "database/LAYER_CHOOSER_BASE.h"

#include <QDialog>

#include <functional>
#include <vector>

class QPushButton;
class QTreeWidget;

class CBoardLayersDialog : public QDialog {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // An empty filter takes the active layers with data.
    CBoardLayersDialog(const char* text1, Action action1, const char* text2, Action action2,
                       const std::function<bool(int layer)>& filter = {},
                       QWidget* parent = nullptr);

    // 1 after OK, 0 after Cancel.
    int DoModal();
    // The chosen board layers (base -1: 0 to 255) after OK; before it, every listed one.
    const LAYER_CHOOSER_BASE& board_layers() const { return board_layers_; }

    QTreeWidget* list() const { return list_; }
    // Null when the button's text was null.
    QPushButton* button1() const { return button1_; }
    QPushButton* button2() const { return button2_; }

    void accept() override;

private:
    QTreeWidget* list_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    LAYER_CHOOSER_BASE board_layers_;
};
