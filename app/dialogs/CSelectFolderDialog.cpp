#include "app/dialogs/CSelectFolderDialog.h"

#include "app/dialog_exchange.h"
#include "app/dialogs/CExchangeDialog.h"
#include "app/modal_dialogs.h"
#include "foundation/paths.h"

#include <QDir>
#include <QLineEdit>

CSelectFolderDialog::CSelectFolderDialog(int mode, const CString& initial_folder, QWidget* parent,
                                         const CString& caption)
    : QFileDialog(parent), mode_(mode) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, true);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, "Select");
    setLabelText(QFileDialog::FileName, "Current Folder:");
    set_caption(caption);
    const QString start = QString::fromUtf8(initial_folder.GetString());
    if (!start.isEmpty() && QDir(start).exists())
        setDirectory(start);
    if (QLineEdit* edit = folder_edit())
        edit->setText(directory().absolutePath());
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& path) {
        if (QLineEdit* edit = folder_edit())
            edit->setText(path);
    });
}

QLineEdit* CSelectFolderDialog::folder_edit() const {
    return findChild<QLineEdit*>("fileNameEdit");
}

void CSelectFolderDialog::set_folder(const CString& text) {
    if (QLineEdit* edit = folder_edit())
        edit->setText(QString::fromUtf8(text.GetString()));
}

void CSelectFolderDialog::set_caption(const CString& caption) {
    setWindowTitle(QString::fromUtf8(caption.GetString()));
}

void CSelectFolderDialog::accept() {
    const QString browsed = directory().absolutePath();
    QString typed = folder_edit() ? folder_edit()->text().trimmed() : QString();
    if (!typed.isEmpty() && QDir::isRelativePath(typed) && !typed.startsWith('\\'))
        typed = browsed + '/' + typed;
    DATA_EXCHANGE dx(true);
    CString chosen;
    if (!exchange_chosen_folder(dx, CString(typed.toStdString()), CString(browsed.toStdString()),
                                &chosen)) {
        fail_dlg_field(folder_edit(), dx.message);
        return;
    }
    folder_ = chosen;
    QDialog::accept();
}

bool select_folder(CString& folder, const CString& title, DIALOG_FOLDER kind) {
    // Without a folder of its own (or with one that is gone), the kind's last folder.
    const CString start =
        !folder.IsEmpty() && is_directory(folder) ? folder : dialog_start_folder(kind, folder);
    CSelectFolderDialog dialog(1, start, nullptr, "Select folder");
    dialog.set_caption(title);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    folder = dialog.folder();
    set_dialog_folder(kind, folder);
    return true;
}
