#pragma once
// View > Selection > D Codes... and NC Tools...: the resizable "D Codes Sorted By Size" (or "Tool
// Codes Sorted By Size") list of what the selected elements use, one line per D code or tool
// with its element count. OK makes the chosen D code current (D-code mode only); "&To Clipboard"
// puts the lines on the clipboard as tab-separated text. User-interface thread only.

#include <QDialog>

class QListWidget;
class QPushButton;

class CSelDCodesDlg : public QDialog {
    Q_OBJECT
public:
    CSelDCodesDlg(bool tool_mode, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QPushButton* clipboard_button() const { return clipboard_; }
    bool tool_mode() const { return tool_mode_; }
    // The list's lines as clipboard text, handed to the clipboard; "Copied to clipboard" shown.
    void copy_to_clipboard();

    void accept() override;

private:
    bool tool_mode_;
    QListWidget* list_ = nullptr;
    QPushButton* clipboard_ = nullptr;
};

// The handler of both menu rows (33143 D codes, 33144 NC tools): the list, modally.
void show_selection_dcodes(unsigned command_id, QWidget* parent);
