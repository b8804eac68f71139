// File > Import over the running program: every command of the import table with its dialog
// (title, filter entries and where "All Files" stands, Options button, import kind), real board
// files chosen in the Gerber, Drill, Guess, Job and Apertures dialogs read as the command line
// reads them, the option sheets and small dialogs tied control by control to their settings
// (kept across a restart), Cancel of the Gerber sheet, the digit boxes of the data format, the
// first new D code's range, warning 87, From Layers and the Job command's Gerber job files.
#include "app/CFileImportDialog.h"
#include "app/dialogs/CPropertyPage.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/dialogs/CSelectFolderDialog.h"
#include "app/import_command_table.h"
#include "app/remembered_folders.h"
#include "automation/import_automation.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "gerber_nc_import/env_reader.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/CGerberFormat.h"
#include "gerber_nc_import/ui/CImportDXFOptions.h"

#include "real_app_env.h"
#include "support/test_data_guard.h"

#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "platform/HeadlessMessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

using Driver = std::function<void(QDialog&)>;

// The descriptions of a file dialog's filter entries in order ("Gerber Files", "All Files").
std::vector<std::string> filter_names(const QFileDialog& dialog) {
    // Cuts each entry at the bracket that opens its patterns, so "Net Files (*.ipc *.d356)" gives
    // "Net Files". An entry without " (" is kept whole, because indexOf then returns -1 and
    // left(-1) returns the full string.
    std::vector<std::string> out;
    for (const QString& entry : dialog.nameFilters())
        out.push_back(entry.left(entry.indexOf(" (")).toStdString());
    return out;
}

// Chooses the files (all in one folder) in an import dialog and presses OK.
void choose(QDialog& dialog, const std::vector<std::string>& files) {
    // A failed assertion in this helper returns from the helper only. The driver that called it
    // carries on, and the test is marked as failed with the title of the dialog that came instead.
    auto* open = dynamic_cast<CFileImportDialog*>(&dialog);
    ASSERT_NE(open, nullptr) << dialog.windowTitle().toStdString();
    // The folder comes from the first file alone and the other paths are cut down to their names,
    // so a file from another folder would be looked for here. The list must not be empty, as
    // front() is read without a check.
    open->setDirectory(QString::fromStdString(fs::path(files.front()).parent_path().string()));
    // Several files go into the name box as one text with each name in quotes, such as "a.cmp"
    // "b.sol". A single file is typed without quotes, as a user would.
    QString names;
    for (const std::string& f : files)
        names += "\"" + QString::fromStdString(fs::path(f).filename().string()) + "\" ";
    // Qt gives this object name to the name box of its own widget file dialog. A native system
    // dialog has no such child, so the next assertion would stop the helper there.
    auto* edit = open->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(files.size() == 1 ? QString::fromStdString(fs::path(files[0]).filename().string())
                                    : names.trimmed());
    open->accept();
}

// Fixture that starts the program with default settings for each test. The settings record, the
// readers' records, the start layer and the modal driver are globals of the process, so whatever a
// test changes in them has to be put back before the next one.
class ImportOptionsTest : public RealAppEnv {
protected:
    void SetUp() override {
        // A fatal assertion in the base SetUp returns from that function only. Without the check
        // below, this one would go on to start the program in a half-prepared environment.
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        // A settings folder without a file keeps what the record holds: start from defaults
        // (and no transcode report beside the shared test data).
        reset_settings();
        start({});
    }
    void TearDown() override {
        // The program goes down first and the defaults are restored after it. Resetting the record
        // is not enough: tests such as Warning87 write straight into a reader's record, so the
        // defaults are also applied from the settings record to the readers.
        RealAppEnv::TearDown();
        reset_settings();
        apply_import_settings(g_app_settings);
        // The start layer is put back by itself because the Job tests leave it changed, for
        // example at 7 after the options test and at 10 after the ODB++ one.
        g_import_start_layer = 1;
    }
    static void reset_settings() {
        // The order matters: the defaults go in first, and the choice that keeps reports out of
        // the test data is made on top of them.
        g_app_settings.reset_to_defaults();
        keep_reports_out_of_test_data();
    }
    CMainFrame* frame() { return app->main_frame(); }

    // Runs the menu item with the drivers answering its modal dialogs in order; the count of
    // dialogs that came.
    int run_with(unsigned id, std::vector<Driver> drivers) {
        // Counts the dialogs that were answered. A dialog beyond the list fails the assertion
        // before the count goes up, so the result is never larger than the number of drivers. A
        // dialog that did not come shows as a smaller result, which is why callers compare it with
        // the number they expect.
        int n = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ASSERT_LT(size_t(n), drivers.size()) << dialog.windowTitle().toStdString();
            // The count moves on before the driver runs. A driver may click a button that opens
            // another dialog at once, inside the same call, and that inner dialog must get the
            // next driver instead of the current one again.
            drivers[size_t(n++)](dialog);
        };
        run_menu_item(id);
        // Commands posted by an Options button run after the dialog.
        QApplication::processEvents();
        // The idle pass sits between two rounds of events, so that events it posts are also
        // handled while the drivers are still installed. A dialog that opened after the reset
        // below would have nobody to answer it.
        app->OnIdle();
        QApplication::processEvents();
        // The driver refers to the local count and list by reference, so it must be removed before
        // this function returns. Left in place, it would touch dead variables at the next dialog.
        g_modal_driver = nullptr;
        return n;
    }

    // The layers' D-code signature after importing the files as the command line does.
    std::vector<std::string> command_line_signature(const std::vector<std::string>& files) {
        // Starts from an empty job, so the signature describes these files and nothing a test
        // imported earlier.
        clear_database(true, false);
        std::vector<CString> paths;
        for (const std::string& f : files)
            paths.emplace_back(f.c_str());
        // An EXPECT is used because the function returns a value, and the ASSERT macros of
        // GoogleTest contain a plain return. After a failed import the signature is still taken,
        // and the caller checks that it is not empty.
        EXPECT_TRUE(app->document()->ImportFiles(paths)) << g_last_error_text.GetString();
        std::vector<std::string> out = layer_dcode_signature();
        clear_database(true, false);
        // Names, types and states of the layers are put back one by one, entry 0 included.
        // Otherwise descriptions left by this run could reach the dialog import that is compared
        // with it.
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        return out;
    }
};

// ---- The command table ----

struct CommandRow {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores
    // only and must differ from the names of the other rows.
    const char* name;
    unsigned id;
    const char* title;
    std::vector<std::string> filters; // descriptions in order, "All Files" where it stands
    // With a text, the dialog must have the button and its accept button must read "&Import". With
    // null the button must be missing altogether, not just hidden or grey.
    const char* options;              // the Options button's text; null: no panel
    // The value expected in g_import_kind while the dialog is open. With -1 the test compares
    // nothing.
    int kind;                         // -1: left unchanged
    // With true the command is run from the menu. With false the menu action must be grey, and the
    // dialog is built directly from the command table.
    bool enabled;
};

// The filters are compared as an ordered list, so the place of "All Files" counts: it comes first
// for "gerber", last for "dpf", stands alone for "guess" and is absent for "bitmap" and "job".
const CommandRow k_rows[] = {
    {"gerber",
     32869,
     "Import Gerber Files",
     {"All Files", "Gerber Files", "Brantley Env"},
     "O&ptions",
     0,
     true},
    {"gerber_flat",
     34018,
     "Import Gerber Flat Files",
     {"All Files", "Gerber Files"},
     "O&ptions",
     0,
     true},
    {"hpgl", 32870, "Import HPGL Files", {"All Files", "HPGL Files"}, "O&ptions", 2, true},
    {"drill", 32772, "Import Drill/Rout Files", {"All Files", "NC Files"}, "O&ptions", 1, true},
    {"dpf", 33244, "Import Barco DPF Files", {"Barco DPF files", "All Files"}, nullptr, 3, true},
    {"odb", 33256, "Import Valor ODB++", {"Valor ODB++ files", "All Files"}, "From &Dir", 4, true},
    {"ipc2581", 33919, "Import IPC-2581 File", {"IPC-2581 files", "All Files"}, nullptr, 14, true},
    {"gds_txt",
     33992,
     "Import GDS-TXT File",
     {"GDS-TXT files", "All Files"},
     "O&ptions",
     15,
     true},
    {"bitmap", 33293, "Import Bitmap File", {"Bitmap Files"}, "O&ptions", 5, true},
    {"dxf",
     33821,
     "Import AutoCAD DXF Files",
     {"AutoCAD DXF files", "All Files"},
     nullptr,
     12,
     true},
    {"pdf", 33856, "Import Adobe PDF Files", {"Adobe PDF files", "All Files"}, nullptr, 13, true},
    {"netlist", 32774, "Import Net File", {"All Files", "Net Files"}, "O&ptions", -1, true},
    {"net_info",
     33180,
     "Import Net Info From File",
     {"All Files", "Net Files"},
     nullptr,
     -1,
     true},
    {"job",
     33161,
     "Import Job File",
     {"Job Files", "Gerber Job Files", "ODB++ Files"},
     "O&ptions",
     -1,
     true},
    {"guess", 33402, "Guess and Import File", {"All Files"}, nullptr, -1, true},
};

// Runs once for each row of k_rows. The dialog check is a method of its own because both ways of
// getting the dialog, through the menu and directly from the command table, end in it.
class CommandTable : public ImportOptionsTest, public ::testing::WithParamInterface<CommandRow> {
protected:
    void expect_dialog(QDialog& dialog) {
        const CommandRow& row = GetParam();
        auto* open = dynamic_cast<CFileImportDialog*>(&dialog);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->windowTitle().toStdString(), row.title);
        EXPECT_EQ(filter_names(*open), row.filters);
        // The two commands that read nets, 32774 and 33180, must also offer the right file
        // patterns. The comparison above sees the descriptions only, so a lost pattern would slip
        // through it.
        if (row.id == 32774 || row.id == 33180)
            for (const QString& entry : open->nameFilters())
                if (entry.startsWith("Net Files")) {
                    // IPC-D-356 files as CAD tools name them (KiCad writes ".d356").
                    EXPECT_TRUE(entry.contains("*.d356")) << entry.toStdString();
                    EXPECT_TRUE(entry.contains("*.ipc")) << entry.toStdString();
                }
        EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFiles) << "several files at once";
        auto* options = open->findChild<QPushButton*>("optionsButton");
        if (row.options) {
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(options->text().toStdString(), row.options);
            EXPECT_EQ(open->labelText(QFileDialog::Accept).toStdString(), "&Import");
        } else {
            EXPECT_EQ(options, nullptr);
        }
        // Compares two truths, so the check works both ways: the ODB++ command 33256 must have the
        // legacy check box and the other commands must not have it.
        EXPECT_EQ(open->findChild<QCheckBox*>("legacyImport") != nullptr, row.id == 33256);
        // Read while the dialog is still open, so the command has to set the kind before showing
        // its dialog and not after OK.
        if (row.kind >= 0) {
            EXPECT_EQ(g_import_kind, uint32_t(row.kind));
        }
    }
};

TEST_P(CommandTable, DialogOfTheRow) {
    const CommandRow& row = GetParam();
    // The enabled state of an action is brought up to date by this call, so it has to come before
    // the state is checked.
    frame()->update_menu_states();
    QAction* action = frame()->action(row.id);
    ASSERT_NE(action, nullptr) << "a menu row";
    EXPECT_EQ(action->isEnabled(), row.enabled) << "enabled only with its reader";
    // A value that no row expects. When the driver then finds, for example, 2 for HPGL, the
    // command itself must have written it, and a value left by an earlier command cannot pass.
    g_import_kind = 99;
    if (row.enabled) {
        EXPECT_EQ(run_with(row.id, {[this](QDialog& d) {
                               expect_dialog(d);
                               d.reject();
                           }}),
                  1);
        EXPECT_EQ(highest_layer_in_use(), 0) << "Cancel imports nothing";
    } else {
        // The dialog the command will show once its reader is in the program.
        const IMPORT_COMMAND* command = import_command(row.id);
        ASSERT_NE(command, nullptr);
        // Takes the same table entry as the command would, so the expectations of the row hold
        // here unchanged. The dialog is only inspected and never run.
        CFileImportDialog dialog(frame(), *command, nullptr);
        expect_dialog(dialog);
    }
}

// Names each test after its row, as in Rows/CommandTable.DialogOfTheRow/gerber, so a failure shows
// the command instead of an index.
INSTANTIATE_TEST_SUITE_P(Rows, CommandTable, ::testing::ValuesIn(k_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// Two of these are used again below: 33022 opens the Gerber option sheet without a file dialog,
// and 33021 is From Layers. The keys are compared as parsed sequences, so the spelling of the text
// does not matter.
TEST_F(ImportOptionsTest, MenuKeysOfTheImportCommands) {
    const std::pair<unsigned, const char*> keys[] = {{32869, "F2"},      {32772, "Shift+F2"},
                                                     {33402, "F4"},      {33021, "Ctrl+F2"},
                                                     {33225, "Ctrl+F4"}, {33022, "F3"}};
    for (const auto& [id, key] : keys) {
        ASSERT_NE(frame()->action(id), nullptr) << id;
        EXPECT_EQ(frame()->action(id)->shortcut(), QKeySequence(key)) << id;
    }
}

// ---- Options buttons ----

TEST_F(ImportOptionsTest, GerberAndDrillOptionsOpenTheirSheetsAfterTheDialog) {
    const std::pair<unsigned, std::vector<std::string>> cases[] = {
        {32869, {"Data Format", "File Interpretation", "RS274-X Options", "Auto Features"}},
        {32772, {"Options", "Excellon", "Data Format"}},
    };
    for (const auto& [id, captions] : cases) {
        std::vector<std::string> seen;
        bool sheet_after_dialog = false;
        // Set as the last step of the first driver. If the click on Options opened the sheet at
        // once, the second driver would run inside that click and still find false here. Finding
        // true shows that the sheet waited until the file dialog had been closed.
        bool dialog_closed = false;
        EXPECT_EQ(run_with(id, {[&](QDialog& d) {
                                    d.findChild<QPushButton*>("optionsButton")->click();
                                    d.reject();
                                    dialog_closed = true;
                                },
                                [&](QDialog& d) {
                                    sheet_after_dialog = dialog_closed;
                                    auto* sheet = dynamic_cast<CPropertySheet*>(&d);
                                    ASSERT_NE(sheet, nullptr);
                                    // The captions are collected in page order, so the one
                                    // comparison at the end covers the number of pages, their
                                    // names and their order.
                                    for (int i = 0; i < sheet->page_count(); ++i)
                                        seen.push_back(sheet->page(i)->caption());
                                    d.reject();
                                }}),
                  2)
            << id;
        EXPECT_TRUE(sheet_after_dialog) << id;
        EXPECT_EQ(seen, captions) << id;
    }
}

// The entries count from index 0 and the layers from 1, so index 6 is the entry starting "  7)"
// and must give start layer 7. The number is padded to three places, which explains the two
// spaces.
TEST_F(ImportOptionsTest, JobOptionsChooseTheStartLayer) {
    run_with(33161, {[](QDialog& d) {
                         d.findChild<QPushButton*>("optionsButton")->click();
                         d.reject();
                     },
                     [](QDialog& d) {
                         EXPECT_EQ(d.windowTitle().toStdString(), "Import Job Options");
                         auto* box = d.findChild<QComboBox*>("control1248");
                         ASSERT_NE(box, nullptr);
                         EXPECT_EQ(box->count(), 255);
                         const QString item = box->itemText(6);
                         EXPECT_TRUE(item.startsWith("  7) (") && item.endsWith(") <Unnamed>"))
                             << item.toStdString();
                         box->setCurrentIndex(6);
                         d.accept();
                     }});
    // The file dialog itself was cancelled in the first driver. The layer accepted in the options
    // stays chosen all the same.
    EXPECT_EQ(g_import_start_layer, 7);
}

// Works on the dialog object without running the command, so its state can be read after the
// button has closed it.
TEST_F(ImportOptionsTest, OdbFromDirImportsTheFolderShownAndTheCheckBoxSetsTheLegacyFlag) {
    CFileImportDialog dialog(frame(), *import_command(33256), nullptr);
    ASSERT_NE(dialog.legacy_box(), nullptr);
    EXPECT_FALSE(dialog.legacy_box()->isChecked());
    dialog.legacy_box()->setChecked(true);
    // Checked right after the box is set and before any button closes the dialog: the setting is
    // written by the check box itself and does not wait for OK.
    EXPECT_EQ(g_app_settings.get(settings_field::odb_legacy_import), 1) << "at once";
    dialog.legacy_box()->setChecked(false);
    dialog.setDirectory(QString::fromStdString(k_real_app_board));
    dialog.options_button()->click();
    // From Dir ends the dialog with the same result as Cancel. Code that uses the dialog has to
    // look at from_dir() to tell the two apart, and takes the folder from from_dir_folder().
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.from_dir());
    // Compared as paths and not as texts, so a doubled separator, or the other kind of slash on
    // Windows, makes no difference.
    EXPECT_EQ(fs::path(dialog.from_dir_folder().str()), fs::path(k_real_app_board));
}

TEST_F(ImportOptionsTest, OdbCommandImportsAJobFolderThroughFromDirAndAnArchive) {
    const fs::path fixtures = fs::path(QUILLON_SOURCE_DIR) / "tests/importers/fixtures/odb";
    // The job is read from copies in the test's own folder, once as a directory and once as an
    // archive.
    fs::copy(fixtures / "tiny_job", folder.path() / "tiny_job", fs::copy_options::recursive);
    fs::copy_file(fixtures / "tiny_job.tgz", folder.path() / "tiny_job.tgz");
    // From Dir: the folder the dialog shows is imported as one ODB++ job.
    EXPECT_EQ(run_with(33256, {[&](QDialog& d) {
                           auto* open = dynamic_cast<CFileImportDialog*>(&d);
                           ASSERT_NE(open, nullptr);
                           open->setDirectory(
                               QString::fromStdString((folder.path() / "tiny_job").string()));
                           // There is no accept() here: the click on From Dir closes the dialog
                           // and starts the import. The result of 1 shows that no second dialog
                           // asked for the folder.
                           open->options_button()->click();
                       }}),
              1);
    EXPECT_EQ(highest_layer_in_use(), 4) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(2).name.GetString()), "top");
    EXPECT_EQ(std::string(layer_desc(4).name.GetString()), "drill");
    // An archive chosen in the dialog: the same layers again, above the first ones.
    EXPECT_EQ(run_with(33256, {[&](QDialog& d) {
                           choose(d, {(folder.path() / "tiny_job.tgz").string()});
                       }}),
              1);
    // The job has four layers and they go above the four already there: 4 + 4 = 8. "top" is the
    // second layer of the job, so it is now at 4 + 2 = 6.
    EXPECT_EQ(highest_layer_in_use(), 8) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(6).name.GetString()), "top");
    // File > Import > Job takes the archive to the same import, from the start layer its
    // dialog proposed (one layer left free above the job's).
    EXPECT_EQ(run_with(33161, {[&](QDialog& d) {
                           choose(d, {(folder.path() / "tiny_job.tgz").string()});
                       }}),
              1);
    // Layer 8 was the highest, 9 stays free, and the job fills 10 to 13. Its second layer, "top",
    // is therefore at 11.
    EXPECT_EQ(g_import_start_layer, 10);
    EXPECT_EQ(highest_layer_in_use(), 13) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(11).name.GetString()), "top");
}

// Takes the ODB++ command twice through the same folder with the legacy box checked, answering the
// warning first with No and then with Yes. The message sink records the boxes and supplies the
// answers, so no real message box has to be clicked.
TEST_F(ImportOptionsTest, OdbLegacyImportIsAskedForAndReadsTheJobAsGerberFiles) {
    const fs::path fixtures = fs::path(QUILLON_SOURCE_DIR) / "tests/importers/fixtures/odb";
    fs::copy(fixtures / "tiny_job", folder.path() / "tiny_job", fs::copy_options::recursive);
    HeadlessMessageSink sink(nullptr);
    IMessageSink* previous = set_message_sink(&sink);
    // Mode 2 lets questions reach the sink. In mode 0 the program does not ask them, as the
    // Warning87 cases show, and the answers given here would have no effect.
    set_messages_mode(2);
    const auto import_from_dir = [&](int answer) {
        sink.next_answer = answer;
        // Emptied before each import, so that asked() speaks of the latest run. Otherwise the
        // question from the No run would also satisfy the check after the Yes run.
        sink.boxes.clear();
        return run_with(33256, {[&](QDialog& d) {
                            auto* open = dynamic_cast<CFileImportDialog*>(&d);
                            ASSERT_NE(open, nullptr);
                            ASSERT_NE(open->legacy_box(), nullptr);
                            open->legacy_box()->setChecked(true);
                            open->setDirectory(
                                QString::fromStdString((folder.path() / "tiny_job").string()));
                            open->options_button()->click();
                        }});
    };
    const auto asked = [&] {
        // Searches the recorded boxes for part of the text, because the import may show other
        // messages before or after this one.
        for (const auto& box : sink.boxes)
            if (box.text.Find("You are using the obsolete legacy import") >= 0)
                return true;
        return false;
    };
    // No: nothing is read.
    EXPECT_EQ(import_from_dir(IDNO), 1);
    EXPECT_TRUE(asked());
    EXPECT_EQ(highest_layer_in_use(), 0);
    // Yes: the converted layers, named and typed, with the nets of the job's netlist.
    EXPECT_EQ(import_from_dir(IDYES), 1);
    // Mode and sink are put back before the assertions that follow. A failed ASSERT leaves the
    // test at once, and the global pointer would then go on pointing at the local sink after its
    // end.
    set_messages_mode(0);
    set_message_sink(previous);
    // Checking the box in the dialog has stored the flag in the settings, so it is switched off
    // again here.
    g_app_settings.set(settings_field::odb_legacy_import, uint8_t(0));
    EXPECT_TRUE(asked());
    // The legacy way gives three layers, where the normal import of the same job gives four.
    // "drill" is therefore at 3 here and at 4 in the test above.
    ASSERT_EQ(highest_layer_in_use(), 3) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "top");
    EXPECT_EQ(layer_desc(1).type, k_lt_cpu);
    EXPECT_EQ(std::string(layer_desc(3).name.GetString()), "drill");
    EXPECT_EQ(layer_desc(3).type, k_lt_dri);
    const std::vector<std::string> signature = layer_dcode_signature();
    int32_t net = 0;
    // The numbers themselves do not matter. The lookups show that both names from the netlist
    // reached the net table.
    EXPECT_TRUE(net_number_of_name("GND", &net));
    EXPECT_TRUE(net_number_of_name("SIG1", &net));
    // Saved and opened again, the job is the same.
    const std::string saved = folder.file("legacy.bin");
    ASSERT_TRUE(app->document()->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();
    // The job is emptied between saving and opening, so the signature compared next can only come
    // from the saved file.
    clear_database(true, false);
    ASSERT_TRUE(app->document()->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(layer_dcode_signature(), signature);
    EXPECT_EQ(std::string(layer_desc(2).name.GetString()), "bottom");
}

// ---- Real files through the commands, as the command line reads them ----

struct RealFilesCase {
    const char* name;
    unsigned id;
    // Names inside the real board's folder. Their number is also the number of layers expected,
    // one for each file.
    std::vector<const char*> files;
};

const RealFilesCase k_real_cases[] = {
    {"gerber_two_files", 32869, {"arduino-uno.cmp", "arduino-uno.sol"}},
    {"gerber_whole_board",
     32869,
     {"arduino-uno.cmp", "arduino-uno.drd", "arduino-uno.gko", "arduino-uno.plc", "arduino-uno.sol",
      "arduino-uno.stc", "arduino-uno.sts"}},
    {"drill", 32772, {"arduino-uno.drd"}},
    {"guess", 33402, {"arduino-uno.gko"}},
};

// Imports the same files twice, first through the document as the command line does and then
// through the menu dialog, and expects equal signatures. The first run clears up after itself, so
// both start from an empty job.
class RealFiles : public ImportOptionsTest, public ::testing::WithParamInterface<RealFilesCase> {};

TEST_P(RealFiles, ReadAsFromTheCommandLine) {
    std::vector<std::string> files;
    for (const char* f : GetParam().files)
        files.push_back(k_real_app_board + "/" + f);
    const std::vector<std::string> expected = command_line_signature(files);
    // Two empty lists would compare as equal. This keeps an import that read nothing both times
    // from passing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(run_with(GetParam().id, {[&](QDialog& d) { choose(d, files); }}), 1);
    EXPECT_EQ(highest_layer_in_use(), int(files.size())) << g_last_error_text.GetString();
    EXPECT_EQ(layer_dcode_signature(), expected);

    // Saved and opened again, the job is the same.
    const std::string saved = folder.file("board.bin");
    ASSERT_TRUE(app->document()->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();
    clear_database(true, false);
    ASSERT_TRUE(app->document()->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(layer_dcode_signature(), expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, RealFiles, ::testing::ValuesIn(k_real_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportOptionsTest, JobCommandImportsAJobFileAtTheStartLayerAndAGerberJobFilesList) {
    // A job file: the board saved, then imported at layer 3 and up.
    const std::string saved = folder.file("board.bin");
    // The whole board folder is given as one path here, so the number of layers is taken from the
    // result instead of being written into the test.
    ASSERT_TRUE(app->document()->ImportFiles({CString(k_real_app_board.c_str())}));
    const int layers = highest_layer_in_use();
    ASSERT_TRUE(app->document()->OnSaveDocument(saved.c_str()));
    clear_database(true, false);
    // The Options of the dialog choose layer 3; then the file is chosen in the same dialog.
    EXPECT_EQ(run_with(33161, {[&](QDialog& d) {
                                   // Unlike the Gerber and Drill buttons, this one opens its
                                   // dialog at once: the second driver runs inside the click. That
                                   // is why the start layer can be checked on the next line and a
                                   // file can still be chosen in the first dialog.
                                   d.findChild<QPushButton*>("optionsButton")->click();
                                   EXPECT_EQ(g_import_start_layer, 3);
                                   choose(d, {saved});
                               },
                               [](QDialog& d) {
                                   // Index 2 is the third entry and so layer 3.
                                   d.findChild<QComboBox*>("control1248")->setCurrentIndex(2);
                                   d.accept();
                               }}),
              2);
    // Starting at 3 moves each layer up by two: a job with n layers fills 3 to n + 2. Layer 1 must
    // then be empty.
    EXPECT_EQ(highest_layer_in_use(), layers + 2) << g_last_error_text.GetString();
    EXPECT_FALSE(layer_has_data(1));

    // A Gerber job file: the files it lists, not a job file of the same name.
    clear_database(true, false);
    fs::create_directories(folder.path() / "board");
    for (const char* f : {"arduino-uno.gko", "arduino-uno.cmp"})
        fs::copy_file(k_real_app_board + "/" + f, folder.file(std::string("board/") + f));
    // The list names the .gko file before the .cmp file, the reverse of alphabetical order.
    // Finding the .gko at layer 1 below shows that the order of the list is kept.
    folder.write("board/board.gbrjob", R"({"FilesAttributes": [{"Path": "arduino-uno.gko"},)"
                                       R"({"Path": "arduino-uno.cmp"}]})");
    EXPECT_EQ(
        run_with(33161, {[&](QDialog& d) { choose(d, {folder.file("board/board.gbrjob")}); }}), 1);
    // The start layer 3 chosen earlier in this test no longer counts. On the emptied job the two
    // files fill layers 1 and 2.
    EXPECT_EQ(highest_layer_in_use(), 2) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "arduino-uno.gko");
}

TEST_F(ImportOptionsTest, AJobFileAmongGerberFilesIsImportedAlone) {
    const std::string saved = folder.file("one.bin");
    ASSERT_TRUE(
        app->document()->ImportFiles({CString((k_real_app_board + "/arduino-uno.gko").c_str())}));
    ASSERT_TRUE(app->document()->OnSaveDocument(saved.c_str()));
    clear_database(true, false);
    // The copy stands beside the saved job because choose() can take files from one folder only.
    fs::copy_file(k_real_app_board + "/arduino-uno.cmp", folder.file("a.cmp"));
    EXPECT_EQ(run_with(32869, {[&](QDialog& d) { choose(d, {folder.file("a.cmp"), saved}); }}), 1);
    // Had the Gerber file been read too, a second layer would be in use. The job file came second
    // in the selection, so being imported alone does not depend on its being first.
    EXPECT_EQ(highest_layer_in_use(), 1) << "only the job file's one layer";
}

TEST_F(ImportOptionsTest, AperturesCommandReadsTheListIntoTheDCodes) {
    const std::string list = QUILLON_TESTDATA_DIR "/gerbv/example/protel-pnp/SE_SG_IF_V2.apr";
    // The expected count comes from calling the reader directly on the same list, so the test
    // needs no number of its own. The check that it is above zero keeps a list that gave no D
    // codes from passing as a match.
    ASSERT_TRUE(ImportApertures(list.c_str())) << g_last_error_text.GetString();
    const int expected = g_dcode_table.count;
    ASSERT_GT(expected, 0);
    clear_database(true, false);
    EXPECT_EQ(run_with(32773, {[&](QDialog& d) {
                           // This command is checked against CCustomFileDialog only. The helper
                           // choose() insists on CFileImportDialog, so the file is selected by
                           // hand here.
                           auto* open = dynamic_cast<CCustomFileDialog*>(&d);
                           ASSERT_NE(open, nullptr);
                           open->setDirectory(
                               QString::fromStdString(fs::path(list).parent_path().string()));
                           open->selectFile(QString::fromStdString(list));
                           open->accept();
                       }}),
              1);
    EXPECT_EQ(g_dcode_table.count, expected);
}

// ---- Controls and their settings ----

// Opens a sheet or dialog the way the user reaches it.
enum class Road { gerber_sheet, drill_sheet, hpgl_sheet, dxf, gds, bitmap, netlist };

// One control, how to reach it, and the bytes it must change in the image of the settings record.
// The same offset serves to read the value before and after and to compare the readers' copy.
struct ControlCase {
    const char* name;
    Road road;
    int page;            // sheets: the page; dialogs: -1
    const char* control; // object name
    const char* text;    // edits and combo boxes: the text; null: a click
    // Counted in bytes from the start of the image, so a change in the layout of the settings
    // record moves these numbers.
    uint32_t offset;
    uint32_t mask; // 0: the whole field of `size` bytes
    int size;      // 1, 4 or 8 (a real)
    // With a mask this is the masked value without any shift: bit 0x20 reads as 32 when set, not
    // as 1. It must differ from the default, or the case fails before its dialog is opened.
    double expected;
    const char* first_click = nullptr; // a control clicked before (enables the control)
};

// Several rows share one byte and differ in the mask: the four format flags lie in byte 3360 under
// 1, 2, 4 and 8. A row expecting 0 clears something that is set by default, as "keep_one_flash"
// does with bit 0x20 of byte 3364. Edits of four bytes hold whole numbers, such as 600 at 3380,
// while the eight bytes at 3408 hold the real 35.5. The three rows with "autoload" at the end need
// that box checked first.
const ControlCase k_controls[] = {
    {"format_trailing", Road::gerber_sheet, 0, "formatGroup0", nullptr, 3360, 1, 1, 0},
    {"format_incremental", Road::gerber_sheet, 0, "formatGroup1", nullptr, 3360, 2, 1, 0},
    {"format_metric", Road::gerber_sheet, 0, "formatGroup2", nullptr, 3360, 4, 1, 4},
    {"format_360", Road::gerber_sheet, 0, "formatGroup3", nullptr, 3360, 8, 1, 8},
    {"format_left_digits", Road::gerber_sheet, 0, "leftOfDecimal", "3", 3361, 0, 1, 3},
    {"format_right_digits", Road::gerber_sheet, 0, "rightOfDecimal", "5", 3362, 0, 1, 5},
    {"d03_modal", Road::gerber_sheet, 1, "d030", nullptr, 3364, 0x01, 1, 0x01},
    {"keep_one_flash", Road::gerber_sheet, 1, "flashes0", nullptr, 3364, 0x20, 1, 0},
    {"d04_allowed", Road::gerber_sheet, 1, "d041", nullptr, 3364, 0x02, 1, 0x02},
    {"isolated_d01_draws", Road::gerber_sheet, 1, "isolated0", nullptr, 3364, 0x04, 1, 0x04},
    {"zero_length_ask", Road::gerber_sheet, 1, "zeroLength1", nullptr, 3365, 0, 1, 1},
    {"zero_length_ignore", Road::gerber_sheet, 1, "zeroLength2", nullptr, 3365, 0, 1, 2},
    {"end_of_block_crlf", Road::gerber_sheet, 1, "endOfBlock1", nullptr, 3366, 0, 1, 1},
    {"end_of_block_auto", Road::gerber_sheet, 1, "endOfBlock2", nullptr, 3366, 0, 1, 2},
    {"arcs_add_connector", Road::gerber_sheet, 1, "arcs0", nullptr, 3364, 0x40, 1, 0},
    {"after_m02_same", Road::gerber_sheet, 1, "afterM021", nullptr, 3368, 0, 4, 1},
    {"after_m02_discard", Road::gerber_sheet, 1, "afterM022", nullptr, 3368, 0, 4, 2},
    {"missing_d_keep_last", Road::gerber_sheet, 1, "missingD1", nullptr, 3367, 0, 1, 0},
    {"macro_clockwise", Road::gerber_sheet, 2, "rotation1", nullptr, 3372, 1, 1, 1},
    {"rotate_each_primitive", Road::gerber_sheet, 2, "centre0", nullptr, 3373, 0, 1, 0},
    {"negative_lpd", Road::gerber_sheet, 2, "negative0", nullptr, 3374, 0, 1, 0},
    {"negative_lpc", Road::gerber_sheet, 2, "negative1", nullptr, 3374, 0, 1, 1},
    {"ln_names_layer", Road::gerber_sheet, 2, "lnNamesLayer", nullptr, 3372, 2, 1, 2},
    {"autoload", Road::gerber_sheet, 3, "autoload", nullptr, 3376, 0, 1, 1},
    {"same_units", Road::gerber_sheet, 3, "sameUnits", nullptr, 3375, 1, 1, 1, "autoload"},
    {"gerber_units", Road::gerber_sheet, 3, "gerberUnits", nullptr, 3375, 2, 1, 2, "autoload"},
    {"info_inside", Road::gerber_sheet, 3, "infoInside", nullptr, 3375, 4, 1, 4, "autoload"},
    {"no_autotranscode", Road::gerber_sheet, 3, "autotranscode", nullptr, 3377, 8, 1, 0},
    {"correct_polygons", Road::gerber_sheet, 3, "correctPolygons", nullptr, 3375, 8, 1, 8},
    {"no_c_to_n", Road::gerber_sheet, 3, "cToN", nullptr, 3378, 0, 1, 0},
    {"drill_first_dcode", Road::drill_sheet, 0, "control1280", "600", 3380, 0, 4, 600},
    {"drill_ignore_zero_set", Road::drill_sheet, 0, "ignoreZeroSet", nullptr, 3384, 0, 1, 1},
    {"excellon_format2", Road::drill_sheet, 1, "format1", nullptr, 3387, 0, 1, 1},
    {"block_delete_read", Road::drill_sheet, 1, "blockDelete1", nullptr, 3385, 0, 1, 1},
    {"block_delete_delete", Road::drill_sheet, 1, "blockDelete2", nullptr, 3385, 0, 1, 2},
    {"m00_ignore", Road::drill_sheet, 1, "m001", nullptr, 3386, 0, 1, 1},
    {"m00_tool", Road::drill_sheet, 1, "m002", nullptr, 3386, 0, 1, 2},
    {"hpgl_make_pads", Road::hpgl_sheet, 0, "zeroLength0", nullptr, 3400, 4, 1, 4},
    {"hpgl_ignore_ip", Road::hpgl_sheet, 0, "ignoreIp", nullptr, 3400, 1, 1, 1},
    {"hpgl_not_isotropic", Road::hpgl_sheet, 0, "isotropic", nullptr, 3400, 2, 1, 0},
    {"hpgl_no_text_dcode", Road::hpgl_sheet, 0, "textDcode", nullptr, 3400, 8, 1, 0},
    {"hpgl_ignore_fills", Road::hpgl_sheet, 0, "ignoreFills", nullptr, 3400, 0x20, 1, 0x20},
    {"hpgl_first_dcode", Road::hpgl_sheet, 0, "control1280", "5000", 3396, 0, 4, 5000},
    {"dxf_override", Road::dxf, -1, "overrideUnits", nullptr, 3401, 0, 1, 1},
    {"dxf_sketch", Road::dxf, -1, "sketchPolylines", nullptr, 3402, 0, 1, 1},
    {"gds_group", Road::gds, -1, "groupPolygons", nullptr, 3403, 0, 1, 1},
    {"gds_layer_numbers", Road::gds, -1, "preserveLayers", nullptr, 3404, 0, 1, 1},
    {"bitmap_lighter", Road::bitmap, -1, "copper1", nullptr, 3406, 1, 1, 0},
    {"bitmap_white", Road::bitmap, -1, "control1280", "35.5", 3408, 0, 8, 35.5},
    {"netlist_add_feature", Road::netlist, -1, "addFeature", nullptr, 3405, 1, 1, 1},
    {"netlist_rename_nc", Road::netlist, -1, "renameNc", nullptr, 3405, 2, 1, 2},
};

double field_value(const ControlCase& c) {
    // The bytes are copied out with memcpy because the image is plain bytes: reading them through
    // a pointer of another type would break the aliasing rules of C++ and might be misaligned.
    const uint8_t* p = g_app_settings.image() + c.offset;
    if (c.size == 8) {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    // Must start at zero, since a field of one byte fills only the lowest byte on a little-endian
    // machine and the rest stays as it is here. A byte of 0x42 under mask 0x40 then gives 64, and
    // without a mask 66.
    uint32_t v = 0;
    std::memcpy(&v, p, size_t(c.size));
    return c.mask ? double(v & c.mask) : double(v);
}

// Acts on the control as the user would: a click, a typed text or a chosen entry.
void act_on(QWidget* w, const char* text) {
    // A misspelt object name arrives here as null. The assertion reports it and leaves this
    // helper, and the caller's check of the stored value fails as well.
    ASSERT_NE(w, nullptr);
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        // A flag group of the data format: the button that is not checked.
        for (QRadioButton* b : group->findChildren<QRadioButton*>())
            if (!b->isChecked()) {
                b->click();
                // The loop must end with the click. The click unchecks the other button of the
                // group, and when that one comes later in the list the loop would find it
                // unchecked and click it too, undoing the change.
                return;
            }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        // An entry that is not in the list gives -1 and so clears the choice. The case then fails
        // on the stored value, not here.
        box->setCurrentIndex(box->findText(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // click() does nothing on a disabled button, which is why some cases name a control to be
        // clicked first.
        button->click();
    }
}

// Adds one way of opening any option sheet or dialog, so that the tests below name a road and need
// not know which command or button leads there.
class ImportOptionsTestWithRoads : public ImportOptionsTest {
protected:
    // Opens the road's sheet or dialog with `drive` as its driver; true when it was shown.
    bool open(Road road, const Driver& drive) {
        int shown = 0;
        // Creates the file dialog without showing it and presses its Options button, which opens
        // the option dialog inside the click. The driver counts and answers it, and is removed
        // before the locals it refers to are gone.
        auto through_file_dialog = [&](unsigned id) {
            CFileImportDialog dialog(frame(), *import_command(id), nullptr);
            g_modal_driver = [&](QDialog& d) {
                ++shown;
                drive(d);
            };
            dialog.options_button()->click();
            g_modal_driver = nullptr;
        };
        switch (road) {
        case Road::gerber_sheet:
            // The command has a menu item for the sheet itself, so a single dialog comes and the
            // result of run_with can be used directly.
            shown = run_with(33022, {drive});
            break;
        case Road::drill_sheet:
            // The drill sheet opens only after its file dialog has closed, so two dialogs come.
            // The first is cancelled after the click and subtracted again: 2 - 1 = 1 means that
            // the sheet was shown once.
            shown = run_with(32772, {[](QDialog& d) {
                                         d.findChild<QPushButton*>("optionsButton")->click();
                                         d.reject();
                                     },
                                     drive}) -
                    1;
            break;
        case Road::dxf:
            shown = run_with(33823, {drive});
            break;
        case Road::hpgl_sheet:
            through_file_dialog(32870);
            break;
        case Road::gds:
            through_file_dialog(33992);
            break;
        case Road::bitmap:
            through_file_dialog(33293);
            break;
        case Road::netlist:
            through_file_dialog(32774);
            break;
        }
        // Zero means that the sheet did not come, and more than one that it came again. Both count
        // as failure, so callers assert on the result before they trust what the driver did.
        return shown == 1;
    }
};

class ControlTable : public ImportOptionsTestWithRoads,
                     public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTable, StoresItsSettingAndReachesTheReaders) {
    const ControlCase& c = GetParam();
    // Read before the dialog opens, so the assertion below can refuse a row whose expected value
    // is already stored. Such a row would pass even if the control did nothing.
    const double before = field_value(c);
    ASSERT_NE(before, c.expected) << "the case must change the setting";
    ASSERT_TRUE(open(c.road, [&](QDialog& d) {
        QWidget* scope = &d;
        if (auto* sheet = dynamic_cast<CPropertySheet*>(&d)) {
            // The page is made active before its controls are used, and the search below is then
            // limited to that page. A control with the same name on another page cannot be hit by
            // mistake.
            sheet->set_active_page(c.page);
            scope = sheet->page(c.page);
        }
        if (c.first_click)
            act_on(scope->findChild<QWidget*>(c.first_click), nullptr);
        act_on(scope->findChild<QWidget*>(c.control), c.text);
        d.accept();
        // Pages can refuse their values and keep the sheet open, as the test with the number 9
        // shows. Without this check a refusal would appear only as a wrong setting.
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }));
    EXPECT_EQ(field_value(c), c.expected);
    // The readers' records hold the same value: saving them back changes nothing.
    APP_SETTINGS copy = g_app_settings;
    keep_import_settings(copy);
    // Compares the whole field and not just the masked bit, so the neighbouring flags in the same
    // byte have to agree too.
    EXPECT_EQ(
        std::memcmp(copy.image() + c.offset, g_app_settings.image() + c.offset, size_t(c.size)), 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlTable, ::testing::ValuesIn(k_controls),
                         [](const auto& info) { return std::string(info.param.name); });

// Changes settings in three dialogs, ends the program and starts it again. The last lines go one
// step further and check that the reader's options are built from the restored value.
TEST_F(ImportOptionsTestWithRoads, ValuesSurviveARestart) {
    ASSERT_TRUE(open(Road::gerber_sheet, [](QDialog& d) {
        auto* sheet = dynamic_cast<CPropertySheet*>(&d);
        sheet->set_active_page(1);
        sheet->page(1)->findChild<QRadioButton*>("zeroLength2")->click();
        sheet->set_active_page(3);
        sheet->page(3)->findChild<QCheckBox*>("autoload")->click();
        d.accept();
    }));
    ASSERT_TRUE(open(Road::drill_sheet, [](QDialog& d) {
        auto* sheet = dynamic_cast<CPropertySheet*>(&d);
        sheet->page(0)->findChild<QLineEdit*>("control1280")->setText("777");
        sheet->set_active_page(1);
        sheet->page(1)->findChild<QRadioButton*>("m002")->click();
        d.accept();
    }));
    ASSERT_TRUE(open(Road::dxf, [](QDialog& d) {
        d.findChild<QCheckBox*>("sketchPolylines")->click();
        d.accept();
    }));
    stop();
    // Wiped only after stop(), so that the blank values cannot be saved over the chosen ones. With
    // both readers' records and the settings record back at their defaults, 777 and the other
    // values can only come from what was stored on disk.
    g_gerber_import_settings = GERBER_IMPORT_SETTINGS{};
    g_nc_drill_settings = NC_DRILL_SETTINGS{};
    reset_settings();
    start({});
    EXPECT_EQ(g_gerber_import_settings.zero_length_setting, 2);
    EXPECT_EQ(g_gerber_import_settings.autoload_apertures, 1);
    EXPECT_EQ(g_nc_drill_settings.first_new_dcode, 777);
    EXPECT_EQ(g_nc_drill_settings.m00, 2);
    EXPECT_EQ(g_app_settings.get(settings_field::dxf_sketch_polylines), 1);
    IMPORT_OPTIONS r;
    init_gerber_options(r, false);
    // The setting 2, "ignore", has to arrive in the reader's options as a 0 here, so the two
    // numbers are not meant to be equal.
    EXPECT_EQ(r.zero_length_draws, 0u) << "ignore";
}

TEST_F(ImportOptionsTestWithRoads, CancelLeavesAutoFeaturesAsTheyWere) {
    const uint8_t autoload = g_app_settings.get(settings_field::autoload_apertures);
    const uint8_t interpretation = g_app_settings.get(settings_field::gerber_interpretation_flags);
    ASSERT_TRUE(open(Road::gerber_sheet, [](QDialog& d) {
        auto* sheet = dynamic_cast<CPropertySheet*>(&d);
        // Visits each page and ends on the first, so changing pages inside a cancelled sheet is
        // covered too: leaving a page must not store anything that outlives Cancel.
        for (int page : {1, 2, 3, 0})
            sheet->set_active_page(page);
        sheet->page(3)->findChild<QCheckBox*>("autoload")->click();
        sheet->page(1)->findChild<QRadioButton*>("d030")->click();
        EXPECT_EQ(sheet->page(2)->findChild<QCheckBox*>("lnNamesLayer")->text().toStdString(),
                  "\"LN\" directive sets layer &name");
        d.reject();
    }));
    EXPECT_EQ(g_app_settings.get(settings_field::autoload_apertures), autoload);
    EXPECT_EQ(g_app_settings.get(settings_field::gerber_interpretation_flags), interpretation);
    // The reader keeps its own copy of the setting. It is compared as well, since a restored
    // settings record alone would not stop the next import from using the changed value.
    EXPECT_EQ(g_gerber_import_settings.autoload_apertures, autoload);
}

TEST_F(ImportOptionsTestWithRoads, ZeroOmissionGreysTheOtherDigitBoxAtOnce) {
    ASSERT_TRUE(open(Road::gerber_sheet, [](QDialog& d) {
        auto* page = dynamic_cast<CGerberFormat*>(dynamic_cast<CPropertySheet*>(&d)->page(0));
        ASSERT_NE(page, nullptr);
        // The choices are remembered because a greyed box must keep its entry. The last two checks
        // show that going to the other kind of zero omission and back changes neither number.
        const int left = page->integer_digits()->currentIndex();
        const int right = page->decimal_digits()->currentIndex();
        // Leading zeros omitted by default: the decimals fix the point.
        EXPECT_FALSE(page->integer_digits()->isEnabled());
        EXPECT_TRUE(page->decimal_digits()->isEnabled());
        // With trailing zeros omitted it is the digits left of the point that fix its place, so
        // the two boxes trade places. The state is checked straight after the click, with no page
        // change or OK between.
        page->flag_button(0, false)->click();
        EXPECT_TRUE(page->integer_digits()->isEnabled());
        EXPECT_FALSE(page->decimal_digits()->isEnabled());
        page->flag_button(0, true)->click();
        EXPECT_FALSE(page->integer_digits()->isEnabled());
        EXPECT_EQ(page->integer_digits()->currentIndex(), left);
        EXPECT_EQ(page->decimal_digits()->currentIndex(), right);
        d.reject();
    }));
}

// Uses 9, the nearest number below the lower limit of 10. The refusal must show one message, keep
// the sheet open and leave the default 501 in the settings and in the reader's record.
TEST_F(ImportOptionsTestWithRoads, NineIsRefusedAsFirstNewDCode) {
    HeadlessMessageSink sink(nullptr);
    IMessageSink* previous = set_message_sink(&sink);
    ASSERT_TRUE(open(Road::drill_sheet, [](QDialog& d) {
        auto* sheet = dynamic_cast<CPropertySheet*>(&d);
        sheet->page(0)->findChild<QLineEdit*>("control1280")->setText("9");
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted) << "the sheet stays open";
        // The refused OK has left the sheet open, so the driver has to cancel it to bring the
        // modal call to an end.
        d.reject();
    }));
    set_message_sink(previous);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text.str(), "Please enter an integer between 10 and 99999.");
    EXPECT_EQ(g_app_settings.get(settings_field::nc_first_new_dcode), 501);
    EXPECT_EQ(g_nc_drill_settings.first_new_dcode, 501);
}

TEST_F(ImportOptionsTestWithRoads, DxfScaleTextSelectsItsEntries) {
    // The scale is one text made of a factor and a unit. The dialog has to split it for its two
    // boxes and join it again on OK: with the unit untouched and the factor 10 chosen, the result
    // is "10 mm".
    SetImportDXFUnits("2.5 mm");
    ASSERT_TRUE(open(Road::dxf, [](QDialog& d) {
        auto* dxf = dynamic_cast<CImportDXFOptions*>(&d);
        ASSERT_NE(dxf, nullptr);
        EXPECT_EQ(dxf->factor_box()->currentIndex(), -1) << "2.5 is no entry";
        EXPECT_EQ(dxf->unit_box()->currentText().toStdString(), "mm");
        dxf->factor_box()->setCurrentIndex(dxf->factor_box()->findText("10"));
        d.accept();
    }));
    EXPECT_EQ(ImportDXFUnits().str(), "10 mm");
    // The scale text is put back by hand, so that the 10 mm does not stay behind.
    SetImportDXFUnits("1 inch");
}

// ---- Warning 87 ----

struct Warning87Case {
    const char* name;
    unsigned command;
    // The cases use 2, where the question is shown and can be answered, and 0, where the import
    // goes on without it.
    int messages_mode;
    bool asked;
};

class Warning87 : public ImportOptionsTest, public ::testing::WithParamInterface<Warning87Case> {};

TEST_P(Warning87, AskedOnlyForInteractiveGerberImports) {
    // Written straight into the reader's record, without the sheet. TearDown applies the default
    // settings again and so removes it.
    g_gerber_import_settings.rs274x_flags = 1; // clockwise macro rotation
    HeadlessMessageSink sink(nullptr);
    sink.next_answer = IDNO;
    IMessageSink* previous = set_message_sink(&sink);
    set_messages_mode(GetParam().messages_mode);
    const std::string file = k_real_app_board + "/arduino-uno.gko";
    run_with(GetParam().command, {[&](QDialog& d) { choose(d, {file}); }});
    // Put back before the results are checked, as the sink lives only as long as this function.
    set_messages_mode(0);
    set_message_sink(previous);
    bool asked = false;
    for (const auto& box : sink.boxes)
        asked = asked || box.text.Find("non-standard settings") >= 0;
    EXPECT_EQ(asked, GetParam().asked);
    // The prepared answer is No, so being asked means that no layer is read. Where nothing is
    // asked, the same file gives one layer although the setting is still unusual.
    EXPECT_EQ(highest_layer_in_use(), GetParam().asked ? 0 : 1) << "No cancels the import";
}

INSTANTIATE_TEST_SUITE_P(Cases, Warning87,
                         ::testing::Values(Warning87Case{"gerber_interactive", 32869, 2, true},
                                           Warning87Case{"gerber_status_line", 32869, 0, false},
                                           Warning87Case{"drill_interactive", 32772, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- From Layers ----

class FromLayers : public ImportOptionsTest {
protected:
    // The option lies in a global flag word that the base TearDown does not name, so it is cleared
    // here. The test with the option off relies on finding it clear.
    void TearDown() override {
        ImportOptionsTest::TearDown();
        g_settings_flags &= ~k_from_layers_uses_current_directory;
    }
    // Setup > "From Layers" Uses Current Directory, switched on from its row.
    void use_current_directory() {
        // The empty list of drivers means that no dialog may come. The menu states are refreshed
        // next, since the check mark is read from the action.
        ASSERT_EQ(run_with(k_cmd_from_layers_uses_current_directory, {}), 0);
        frame()->update_menu_states();
        ASSERT_TRUE(frame()->action(k_cmd_from_layers_uses_current_directory)->isChecked());
    }
    // An environment file naming two real files beside it; its D codes and layers read
    // without the data.
    void read_environment_only() {
        fs::create_directories(folder.path() / "board");
        for (const char* f : {"arduino-uno.cmp", "arduino-uno.sol"})
            fs::copy_file(k_real_app_board + "/" + f, folder.file(std::string("board/") + f));
        // The two data files are named without a folder, so reading them later depends on which
        // folder is used as the base. That is what the tests with and without the option tell
        // apart.
        folder.write("board/board.env", "[<4\nboard\n2 4 2\n"
                                        "10 0 0.01 0\n"
                                        "0\n"
                                        "1 3 1 arduino-uno.cmp 5 1\n"
                                        "2 4 1 arduino-uno.sol 6 2\n"
                                        "0\n18688 20736 20224\n"
                                        "1.0 1.0 0.025 0 0\n]\n");
        const CString env = folder.file("board/board.env").c_str();
        ASSERT_TRUE(read_environment(env, true, false, env)) << g_last_error_text.GetString();
        // The names are there but no layer is in use yet, so whatever the tests find in a layer
        // afterwards was read by From Layers. The assertions end this helper only, and callers ask
        // HasFatalFailure() before going on.
        ASSERT_EQ(highest_layer_in_use(), 0);
        ASSERT_EQ(std::string(layer_desc(1).name.GetString()), "arduino-uno.cmp");
    }
    // Adds the first two kinds of the layer's elements, the ones that job_reading() below counts
    // as flashes and traces. Zero is taken as a layer into which nothing was read.
    int counts(int layer) {
        return int(layer_kind_counts_both(layer, false).n[0] +
                   layer_kind_counts_both(layer, false).n[1]);
    }
};

TEST_F(FromLayers, ReReadsTheEnvironmentsDataFilesFromTheChosenFolder) {
    read_environment_only();
    use_current_directory();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(g_gerber_import_settings.directory_options & 2) << "uses the current directory";
    std::string caption;
    EXPECT_EQ(run_with(33021, {[&](QDialog& d) {
                           auto* picker = dynamic_cast<CSelectFolderDialog*>(&d);
                           ASSERT_NE(picker, nullptr);
                           caption = d.windowTitle().toStdString();
                           // The base folder is the one holding the copies. The names from the
                           // environment file are joined to it, and both layers must then hold
                           // data.
                           picker->set_folder(folder.file("board").c_str());
                           d.accept();
                       }}),
              1);
    EXPECT_EQ(caption, "Select Base Folder for Files");
    EXPECT_EQ(highest_layer_in_use(), 2) << g_last_error_text.GetString();
    EXPECT_GT(counts(1), 0);
    EXPECT_GT(counts(2), 0);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Imported from layer names (1-2)");
}

TEST_F(FromLayers, CancelInTheFolderPickerLeavesTheJobUntouched) {
    read_environment_only();
    use_current_directory();
    if (HasFatalFailure())
        return;
    // The picker is the one dialog expected. After Cancel no layer may be in use, and the names
    // must still be there for another try.
    EXPECT_EQ(run_with(33021, {[](QDialog& d) { d.reject(); }}), 1);
    EXPECT_EQ(highest_layer_in_use(), 0);
    EXPECT_EQ(std::string(layer_desc(2).name.GetString()), "arduino-uno.sol");
}

// With the option off, as a new profile has it, no folder is asked: relative names are read from
// the current directory.
TEST_F(FromLayers, WithTheOptionOffRelativeNamesAreReadWithoutAQuestion) {
    read_environment_only();
    if (HasFatalFailure())
        return;
    frame()->update_menu_states();
    EXPECT_FALSE(frame()->action(k_cmd_from_layers_uses_current_directory)->isChecked());
    // The current directory belongs to the whole process. It is put back right after the command
    // and before any check, so later tests do not start in this test's folder.
    const fs::path saved = fs::current_path();
    fs::current_path(folder.file("board"));
    const int dialogs = run_with(33021, {});
    fs::current_path(saved);
    EXPECT_EQ(dialogs, 0) << "no folder question";
    EXPECT_EQ(highest_layer_in_use(), 2) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(g_status_text.GetString()), "Imported from layer names (1-2)");
}

TEST_F(FromLayers, FullPathNamesAskNoFolderAndOneFileNamedTwiceIsReadOnce) {
    use_current_directory();
    const std::string cmp = k_real_app_board + "/arduino-uno.cmp";
    // Both layers are set up by hand, with no environment file, and given the same full path. With
    // such names there is nothing to ask about a base folder, even though the option is on.
    for (int layer : {1, 2}) {
        layer_desc(layer).name = cmp.c_str();
        layer_desc(layer).state |= LAYER_VISIBLE;
    }
    EXPECT_EQ(run_with(33021, {}), 0) << "no folder question";
    EXPECT_GT(counts(1), 0) << g_last_error_text.GetString();
    EXPECT_EQ(counts(2), 0) << "the adjacent layer naming the same file";
}

// Re-reading layers that hold data asks "Layer %d already contains data" first: No ends the
// whole import with the job as it was, Yes reads the file into the layer once more.
TEST_F(FromLayers, ALayerThatHoldsDataIsReadAgainOnlyAfterWarning16) {
    const std::string cmp = k_real_app_board + "/arduino-uno.cmp";
    layer_desc(1).name = cmp.c_str();
    layer_desc(1).state |= LAYER_VISIBLE;
    ASSERT_EQ(run_with(33021, {}), 0);
    // The first read goes into an empty layer and so without a question. Its count is the measure
    // for the two later reads: unchanged after No, doubled after Yes.
    const int once = counts(1);
    ASSERT_GT(once, 0) << g_last_error_text.GetString();

    HeadlessMessageSink sink(nullptr);
    IMessageSink* previous = set_message_sink(&sink);
    set_messages_mode(2);
    sink.next_answer = IDNO;
    run_with(33021, {});
    // Takes the prepared No away again, so the next run is not refused by it. The final count
    // shows that the import goes ahead.
    sink.next_answer = 0;
    // Kept in a variable at this point because the list of boxes is emptied before the second run.
    // The size is tested first, since front() on an empty list is undefined.
    const bool asked_no =
        !sink.boxes.empty() && sink.boxes.front().text.Find("Layer 1 already contains data") >= 0;
    EXPECT_EQ(counts(1), once) << "No leaves the layer as it was";
    sink.boxes.clear();
    run_with(33021, {});
    const bool asked_yes = !sink.boxes.empty();
    set_messages_mode(0);
    set_message_sink(previous);
    EXPECT_TRUE(asked_no);
    EXPECT_TRUE(asked_yes);
    // The file's elements are added to those already in the layer and do not replace them, which
    // gives exactly twice the first count.
    EXPECT_EQ(counts(1), 2 * once) << "Yes reads the file into the layer again";
}

// A new job has no layer names to read from, so the command ends with the error and without asking
// for a folder.
TEST_F(FromLayers, NoNamedLayerGivesError181) {
    EXPECT_EQ(run_with(33021, {}), 0);
    EXPECT_EQ(g_last_error_code, 181);
}

} // namespace

namespace {

// ---- Interpretation options on fixtures taken from a real file ----

// The real file's header (format, units, its first apertures) before a small body.
std::string gerber_fixture(const std::string& body) {
    // The body has to end the file itself, as no M02 is added. The format is inches with two whole
    // and four decimal digits and leading zeros omitted, so X001000 is 0.1 inch. The bodies may
    // use D10 and D11, the two apertures defined here.
    return "G75*\n%MOIN*%\n%OFA0B0*%\n%FSLAX24Y24*%\n%IPPOS*%\n%LPD*%\n"
           "%ADD10C,0.0060*%\n%ADD11C,0.0560*%\n" +
           body;
}

// The real drill program's header and its first T01 hits, M00 between them.
std::string drill_fixture() {
    // Three hits stand before the M00 and two after it, all with T01. The total of five stays the
    // same in each reading, and only the layer or tool given to the last two changes. T02 is
    // defined but never called.
    return "%\nM48\nM72\n;FILE_FORMAT=2:4\nINCH,TZ\nT01C0.0240\nT02C0.0335\n%\nT01\n"
           "X16910Y10810\nX15010Y12410\nX15100Y14300\nM00\nX17100Y14250\nX19150Y15300\nM30\n";
}

struct EffectCase {
    const char* name;
    // Chooses the sheet that is opened and also the import command: the drill sheet goes with the
    // drill import, the Gerber sheet with the Gerber import.
    Road road;
    // Done in this order. For M00 the order matters to the reader of the table too: Format 2 is
    // chosen first, as the M00 choice has a meaning there only.
    std::vector<std::pair<int, const char*>> clicks; // page, control
    const char* file;
    std::string text;
    // The text as job_reading() gives it, with the group count and a warning code after the three
    // numbers.
    const char* read_before; // "layers flashes traces" with the default options
    const char* read_after;  // the same after the clicks
};

// "layers flashes traces" of the job, " d" and the number of its element groups (one per layer,
// kind and D code), and " w<code>" when the last file asked a warning.
std::string job_reading() {
    // Puts a whole reading into one short text, so that a failed comparison shows at a glance what
    // changed. The text "2 5 0 d2" means two layers, five flashes, no trace and two element
    // groups. A warning is added as its stored code, so warning 46 appears as w10046.
    int flashes = 0, traces = 0;
    for (int layer = 1; layer <= 255; ++layer) {
        const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
        flashes += int(c.n[0]);
        traces += int(c.n[1]);
    }
    return std::to_string(highest_layer_in_use()) + " " + std::to_string(flashes) + " " +
           std::to_string(traces) + " d" + std::to_string(layer_dcode_signature().size()) +
           (g_last_warning_code ? " w" + std::to_string(g_last_warning_code) : "");
}

// Some cases differ in one part of the text only. With "d03_modal" the three flashes are read both
// times: the two positions without a D code cause the warning by default and none once the option
// is set. In "zero_length_ignored" the draw that ends where it starts counts as a flash by
// default, giving 1 flash and 1 trace, and disappears after the click. The file with two M02 gives
// a layer for each part, and just the first one when the rest is discarded.
const EffectCase k_effects[] = {
    {"d03_modal",
     Road::gerber_sheet,
     {{1, "d030"}},
     "d03.gbr",
     gerber_fixture("D11*\nX001000Y001000D03*\nX002000Y001000*\nX003000Y001000*\nM02*\n"),
     "1 3 0 d1 w10007",
     "1 3 0 d1"},
    // Read without a draw the file leaves its named, empty layer.
    {"isolated_d01",
     Road::gerber_sheet,
     {{1, "isolated0"}},
     "isolated.gbr",
     gerber_fixture("D11*\nX001000Y001000D02*\nD01*\nM02*\n"),
     "1 0 0 d0",
     "1 1 0 d1"},
    {"zero_length_ignored",
     Road::gerber_sheet,
     {{1, "zeroLength2"}},
     "zero.gbr",
     gerber_fixture("D11*\nX001000Y001000D02*\nX001000Y001000D01*\nX002000Y001000D01*\nM02*\n"),
     "1 1 1 d2",
     "1 0 1 d1"},
    // Line ends end the blocks: the header's stars are then reported (warning 46) where the
    // star-less body otherwise runs together into one block (warning 40).
    {"end_of_block_line_ends",
     Road::gerber_sheet,
     {{1, "endOfBlock1"}},
     "lines.gbr",
     gerber_fixture("D10\nX001000Y001000D02\nX002000Y001000D01\nX002000Y002000D01\nM02\n"),
     "0 0 0 d0 w10040",
     "0 0 0 d0 w10046"},
    {"data_after_m02_discarded",
     Road::gerber_sheet,
     {{1, "afterM022"}},
     "two.gbr",
     gerber_fixture("D10*\nX001000Y001000D02*\nX002000Y001000D01*\nM02*\n"
                    "D10*\nX001000Y002000D02*\nX002000Y002000D01*\nM02*\n"),
     "2 0 2 d2",
     "1 0 1 d1"},
    // M00 is a program stop in Format 2 only: the end of the program starts a new layer, the
    // next tool puts the last hits on a tool of their own.
    {"m00_end_of_program",
     Road::drill_sheet,
     {{1, "format1"}},
     "m00.drd",
     drill_fixture(),
     "1 5 0 d1",
     "2 5 0 d2"},
    {"m00_increment_tool",
     Road::drill_sheet,
     {{1, "format1"}, {1, "m002"}},
     "m00.drd",
     drill_fixture(),
     "1 5 0 d1",
     "1 5 0 d2"},
};

// Imports one small file twice through the menu, before and after a change made in the option
// sheet, so the path from the control to the reader is covered from end to end.
class OptionEffect : public ImportOptionsTestWithRoads,
                     public ::testing::WithParamInterface<EffectCase> {
protected:
    std::string import_fixture() {
        const EffectCase& c = GetParam();
        // Both readings must start alike: no elements, plain layer descriptions and no warning
        // code. A code left from the first import would otherwise be printed in the second text,
        // even if that import gave no warning.
        clear_database(true, false);
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_last_warning_code = 0;
        run_with(c.road == Road::drill_sheet ? 32772 : 32869,
                 {[&](QDialog& d) { choose(d, {folder.file(c.file)}); }});
        return job_reading();
    }
};

TEST_P(OptionEffect, ChangedInTheSheetChangesWhatTheFileReadsAs) {
    const EffectCase& c = GetParam();
    folder.write(c.file, c.text);
    // The reading with the defaults comes first. It shows that the option makes a difference for
    // this file and not just that the final result is right.
    EXPECT_EQ(import_fixture(), c.read_before);
    ASSERT_TRUE(open(c.road, [&](QDialog& d) {
        auto* sheet = dynamic_cast<CPropertySheet*>(&d);
        ASSERT_NE(sheet, nullptr);
        for (const auto& [page, control] : c.clicks) {
            sheet->set_active_page(page);
            act_on(sheet->page(page)->findChild<QWidget*>(control), nullptr);
        }
        d.accept();
    }));
    // The same file is read again without being rewritten, so a change in the text can come only
    // from the settings accepted in the sheet.
    EXPECT_EQ(import_fixture(), c.read_after);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionEffect, ::testing::ValuesIn(k_effects),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
