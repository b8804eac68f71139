#include "app/dialogs/file_prompts.h"

#include "app/CCustomFileDialog.h"
#include "app/document_services.h"
#include "app/file_filters.h"
#include "app/job_saving.h"
#include "foundation/paths.h"

#include <QApplication>

namespace {

CString job_filter() {
    return qt_file_filter(build_file_filter(-1, {{"Job Files", "bin"}}));
}

} // namespace

bool prompt_job_save_path(QWidget* parent, CString& path) {
    const CString title = job_file_title(true);
    CCustomFileDialog dialog(parent, false, "Save As", "bin", title, job_filter(), nullptr);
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
