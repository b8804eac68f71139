#include "app/import_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CTarnDoc.h"
#include "app/CommandRouter.h"
#include "app/remembered_folders.h"

#include <QStringList>

namespace {

void import_chosen(const std::function<CTarnDoc*()>& document, const CString& path) {
    if (CTarnDoc* doc = document(); doc && !path.IsEmpty())
        doc->ImportFiles({path});
}

} // namespace

void register_import_commands(CommandRouter& router, std::function<CTarnDoc*()> document,
                              std::function<QWidget*()> parent) {
    router.add(CommandRouter::Document, 33225, [document, parent] {
        CString folder = import_dialog_folder();
        CCustomFileDialog dialog(parent(), true, "Import Directory", nullptr, nullptr, nullptr,
                                 "Import", &folder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!dialog.DoModal() || dialog.selectedFiles().isEmpty())
            return;
        set_import_directory(folder);
        import_chosen(document, CString(dialog.selectedFiles().front().toUtf8().constData()));
    });
    router.add(CommandRouter::Document, 33230, [document, parent] {
        CString folder = import_dialog_folder();
        CCustomFileDialog dialog(parent(), true, "Import Zip File", "zip", nullptr,
                                 "Zip Files (*.zip);;All Files (*)", "Import", &folder);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!dialog.DoModal())
            return;
        set_import_directory(folder);
        import_chosen(document, dialog.path());
    });
}
