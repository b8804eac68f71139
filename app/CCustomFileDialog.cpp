/*
 * Builds the file dialog in two steps and remembers its folder once it ends with OK. The
 * constructor works out the start folder and the initial name, and set_folder_kind may still move
 * a dialog that has no folder of its own. DoModal then runs the dialog; accept may turn down the
 * chosen name while it is open, and StoreFolder records the folder only after it closed with OK.
 * kind_ links the two ends: it picks the folder to start in and the slot that is written at the
 * end.
 */
#include "app/CCustomFileDialog.h"

#include "app/modal_dialogs.h"
#include "foundation/dialog_folders.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/input_files.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

// The folder last used by a dialog of the kind, else the current directory.
QString kind_start_folder(DIALOG_FOLDER kind) {
    const CString current(QDir::currentPath().toUtf8().constData());
    return QString::fromUtf8(dialog_start_folder(kind, current).GetString());
}

} // namespace

CCustomFileDialog::CCustomFileDialog(QWidget* parent, bool open, const char* title,
                                     const char* default_extension, const char* initial_name,
                                     const char* filter, const char* ok_text, CString* folder_out)
    : QFileDialog(parent), folder_out_(folder_out) {
    // Comes first because Qt wants this option set before other properties change.
    // add_action_button depends on it too: it looks for the button box among the child widgets of
    // Qt's own dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (title && *title)
        setWindowTitle(QString::fromUtf8(title));
    if (default_extension && *default_extension)
        setDefaultSuffix(QString::fromUtf8(default_extension));
    if (filter && *filter)
        setNameFilter(QString::fromUtf8(filter));
    if (ok_text && *ok_text)
        setLabelText(QFileDialog::Accept, QString::fromUtf8(ok_text));

    // Open dialogs read what is imported, save dialogs write what is exported; the job dialogs
    // say so (set_folder_kind).
    kind_ = open ? DIALOG_FOLDER::Import : DIALOG_FOLDER::Export;
    // An empty *folder_out counts as no start folder, yet StoreFolder still writes the result into
    // it.
    own_start_folder_ = folder_out_ && !folder_out_->IsEmpty();
    QString start =
        own_start_folder_ ? QString::fromUtf8(folder_out_->GetString()) : kind_start_folder(kind_);
    const QString name = QString::fromUtf8(initial_name ? initial_name : "");
    const QFileInfo info(name);
    // A name with a folder of its own starts there, whether or not the file exists yet.
    if (!name.isEmpty() && (info.isAbsolute() || name.contains('/'))) {
        // For example "out/a.bmp" starts in "out" below the current directory and replaces the
        // caller's folder, while plain "a.bmp" leaves the start folder as it was.
        own_start_folder_ = true;
        start = info.absolutePath();
    }
    setDirectory(start);
    if (!name.isEmpty()) {
        initial_file_ = info.fileName();
        selectFile(initial_file_);
    }
}

void CCustomFileDialog::set_folder_kind(DIALOG_FOLDER kind) {
    kind_ = kind;
    if (own_start_folder_)
        return;
    // The move comes first and the name is selected again after it, so that the name stands in the
    // new folder.
    setDirectory(kind_start_folder(kind_));
    if (!initial_file_.isEmpty())
        selectFile(initial_file_);
}

int CCustomFileDialog::DoModal() {
    if (run_modal(*this) != QDialog::Accepted)
        return 0;
    StoreFolder();
    return 1;
}

void CCustomFileDialog::accept() {
    if (acceptMode() == QFileDialog::AcceptSave) {
        const CString chosen = path();
        // Tested before QFileDialog::accept, so a refused name closes nothing and Qt does not
        // first ask about overwriting it.
        const CString input = input_file_written_by(chosen);
        if (!input.IsEmpty()) {
            show_error_text(input_file_refusal_text(chosen, input));
            return;
        }
    }
    QFileDialog::accept();
}

CString CCustomFileDialog::path() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? CString() : CString(files.front().toUtf8().constData());
}

void CCustomFileDialog::StoreFolder() {
    const CString folder = folder_of(path());
    if (folder.IsEmpty())
        return;
    // Uses the kind as it is now, so set_folder_kind matters here even when it did not move the
    // dialog.
    set_dialog_folder(kind_, folder);
    if (folder_out_)
        *folder_out_ = folder;
    else
        QDir::setCurrent(QString::fromUtf8(folder.GetString()));
}

// ActionRole neither accepts nor rejects, which is what keeps the dialog open after a click. The
// box or the dialog owns the button, so the caller must not delete it.
QPushButton* CCustomFileDialog::add_action_button(const char* text, std::function<void()> action) {
    auto* box = findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* button =
        box ? box->addButton(QString::fromUtf8(text), QDialogButtonBox::ActionRole)
            : new QPushButton(QString::fromUtf8(text), this);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}
