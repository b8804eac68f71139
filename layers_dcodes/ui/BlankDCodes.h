#pragma once
// "Blank D Codes": the D codes that elements use, in a "Visible D Codes:" and a "Blank D
// Codes:" list (each in numeric order, several items selectable); "----->", "<-----" and a
// double click move the selected items across. OK blanks and unblanks what moved, as one undo
// step, and says "%d D Codes changed". User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class QListWidget;

class BlankDCodes : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_visible = 1193, k_id_blank = 1194, k_id_to_visible = 1195, k_id_to_blank = 1196 };
    explicit BlankDCodes(QWidget* parent = nullptr);
    QListWidget* visible_list() const { return visible_; }
    QListWidget* blank_list() const { return blank_; }
    // The number of D codes the last OK changed.
    int changed() const { return changed_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    void move_selected(QListWidget* from, QListWidget* to);

    QListWidget* visible_;
    QListWidget* blank_;
    int changed_ = 0;
};

// The dialog, then the view redrawn when anything changed.
void run_blank_dcodes_dialog();
