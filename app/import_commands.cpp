#include "app/import_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CTarnDoc.h"
#include "app/CommandRouter.h"
#include "app/remembered_folders.h"

#include "foundation/APP_SETTINGS.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// File > Import > File Path Options > Current Directory Is Set On Import: bit 5 of the view
// flags byte.
constexpr uint8_t k_set_directory_on_import = 0x20;

void import_chosen(const std::function<CTarnDoc*()>& document, const CString& path) {
    CTarnDoc* doc = document();
    if (!doc || path.IsEmpty())
        return;
    doc->ImportFiles({path});
    if (!(g_app_settings.get(settings_field::view_flags) & k_set_directory_on_import))
        return;
    // The folder imported, or the folder of the zip file; later dialogs that start in the
    // current directory start there.
    const QFileInfo info(QString::fromUtf8(path.GetString()));
    QDir::setCurrent(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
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
