#pragma once
// The program's file dialog: Qt's own (not the desktop's) file dialog, so that dialogs can add
// buttons to it, with a title, an OK-button text, a default extension, an initial name and the
// remembered folder. It starts in the initial name's folder when the name has one, else in the
// caller's folder (folder_out), else in the folder last used by a dialog of its kind (import for
// open dialogs, export for save dialogs, job where set_folder_kind says so), else in the current
// directory; OK records the folder as its kind's. A save dialog never takes a file that
// the job was read from (platform/input_files.h): it says so and stays open. OK stores the folder
// shown last: into *folder_out when the caller gave one, else as the current directory. Cancel
// changes nothing. User-interface thread only.

#include "foundation/dialog_folders.h"
#include "platform/CString.h"

#include <QFileDialog>

#include <functional>

class QPushButton;

class CCustomFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // filter: Qt filter text ("BMP Files (*.bmp);;All Files (*)"); ok_text and folder_out may be
    // null. folder_out, when given, must outlive the dialog.
    CCustomFileDialog(QWidget* parent, bool open, const char* title, const char* default_extension,
                      const char* initial_name, const char* filter, const char* ok_text,
                      CString* folder_out = nullptr);

    // The kind of files the dialog is for; a dialog without a folder of its own starts in that
    // kind's folder. Before DoModal.
    void set_folder_kind(DIALOG_FOLDER kind);
    DIALOG_FOLDER folder_kind() const { return kind_; }
    // 1 after OK (the folder is stored), 0 after Cancel.
    int DoModal();
    // The chosen file after OK.
    CString path() const;
    // OK as the button gives it (checks the name, may ask before overwriting). A save dialog
    // whose chosen file is one the job was read from says so and stays open.
    void accept() override;

protected:
    virtual void StoreFolder();
    // A button beside OK and Cancel that runs `action` and leaves the dialog open.
    QPushButton* add_action_button(const char* text, std::function<void()> action);

private:
    CString* folder_out_ = nullptr;
    DIALOG_FOLDER kind_ = DIALOG_FOLDER::Import;
    // Started in the caller's folder or the initial name's: the kind does not move it.
    bool own_start_folder_ = false;
    QString initial_file_;
};
