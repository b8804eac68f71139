#include "app/import_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CFileImportDialog.h"
#include "app/CTarnDoc.h"
#include "app/CommandRouter.h"
#include "app/ShellHooks.h"
#include "app/dialogs/CSelectFolderDialog.h"
#include "app/document_services.h"
#include "app/import_command_table.h"
#include "app/import_run.h"
#include "app/modal_dialogs.h"
#include "app/remembered_folders.h"
#include "automation/import_automation.h"
#include "database/JOB_STREAM.h"
#include "database/db_services.h"
#include "database/job_file.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/aperture_list.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/CImportDXFOptions.h"
#include "gerber_nc_import/ui/import_option_sheets.h"
#include "importers/import_kind_readers.h"
#include "importers/net_info_import.h"
#include "importers/netlist_import.h"
#include "importers/odb/odb_import.h"

#include "foundation/APP_SETTINGS.h"

#include <QApplication>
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

// One import run of a reader that does not go through the document's own import: the run is
// ended whatever happens, then the view learns of the new data and the job is marked modified.
bool run_whole_import(const std::function<bool()>& import) {
    bool ok = false;
    try {
        ok = import();
    } catch (...) {
        end_import_run();
        throw;
    }
    end_import_run();
    flush_data_changes();
    if (ok)
        mark_document_modified();
    return ok;
}

// The netlist imports change the job in place: the layers and views follow.
bool after_netlist_import(bool ok) {
    notify_data_changed(true, true);
    flush_data_changes();
    if (ok)
        mark_document_modified();
    return ok;
}

bool is_job_file(const char* path) {
    return check_job_file(path) == 0;
}

bool import_job_at(const CString& path, int first_layer) {
    return import_job_file(path.GetString(), first_layer, 0, 0, true, false, true);
}

// An ODB++ job comes as a tar archive, compressed or not.
bool is_odb_archive(const CString& path) {
    for (const char* ext : {"tgz", "tar", "gz", "bz2"})
        if (has_extension(path.GetString(), ext))
            return true;
    return false;
}

bool import_odb_job(const CString& path, int first_layer, bool legacy) {
    return run_whole_import([&] { return import_odb(path, first_layer, legacy); });
}

// What the import of the chosen paths does (the command's `route`): the Gerber and drill
// commands import the first job file or Gerber job file alone, else every path; Guess imports
// an archive as an archive and another file by its guessed type; Job picks by the chosen file's
// type. A netlist or job import starts at `start_layer`, the GDS-TXT and ODB++ roads at the
// current layer.
bool import_chosen_paths(const IMPORT_COMMAND& command, const std::vector<CString>& paths,
                         CTarnDoc& doc, int current_layer, int start_layer, bool odb_legacy) {
    if (paths.empty())
        return false;
    const CString& first = paths.front();
    switch (command.route) {
    case ImportRoute::guess:
        // An archive is imported as one whatever its content; the document tells the rest.
        return doc.ImportFiles({first});
    case ImportRoute::job:
        // The chosen file's type decides: its filter offers Gerber job files and ODB++ archives
        // besides job files.
        if (has_extension(first.GetString(), "gbrjob"))
            return doc.ImportFiles({first});
        if (is_odb_archive(first))
            return import_odb_job(first, start_layer, false);
        if (!is_job_file(first.GetString())) {
            show_error("'%s' is not a job file", first.GetString());
            return false;
        }
        return import_job_at(first, start_layer);
    case ImportRoute::netlist:
        return after_netlist_import(import_netlist(first.GetString(), first, start_layer));
    case ImportRoute::net_info: {
        const bool rename_nc = (g_app_settings.get(settings_field::netlist_options) & 2) != 0;
        return after_netlist_import(
            import_net_info(first.GetString(), 0, nullptr, 1, 255, rename_nc));
    }
    case ImportRoute::gds_txt:
        return after_netlist_import(ImportGDS_TXT(first, current_layer));
    case ImportRoute::odb:
        return import_odb_job(first, current_layer, odb_legacy);
    case ImportRoute::kind:
        return run_whole_import([&] { return import_files_of_kind(command.kind, paths, 0); });
    case ImportRoute::files:
        break;
    }
    for (const CString& path : paths) {
        if (is_job_file(path.GetString()))
            return import_job_at(path, current_layer);
        if (has_extension(path.GetString(), "gbrjob"))
            return doc.ImportFiles({path});
    }
    return doc.ImportFiles(paths);
}

void run_import_command(const IMPORT_COMMAND& command, const std::function<CTarnDoc*()>& document,
                        QWidget* parent) {
    // The dialog sets the import kind and the flat flag of its row for this run only: imports
    // by other roads afterwards (File > Open, a drop, a folder) read with their own.
    struct KIND_RESET {
        ~KIND_RESET() {
            g_import_kind = 0;
            g_import_flat = 0;
        }
    } kind_reset;
    CString folder = import_dialog_folder();
    CFileImportDialog dialog(parent, command, &folder);
    const bool chosen = dialog.DoModal() != 0;
    // The dialog goes from the screen before a long import starts.
    QApplication::processEvents();
    CTarnDoc* doc = document();
    // The ODB++ import: a chosen archive, or the folder shown when From Dir was pressed.
    const int current_layer = g_db_services.current_layer ? g_db_services.current_layer() : 1;
    const bool legacy = g_app_settings.get(settings_field::odb_legacy_import) != 0;
    if (!chosen || !doc) {
        if (dialog.from_dir() && doc) {
            if (command.route == ImportRoute::odb)
                import_odb_job(dialog.from_dir_folder(), current_layer, legacy);
            else
                doc->ImportFiles({dialog.from_dir_folder()});
        }
        return;
    }
    set_import_directory(folder);
    import_chosen_paths(command, dialog.paths(), *doc, current_layer, g_import_start_layer, legacy);
}

// File > Import > From Layers: the base folder of relative layer names, then the import.
void import_files_from_layer_names(const std::function<CTarnDoc*()>& document) {
    CString base;
    if (g_gerber_import_settings.directory_options & 2) {
        base = current_directory(false);
        if (!all_layer_names_are_full_paths() && any_named_active_layer()) {
            CString chosen = base;
            if (!select_folder(chosen, "Select Base Folder for Files", DIALOG_FOLDER::Import))
                return;
            base = chosen;
        }
    } else if (const CString* remembered = import_directory_or_null()) {
        base = *remembered;
    } else if (CTarnDoc* doc = document(); doc && !doc->GetPathName().IsEmpty()) {
        base = folder_of(doc->GetPathName().GetString());
    } else {
        base = current_directory(false);
    }
    g_import_kind = 0;
    g_import_flat = 0;
    try {
        import_from_layers(base);
    } catch (...) {
        end_import_run();
        throw;
    }
    end_import_run();
}

} // namespace

void register_import_commands(CommandRouter& router, std::function<CTarnDoc*()> document,
                              std::function<QWidget*()> parent) {
    // An import ends by throwing on a user abort or a declined question: the command's entry
    // reports it, and the job keeps what was read.
    const auto add = [&router](unsigned id, std::function<void()> job) {
        router.add(CommandRouter::Document, id, [job] { run_guarded(job); });
    };
    add(33225, [document, parent] {
        CString folder = import_dialog_folder();
        CCustomFileDialog dialog(parent(), true, "Import Directory", nullptr, nullptr, nullptr,
                                 "Import", &folder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!dialog.DoModal() || dialog.selectedFiles().isEmpty())
            return;
        // The next Directory command starts in the folder imported (its files are shown, and
        // choosing it again needs no further step), not in the folder around it.
        const CString chosen(dialog.selectedFiles().front().toUtf8().constData());
        set_import_directory(chosen);
        import_chosen(document, chosen);
    });
    add(33230, [document, parent] {
        CString folder = import_dialog_folder();
        CCustomFileDialog dialog(parent(), true, "Import Zip File", "zip", nullptr,
                                 "Zip Files (*.zip);;All Files (*)", "Import", &folder);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!dialog.DoModal())
            return;
        set_import_directory(folder);
        import_chosen(document, dialog.path());
    });
    for (const IMPORT_COMMAND& command : import_command_table())
        add(command.id,
            [&command, document, parent] { run_import_command(command, document, parent()); });
    add(32773, [parent] {
        CString folder = import_dialog_folder();
        CCustomFileDialog dialog(parent(), true, "Import Apertures", nullptr, nullptr,
                                 "All Files (*)", "&Import", &folder);
        if (!dialog.DoModal())
            return;
        set_import_directory(folder);
        import_aperture_file(dialog.path(), false);
        end_import_run();
    });
    add(33021, [document] { import_files_from_layer_names(document); });
    add(33022, [parent] { show_gerber_import_options(parent()); });
    add(33267, [parent] { show_drill_import_options(parent()); });
    add(33823, [parent] {
        CImportDXFOptions dialog(parent());
        run_modal(dialog);
    });
}
