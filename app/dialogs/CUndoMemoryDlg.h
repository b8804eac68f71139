#pragma once
// "UNDO Memory (K bytes)": the undo limit in kilobytes, the memory the undo stack uses now and
// "&Prompt when operation exceeds limit". The exceeded form (opened by the undo stack when one
// operation alone needs more than the limit) shows the exclamation icon and "Limit has been
// exceeded. Current operation will not be undoable." OK applies the limit (kilobytes x 1024,
// capped by the stack) to the stack and the settings. User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"

class QCheckBox;
class QLabel;

class CUndoMemoryDlg : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CUndoMemoryDlg(bool exceeded, QWidget* parent = nullptr);
    QCheckBox* prompt_box() const { return prompt_; }
    QLabel* note() const { return note_; }
    bool exceeded() const { return exceeded_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    bool exceeded_;
    QCheckBox* prompt_;
    QLabel* note_;
};

// Runs the dialog; true after OK. The main frame fills the undo stack's
// g_undo_limit_exceeded_dialog with run_undo_memory_dialog(true).
bool run_undo_memory_dialog(bool exceeded);
