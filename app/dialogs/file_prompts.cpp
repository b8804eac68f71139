#include "app/dialogs/file_prompts.h"

#include "app/CCustomFileDialog.h"
#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "app/file_filters.h"
#include "app/job_saving.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"

#include <QApplication>
#include <QDir>

namespace {

CString job_filter() {
    return qt_file_filter(build_file_filter(-1, {{"Job Files", "bin"}}));
}

} // namespace

bool prompt_job_save_path(QWidget* parent, CString& path) {
    const CString title = job_file_title(true);
    CCustomFileDialog dialog(parent, false, "Save As", "bin", title, job_filter(), nullptr);
    dialog.set_folder_kind(DIALOG_FOLDER::Job);
    if (!dialog.DoModal())
        return false;
    path = dialog.path();
    return !path.IsEmpty();
}

bool prompt_base_name(const char* title_prefix) {
    CString caption;
    caption.Format("%s: Base Name", title_prefix ? title_prefix : "");
    const CString title = job_file_title(true);
    CCustomFileDialog dialog(QApplication::activeWindow(), false, caption, nullptr, title,
                             job_filter(), nullptr);
    // Only the base of the names is chosen here; the files are written (and checked) later.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!dialog.DoModal())
        return false;
    const CString chosen = dialog.path();
    if (chosen.IsEmpty())
        return false;
    g_base_name = strip_extension(chosen);
    return true;
}

std::unique_ptr<CCustomFileDialog> make_file_browse(const char* title,
                                                    const char* default_extension,
                                                    const char* initial_name, const char* filter,
                                                    bool several, bool open) {
    CString name = initial_name ? initial_name : "";
    name.Replace('\\', '/');
    // A relative name starts in the current directory, not in a folder of its own.
    if (!name.IsEmpty() && name[0] != '/')
        name = current_directory(true) + name;
    auto dialog = std::make_unique<CCustomFileDialog>(
        QApplication::activeWindow(), open, title && *title ? title : "Browse Files",
        default_extension, name.IsEmpty() ? nullptr : name.GetString(), filter, nullptr);
    if (several && open)
        dialog->setFileMode(QFileDialog::ExistingFiles);
    return dialog;
}

bool browse_for_text_file(CString& path, const char* title, bool open) {
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse(title, "txt", path, qt_file_filter(text_files_filter()), false, open);
    if (!dialog->DoModal())
        return false;
    path = dialog->path();
    return true;
}

std::vector<CString> chosen_files(const CCustomFileDialog& dialog) {
    std::vector<CString> files;
    for (const QString& file : dialog.selectedFiles())
        files.emplace_back(file.toUtf8().constData());
    return files;
}

bool run_file_dialog(CCustomFileDialog& dialog, bool (*per_file)(const char* path),
                     bool keep_current_directory) {
    FOLDER_SAVER saved(keep_current_directory);
    if (!dialog.DoModal())
        return false;
    if (!per_file)
        return true;
    CWaitCursor wait;
    for (const CString& file : chosen_files(dialog))
        if (!per_file(file))
            return false;
    return true;
}

bool run_file_dialog_each(CCustomFileDialog& dialog, const std::function<void(CString)>& each) {
    if (!dialog.DoModal())
        return false;
    {
        CWaitCursor wait;
        const std::vector<CString> files = chosen_files(dialog);
        run_guarded([&] {
            for (const CString& file : files)
                each(file);
        });
    }
    clear_progress_text();
    return true;
}

FOLDER_SAVER::FOLDER_SAVER(bool armed)
    : folder_(QDir::currentPath().toUtf8().constData()), armed_(armed) {}

FOLDER_SAVER::~FOLDER_SAVER() {
    if (armed_)
        QDir::setCurrent(QString::fromUtf8(folder_.GetString()));
}
