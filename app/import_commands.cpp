#include "app/import_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CTarnDoc.h"
#include "app/CommandRouter.h"

#include <QStringList>

namespace {

// The folder the import dialogs start in next time (empty: the current directory).
CString g_import_dialog_folder;

void import_chosen(const std::function<CTarnDoc*()>& document, const CString& path) {
    if (CTarnDoc* doc = document(); doc && !path.IsEmpty())
        doc->ImportFiles({path});
}

} // namespace

void register_import_commands(CommandRouter& router, std::function<CTarnDoc*()> document,
                              std::function<QWidget*()> parent) {
    router.add(CommandRouter::Document, 33225, [document, parent] {
        CCustomFileDialog dialog(parent(), true, "Import Directory", nullptr, nullptr, nullptr,
                                 "Import", &g_import_dialog_folder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!dialog.DoModal() || dialog.selectedFiles().isEmpty())
            return;
        import_chosen(document, CString(dialog.selectedFiles().front().toUtf8().constData()));
    });
    router.add(CommandRouter::Document, 33230, [document, parent] {
        CCustomFileDialog dialog(parent(), true, "Import Zip File", "zip", nullptr,
                                 "Zip Files (*.zip);;All Files (*)", "Import",
                                 &g_import_dialog_folder);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!dialog.DoModal())
            return;
        import_chosen(document, dialog.path());
    });
}
