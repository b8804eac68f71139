/*
 * Asks what to export and where, then hands the answer to the writers. For the kinds of the export
 * dialog, accept lets the dialog close only when path_problem finds nothing;
 * run_file_export_command then saves the choices in the file-level variables, builds a request
 * from the dialog and the current settings, and exports either straight to the target or through a
 * working folder into a zip file. GDS-TXT, ODB++, .env and XNC have commands with dialogs of their
 * own. register_export_commands ties the commands to their menu ids.
 */
#include "app/CFileExport.h"

#include "app/CCustomFileDialog.h"
#include "app/CFileSaveWOptionsDialog.h"
#include "app/dialogs/CSelectFolderDialog.h"
#include "app/document_services.h"
#include "app/env_export.h"
#include "app/file_filters.h"
#include "app/layer_view_commands.h"
#include "app/modal_dialogs.h"
#include "app/remembered_folders.h"
#include "automation/export_automation.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "export/odb_writer.h"
#include "export/output_files.h"
#include "export/ui/CDlgDPFExportOptions.h"
#include "export/ui/CDlgDXFExportOptions.h"
#include "export/ui/CDlgHPGLExportOptions.h"
#include "export/ui/CDlgODBExportOptions.h"
#include "export/ui/CExportNcSetupSheet.h"
#include "export/ui/CGDSExportOptions.h"
#include "export/ui/CGerberExportOptionsSheet.h"
#include "export/ui/CMdaExportOptionsSheet.h"
#include "export/ui/EnvExportOptionsDlg.h"
#include "export/xnc_writer.h"
#include "export/zip_folder.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/CFolderUtils.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "view/view_window_ops.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The remembered choices of the run.
CString g_export_path;
// Shared by the export dialogs of all kinds: a path chosen for one kind is offered to the next.
// Apart from the reset, these change only after a dialog was accepted, so Cancel leaves them
// alone.
int g_export_method = 0;
bool g_export_zip = false;

// CString text is taken as UTF-8, and CFileExport::path converts back the same way, so names with
// non-ASCII letters survive the round trip.
QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

const char* export_title(EXPORT_KIND kind) {
    switch (kind) {
    case EXPORT_MDA:
        return "Export MDA Files";
    case EXPORT_NC:
        return "Export Drill Files";
    case EXPORT_CUTTER:
        return "Export Cutter Code (HPGL)";
    case EXPORT_DPF:
        return "Export Barco DPF Files";
    case EXPORT_DXF:
        return "Export Autodesk DXF Files";
    // The Gerber kinds end here.
    default:
        return "Export Gerber Files";
    }
}

// The file filter of a kind: its own format where it has one, all files otherwise.
CString export_file_filter(EXPORT_KIND kind) {
    switch (kind) {
    case EXPORT_NC:
        return build_file_filter(-1, {{"Drill files", "dr?"}});
    case EXPORT_DPF:
        return build_file_filter(-1, {{"Barco DPF files", "dpf"}});
    case EXPORT_DXF:
        return build_file_filter(-1, {{"DXF files", "dxf"}});
    default:
        return build_file_filter(1, {});
    }
}

} // namespace

CFileExport::CFileExport(QWidget* parent, EXPORT_KIND kind)
    : QDialog(parent), kind_(kind), origin_(view_cursor()) {
    setObjectName("fileExport");
    setWindowTitle(export_title(kind));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Layers to E&xport:", this));
    layers_ = new QListWidget(this);
    layers_->setObjectName("control1063");
    // Rows are added in ascending layer order, and offered_layers and chosen_layers hand the
    // layers out in row order.
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_layer_active_with_data(layer))
            continue;
        CString text;
        text.Format("%d  %s", layer, layer_desc(layer).name.GetString());
        auto* item = new QListWidgetItem(to_qt(text), layers_);
        // The layer number travels with the row because the row index is no substitute: with data
        // on layers 1 and 5 only, they stand in rows 0 and 1.
        item->setData(Qt::UserRole, layer);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A drill program is made of the drill and rout layers: only they are ticked at first.
        item->setCheckState(kind != EXPORT_NC || is_drill_or_rout_layer(layer) ? Qt::Checked
                                                                               : Qt::Unchecked);
    }
    layout->addWidget(layers_);

    method_ = new QButtonGroup(this);
    auto* by_layer = new QRadioButton("&Layer by layer", this);
    by_layer->setObjectName("control1065");
    auto* combined = new QRadioButton("&Combined", this);
    combined->setObjectName("control1265");
    // The ids are the method numbers: method reads the checked id and set_method looks the button
    // up by it. The group also keeps the two buttons exclusive.
    method_->addButton(by_layer, 0);
    method_->addButton(combined, 1);
    auto* methods = new QHBoxLayout;
    methods->addWidget(by_layer);
    methods->addWidget(combined);
    zip_ = new QCheckBox("Into one &zip file", this);
    zip_->setObjectName("control2016");
    methods->addWidget(zip_);
    // One zip file holds the files of Layer by layer.
    connect(zip_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            set_method(0);
    });
    // Together with the handler above, this keeps zip and Combined from being on at once. The two
    // do not chase each other: each one only causes the other control to switch off, and both
    // ignore a toggle to off.
    connect(combined, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            zip_->setChecked(false);
    });
    layout->addLayout(methods);

    auto* target = new QHBoxLayout;
    path_ = new QLineEdit(this);
    path_->setObjectName("exportPath");
    auto* browse_button = new QPushButton("&Browse...", this);
    browse_button->setObjectName("browse");
    connect(browse_button, &QPushButton::clicked, this, [this] { browse(); });
    auto* options = new QPushButton("O&ptions", this);
    options->setObjectName("control1000");
    connect(options, &QPushButton::clicked, this, [this] { OnOptions(); });
    target->addWidget(path_);
    target->addWidget(browse_button);
    target->addWidget(options);
    layout->addLayout(target);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton("&Export", QDialogButtonBox::AcceptRole);
    // accept is virtual, so this connection reaches CFileExport::accept and its path check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Before the first export of the run, the remembered export folder of an earlier run.
    // else the folder the export dialogs used last.
    const CString* remembered = export_directory_or_null();
    const CString& last =
        remembered && !remembered->IsEmpty() ? *remembered : dialog_folder(DIALOG_FOLDER::Export);
    set_path(g_export_path.IsEmpty() ? last.GetString() : g_export_path.GetString());
    set_method(g_export_method);
    // Ticking the box would move the method to Layer by layer, so this must agree with the method
    // set just before. It does, as the zip choice is remembered only together with method 0.
    set_zip(g_export_zip);
}

// Returns the first problem found, in the order layers, then path. The same path can suit one
// method and not another: an existing folder is right for Layer by layer and refused for Combined
// and for zip. A relative path is judged from the current directory.
CString CFileExport::path_problem() const {
    const CString target = path();
    const QFileInfo info(to_qt(target));
    if (chosen_layers().empty())
        return "No layers chosen for the export";
    if (zip()) {
        // An empty name is the job's title with ".zip".
        if (target.IsEmpty())
            return CString();
        // Tested before the extension, so that a folder that happens to be named "a.zip" is
        // reported as a folder and not taken for a file name.
        if (info.isDir())
            return format_string("%s is a folder: enter the name of the zip file to write",
                                 target.GetString());
        if (!has_extension(target, "zip"))
            return format_string("Please enter a zip file name. Got \"%s\"", target.GetString());
        return CString();
    }
    if (method() == 0) {
        if (target.IsEmpty())
            return "Please choose the folder to export into";
        // Splits two cases that both fail isDir: an existing file gets this message, and past this
        // test a path that is not a folder can only be one that does not exist.
        if (info.exists() && !info.isDir())
            return format_string("%s is a file: Layer by layer writes one file per layer into a "
                                 "folder. Choose a folder, or Combined to write this one file",
                                 target.GetString());
        if (!info.isDir())
            return format_string("The folder %s does not exist", target.GetString());
        return CString();
    }
    if (target.IsEmpty())
        return "Please enter the name of the file to write";
    // A name that does not exist yet passes, since the export is to create the file.
    if (info.isDir())
        return format_string("%s is a folder: Combined writes every chosen layer into one file. "
                             "Enter the file's name, or choose Layer by layer",
                             target.GetString());
    return CString();
}

void CFileExport::accept() {
    // A path that does not suit the chosen method is said here and the dialog stays open, so
    // that nothing typed is lost and the method is never changed behind the user's back.
    const CString problem = path_problem();
    if (!problem.IsEmpty()) {
        // The text goes in as an argument because it can contain the typed path, and a percent
        // sign in that path must not be read as a format.
        show_error("%s", problem.GetString());
        return;
    }
    QDialog::accept();
}

// Runs on top of the open export dialog. What is set here counts for the export that follows,
// because the settings and the Gerber file format are read only after the export dialog has
// closed. Gerber, MDA and NC get origin_, the cursor kept when the dialog was made, rather than
// where the cursor is now.
void CFileExport::OnOptions() {
    switch (kind_) {
    case EXPORT_BASIC_GERBER:
    case EXPORT_RS274X:
    case EXPORT_X2:
        show_gerber_export_options(this, origin_);
        break;
    case EXPORT_CUTTER: {
        CDlgHPGLExportOptions dialog(this, g_export_cutter_pads);
        // The pads are copied back only on OK, so Cancel keeps the earlier choice. This is the one
        // kind whose result is fetched from its dialog here.
        if (run_modal(dialog) == QDialog::Accepted)
            g_export_cutter_pads = dialog.pads();
        break;
    }
    case EXPORT_DPF: {
        CDlgDPFExportOptions dialog(this);
        run_modal(dialog);
        break;
    }
    case EXPORT_DXF: {
        CDlgDXFExportOptions dialog(this);
        run_modal(dialog);
        break;
    }
    case EXPORT_MDA:
        show_mda_export_options(this, origin_);
        break;
    case EXPORT_NC:
        show_nc_export_setup(this, origin_);
        break;
    }
}

bool CFileExport::zip() const {
    return zip_->isChecked();
}

void CFileExport::set_zip(bool zip) {
    zip_->setChecked(zip);
}

int CFileExport::method() const {
    // With no button checked the group gives -1, which counts as Layer by layer.
    return method_->checkedId() == 1 ? 1 : 0;
}

void CFileExport::set_method(int method) {
    // Any value but 1 selects Layer by layer. Checking the button fires its toggled handler, so
    // set_method(1) also unticks the zip box.
    method_->button(method == 1 ? 1 : 0)->setChecked(true);
}

CString CFileExport::path() const {
    return CString(path_->text().toUtf8().constData());
}

void CFileExport::set_path(const char* path) {
    path_->setText(QString::fromUtf8(path ? path : ""));
}

std::vector<int> CFileExport::offered_layers() const {
    std::vector<int> out;
    for (int i = 0; i < layers_->count(); ++i)
        out.push_back(layers_->item(i)->data(Qt::UserRole).toInt());
    return out;
}

std::vector<int> CFileExport::chosen_layers() const {
    std::vector<int> out;
    for (int i = 0; i < layers_->count(); ++i)
        if (layers_->item(i)->checkState() == Qt::Checked)
            out.push_back(layers_->item(i)->data(Qt::UserRole).toInt());
    return out;
}

// A layer that is not offered is passed over without a word.
void CFileExport::set_layer_chosen(int layer, bool chosen) {
    for (int i = 0; i < layers_->count(); ++i)
        if (layers_->item(i)->data(Qt::UserRole).toInt() == layer)
            layers_->item(i)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
}

void CFileExport::browse() {
    // The typed path is the starting point of either picker, and the field is written only at the
    // end, so Cancel keeps what was typed.
    CString chosen(path_->text().toStdString());
    if (method() == 0 && !zip()) {
        if (!select_folder(chosen, "Export Into Folder"))
            return;
    } else {
        const bool into_zip = zip();
        // The zip case passes a default extension, so a typed "boards" comes back as "boards.zip"
        // and meets the extension test of path_problem; Combined passes none and keeps the name as
        // typed. As no folder variable is given, OK also makes the file's folder the current
        // directory.
        CCustomFileDialog dialog(
            this, false, into_zip ? "Export Into Zip File" : export_title(kind_),
            into_zip ? "zip" : nullptr, chosen,
            qt_file_filter(into_zip ? build_file_filter(-1, {{"Zip Files", "zip"}})
                                    : export_file_filter(kind_)),
            nullptr);
        if (!dialog.DoModal())
            return;
        chosen = dialog.path();
    }
    path_->setText(QString::fromUtf8(chosen.GetString()));
}

namespace {

// The request of an export of the chosen layers with the options of the settings; the origin is
// the cursor when the dialog opened unless the options say absolute.
GERBER_EXPORT_REQUEST export_request(const CFileExport& dialog, EXPORT_KIND kind,
                                     const std::vector<int>& chosen) {
    GERBER_EXPORT_REQUEST request;
    request.kind = kind;
    // Read now and not when the dialog opened, so that changes made through the O&ptions button
    // take effect.
    request.settings = gerber_export_settings();
    request.origin = request.settings.absolute_origin ? lPOINT(0, 0) : dialog.origin();
    for (int layer : chosen)
        request.layers.push_back(export_layer_of(layer));
    // Filled whatever is ticked; only request.layers follows the user's choice.
    request.all_layers = job_export_layers();
    return request;
}

// Layer by layer into a private working folder, then packed into the zip file. The working
// folder goes unless the zip file could not be written: then the layer files stay there and
// the message says where.
bool export_layers_into_zip(GERBER_EXPORT_REQUEST request, const CString& zip_path) {
    // Asked before any work is done, so a refusal leaves neither a working folder nor exported
    // files.
    if (!confirm_overwrite(zip_path))
        return false;
    const CString work = CFolderUtils::MakeUniqueFolder("Zipped");
    if (work.IsEmpty()) {
        show_error("Cannot make a working folder for the zip file %s", zip_path.GetString());
        return false;
    }
    // The request came by value, so redirecting it into the working folder does not touch the
    // caller's.
    request.folder = work;
    request.quiet = true;
    if (!export_layers(request).ok) {
        // A failed export is not packed: its partial output goes, and an existing zip file of that
        // name has not been touched by this function.
        CFolderUtils::RemoveAll(work);
        return false;
    }
    CString why;
    if (!zip_folder(work, zip_path, &why)) {
        show_error("The zip file %s was not written: %s\nThe exported files are kept in %s",
                   zip_path.GetString(), why.GetString(), work.GetString());
        return false;
    }
    show_status("Wrote file %s", zip_path.GetString());
    // Comes last, once zip_folder has reported success, because until then the working folder
    // holds the only copy of the exported files.
    CFolderUtils::RemoveAll(work);
    return true;
}

} // namespace

bool run_file_export_command(QWidget* parent, EXPORT_KIND kind) {
    CFileExport dialog(parent, kind);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    g_export_method = dialog.method();
    g_export_path = dialog.path();
    // The zip choice is kept only with method 0, the pairing that the next dialog's constructor
    // restores.
    g_export_zip = dialog.zip() && g_export_method == 0;
    // Layer by layer names the folder itself, while zip and Combined name a file in it:
    // "/jobs/out" is kept whole, and "/jobs/out/all.gbr" gives "/jobs/out". The path can be empty
    // only for a zip export, and then the remembered folder stays as it was.
    if (!g_export_path.IsEmpty())
        set_export_directory(g_export_method == 0 && !g_export_zip
                                 ? g_export_path
                                 : folder_of(g_export_path.GetString()));
    const std::vector<int> chosen = dialog.chosen_layers();
    // The Gerber command writes the kind of the File Format option, as set when it ends.
    if (kind == EXPORT_BASIC_GERBER)
        kind = gerber_command_kind();
    if (g_export_zip) {
        // A local copy takes the default name: a job titled "panel" gives "panel.zip", while the
        // remembered path stays empty so that a later job gets its own title.
        CString zip_path = g_export_path;
        if (zip_path.IsEmpty())
            zip_path = with_extension(job_file_title(false), "zip");
        return export_layers_into_zip(export_request(dialog, kind, chosen), zip_path);
    }
    // The dialog took the path only when it suits the method.
    GERBER_EXPORT_REQUEST request = export_request(dialog, kind, chosen);
    // Splits the Combined target into folder and name, resolving a relative one first: "all.gbr"
    // becomes the current directory plus "all.gbr". Layer by layer uses the path whole and leaves
    // request.name unset.
    const QFileInfo target(to_qt(g_export_path));
    if (g_export_method == 0) {
        request.folder = g_export_path;
    } else {
        request.folder = CString(target.absolutePath().toUtf8().constData());
        request.name = CString(target.fileName().toUtf8().constData());
    }
    const GERBER_EXPORT_RESULT result = export_layers(request);
    if (result.ok) {
        // Layers 3 and 7 left out give "3, 7": the comma is added only once the text has something
        // in it.
        CString left_out;
        for (int layer : result.left_out_layers)
            left_out += format_string(left_out.IsEmpty() ? "%d" : ", %d", layer);
        // Both formats take the same three arguments in the same order. The first one ends in a
        // bare %s for the empty list, so one call serves both.
        show_status(left_out.IsEmpty() ? "Exported %zu file(s) to %s%s"
                                       : "Exported %zu file(s) to %s; left out layer(s) %s",
                    result.files.size(), request.folder.GetString(), left_out.GetString());
    }
    return result.ok;
}

// The folder given to set_export_directory is not cleared, so the next dialog can still start from
// it.
void reset_remembered_export_choices() {
    g_export_path.Empty();
    g_export_method = 0;
    g_export_zip = false;
}

bool run_gerber_export_command(QWidget* parent) {
    return run_file_export_command(parent, EXPORT_BASIC_GERBER);
}

namespace {
// The same test that fills the dialog's list, so a row is enabled exactly when the dialog would
// offer at least one layer. The loop stops at the first one found.
void enable_with_active_data(CCmdUI& ui) {
    bool any = false;
    for (int layer = 1; layer <= 255 && !any; ++layer)
        any = is_layer_active_with_data(layer);
    ui.Enable(any);
}
} // namespace

bool run_gds_txt_export_command(QWidget* parent) {
    if (!can_output_data())
        return false;
    // The service may not be set, in which case layer 1 is offered.
    const int current = g_db_services.current_layer ? g_db_services.current_layer() : 1;
    const LAYER_CHOOSER_BASE layers =
        prompt_layer_set("Pick layer(s) to export", format_string("%d", current));
    // An empty set ends the command before a file name is asked for.
    if (layers.count() == 0)
        return false;
    CFileSaveWOptionsDialog dialog(
        parent, "Export GDS-TXT File", nullptr,
        [parent] {
            CGDSExportOptions options(parent);
            run_modal(options);
        },
        "txt", with_extension(job_file_title(false), "txt").GetString(), nullptr, "E&xport");
    if (!dialog.DoModal())
        return false;
    // Made only once the dialogs are done, and held until the writer returns.
    BUSY_GUARD busy(2);
    return ExportGDS_TXT(layers.to_text().GetString(), dialog.path().GetString());
}

bool run_odb_export_command(QWidget* parent) {
    CDlgODBExportOptions dialog(parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    // Asked after the options dialog, so options can be accepted even when the command then stops
    // here.
    if (!can_output_data())
        return false;
    // A name ending in ".tgz" or ".bz2" is an archive; any other name the job's folder.
    CCustomFileDialog file(parent, false, "Export ODB++ Job", nullptr,
                           job_file_title(false).GetString(),
                           "ODB++ files (*.tgz *.bz2);;All Files (*)", "E&xport");
    if (!file.DoModal())
        return false;
    // The dialog has no default extension on purpose of the rule above: a typed "panel" stays a
    // folder name instead of turning into an archive's.
    const CString target = file.path();
    BUSY_GUARD busy(2);
    // Only these two kinds of failure are turned into messages here; any other exception goes on
    // to the caller. The file system error gets the target added to its text, while the ODB++
    // error is shown as it stands.
    try {
        const ODB_EXPORT_RESULT result =
            write_odb_job(std::filesystem::path(target.GetString()), job_export_layers(),
                          odb_options_from_settings());
        show_status("Exported the ODB++ job %s: %zu layer(s), %d feature(s)", target.GetString(),
                    result.layers.size(), result.features);
        return true;
    } catch (const ODB_EXPORT_ERROR& e) {
        show_error("%s", e.what());
    } catch (const std::filesystem::filesystem_error& e) {
        show_error("Cannot write the ODB++ job %s: %s", target.GetString(), e.what());
    }
    return false;
}

bool run_env_export_command(QWidget* parent) {
    CFileSaveWOptionsDialog dialog(
        parent, "Export Brantley .env File", "&Options...",
        [parent] { show_env_export_options(parent); }, "env",
        with_extension(job_file_title(false), "env").GetString(), nullptr, "&Export");
    if (!dialog.DoModal())
        return false;
    return export_environment(dialog.path());
}

bool run_xnc_export_command(QWidget*) {
    // Offers the folder last used for an export, else the current directory. select_folder then
    // replaces it with the user's choice.
    CString folder = dialog_start_folder(DIALOG_FOLDER::Export, current_directory(false));
    if (!select_folder(folder, "Export XNC Files Into Folder"))
        return false;
    // The lambda returns nothing, so success or failure reaches the caller only as the result of
    // run_guarded.
    return run_guarded([&] {
        BUSY_GUARD busy(2);
        export_xnc(folder, job_name());
    });
}

// The handlers keep the parent pointer, so the parent must live as long as the router can run
// them. They drop the true or false of the commands, which matters only to direct callers.
void register_export_commands(CommandRouter& router, QWidget* parent) {
    router.add(
        CommandRouter::Document, 33829, [parent] { run_gerber_export_command(parent); },
        enable_with_active_data);
    // The rows of the export dialog's kinds: their dialog, options and writer.
    for (const auto& [id, kind] : {std::pair<unsigned, EXPORT_KIND>{32874, EXPORT_MDA},
                                   {33264, EXPORT_CUTTER},
                                   {33295, EXPORT_DPF},
                                   {33818, EXPORT_DXF}})
        router.add(
            CommandRouter::Document, id,
            [parent, kind = kind] { run_file_export_command(parent, kind); },
            enable_with_active_data);
    // Registered without the data test, so the format can be set while no layer holds data. The
    // cursor is read when the command runs, not here.
    router.add(CommandRouter::Document, 33794,
               [parent] { show_gerber_export_options(parent, view_cursor()); });
    router.add(
        CommandRouter::Document, 32777, [parent] { run_file_export_command(parent, EXPORT_NC); },
        enable_with_active_data);
    router.add(CommandRouter::Document, 33793,
               [parent] { show_nc_export_setup(parent, view_cursor()); });
    router.add(
        CommandRouter::Document, 34005, [parent] { run_gds_txt_export_command(parent); },
        enable_with_active_data);
    // Has no data test on the row either; run_odb_export_command asks can_output_data itself,
    // after its options.
    router.add(CommandRouter::Document, k_id_export_odb,
               [parent] { run_odb_export_command(parent); });
    router.add(CommandRouter::Document, 32778, [parent] { run_env_export_command(parent); });
    router.add(
        CommandRouter::Document, 33981, [parent] { run_xnc_export_command(parent); },
        enable_with_active_data);
}
