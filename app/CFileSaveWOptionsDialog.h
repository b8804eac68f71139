#pragma once
// A save dialog with an options button: the file dialog of the program (CCustomFileDialog) in
// save mode with an overwrite prompt, the filter "<EXT> Files" for the extension (then all
// files), and a button "O&ptions" (or the caller's text) that runs the caller's options action
// while the dialog stays open. User-interface thread only.

#include "app/CCustomFileDialog.h"

class CFileSaveWOptionsDialog : public CCustomFileDialog {
    Q_OBJECT
public:
    // options_text null keeps "O&ptions"; extension without its dot; folder_out as for
    // CCustomFileDialog; ok_text null keeps the standard text.
    CFileSaveWOptionsDialog(QWidget* parent, const char* title, const char* options_text,
                            std::function<void()> options, const char* extension,
                            const char* proposed_name, CString* folder_out, const char* ok_text);

    QPushButton* options_button() const { return options_button_; }

private:
    QPushButton* options_button_ = nullptr;
};
