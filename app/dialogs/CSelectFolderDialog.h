#pragma once
// The folder picker: Qt's own file dialog showing folders, with "Current Folder:" following the
// folder browsed and taking a typed one. Select checks the text (the browsed folder when it is
// empty; a relative text is taken inside the browsed folder): a doubled separator shows
// "Invalid Folder", a missing folder "Folder does not exist.", and the dialog stays; otherwise
// the chosen folder (with a final '/') is kept and the dialog ends. User-interface thread only.

#include "foundation/dialog_folders.h"
#include "platform/CString.h"

#include <QFileDialog>

class CSelectFolderDialog : public QFileDialog {
    Q_OBJECT
public:
    CSelectFolderDialog(int mode, const CString& initial_folder, QWidget* parent,
                        const CString& caption);
    void set_folder(const CString& text);
    CString folder() const { return folder_; }
    void set_caption(const CString& caption);
    // The edit that shows and takes the folder.
    class QLineEdit* folder_edit() const;

    void accept() override;

private:
    int mode_;
    CString folder_;
};

// true on Select with folder replaced by the chosen one (final '/'), which becomes the kind's
// dialog folder. A folder that is empty or gone starts in the kind's last folder.
bool select_folder(CString& folder, const CString& title,
                   DIALOG_FOLDER kind = DIALOG_FOLDER::Export);
