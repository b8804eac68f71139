// File > Export over the running program and a real board: the Gerber export layer by layer,
// combined and into one zip file, driven through the export dialog and the option sheet, then
// read back; typing a path keeps the method, Browse and Export match it, the option sheet's X2
// greying, its defaults and checks, its values kept across a restart, the export origin, a zip file
// that cannot be written, and the DPF options' millimetres.
#include "app/CCustomFileDialog.h"
#include "app/CFileExport.h"
#include "app/dialogs/CPropertyPage.h"
#include "app/dialogs/CSelectFolderDialog.h"
#include "export/export_settings.h"
#include "export/ui/CDlgDPFExportOptions.h"
#include "export/ui/CExportMisc.h"
#include "export/ui/CGerberExportOptionsSheet.h"
#include "export/ui/CGerberFileFormat.h"
#include "export/ui/CPolygonsPage.h"
#include "gerber_nc_import/ui/CGerberFormat.h"

#include "real_app_env.h"
#include "support/program_output.h"
#include "support/zip_entries.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/layer_operations.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "platform/HeadlessMessageSink.h"
#include "view/view_window_ops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line ends as written, so two exports can be compared byte for byte. A file
// that cannot be opened gives an empty string, not a failure, so a caller must check for that
// itself, as the Polygons test does with text.empty().
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every regular file of a folder by name with its bytes.
std::map<std::string, std::string> folder_files(const fs::path& folder) {
    std::map<std::string, std::string> out;
    // The iterator does not go down into subfolders and throws if the folder is missing. The keys
    // are bare file names, which lets the map be compared directly with the entries of a zip file.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            out[e.path().filename().string()] = file_bytes(e.path());
    return out;
}

// What `unzip -l` lists of an archive.
std::string unzip_listing(const std::string& zip) {
    // The single quotes keep a path with blanks in one piece for the command.
    return program_output("unzip -l '" + zip + "'");
}

// Per layer name of the job: element counts by kind and the extent.
struct LayerPicture {
    std::string counts;
    lRECT extent;
};
// The read-back tests take one such map before the export and one after reopening the files, then
// compare them by name. Two layers of the same name would share one entry, the higher layer number
// winning, so those tests call name_unnamed_layers first.
std::map<std::string, LayerPicture> layers_by_name() {
    std::map<std::string, LayerPicture> out;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_layer_active_with_data(layer))
            continue;
        const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
        std::string counts;
        // Joins the six counts into one text such as "12 0 3 0 0 1 ", so that a single comparison
        // covers all six kinds and a failure prints them together.
        for (int k = 0; k < 6; ++k)
            counts += std::to_string(c.n[k]) + " ";
        std::string name = layer_desc(layer).name.str();
        // Cuts the folder off, since a reopened file has another path: "jobs/top.gbr" becomes
        // "top.gbr". Without a separator find_last_of gives npos, npos + 1 wraps to 0 and the
        // whole name stays.
        name = name.substr(name.find_last_of("/\\") + 1);
        out[name] = {counts, extent_all_tables(false, false, true, layer)};
    }
    return out;
}

// A control of a page of the sheet by its object name.
template <class W> W* control_of(CPropertySheet& sheet, int page, const char* name) {
    W* w = sheet.page(page)->findChild<W*>(name);
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void. A
    // missing control is recorded by name and null goes back to the caller.
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Fixture that reaches the export only through the program's menu commands. The dialogs are modal,
// so export_with and options_with install g_modal_driver before the command and take it away after
// it. The remembered choices and the origin flag outlive a dialog and are reset before and after a
// test, so the order of the tests does not matter.
class ExportCommandsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        reset_remembered_export_choices();
        g_export_origin_absolute = true;
    }
    void TearDown() override {
        // Done before the base class takes its environment down.
        reset_remembered_export_choices();
        g_export_origin_absolute = true;
        RealAppEnv::TearDown();
    }
    void run(unsigned id) { run_menu_item(id); }

    // Opens the folder's files as the job: per layer name the same element counts and the
    // extents of `source` moved by minus `shift`, within one unit of the format (inch 2.5).
    void expect_read_back(const std::string& files,
                          const std::map<std::string, LayerPicture>& source, lPOINT shift) {
        // Clears the job's modified state first, since the tests may have renamed layers or added
        // elements, and the files are now opened in its place.
        app->document()->SetModifiedFlag(false);
        ASSERT_TRUE(app->OpenDocumentFile(files.c_str()));
        QApplication::processEvents();
        const auto back = layers_by_name();
        // Equal sizes together with each source name found below mean that both maps hold the same
        // names, with no layer lost or added.
        ASSERT_EQ(back.size(), source.size());
        // Inch 2.5 resolves 0.00001 inch, which is 0.01 mil. The 1 added allows for rounding to
        // whole database units: at 1000 units per mil the tolerance would be 10 + 1 = 11.
        const int unit = int(std::lround(g_db_units_per_mil * 0.01)) + 1;
        for (const auto& [name, picture] : source) {
            SCOPED_TRACE(name);
            ASSERT_EQ(back.count(name), 1u);
            const LayerPicture& got = back.at(name);
            EXPECT_EQ(got.counts, picture.counts);
            // The files hold coordinates relative to the export origin, so the shift is
            // subtracted: an edge at 700 exported from an origin at 500 comes back at 200. With a
            // shift of 0,0 the extents must stay where they were.
            EXPECT_NEAR(got.extent.xmin, picture.extent.xmin - shift.x, unit);
            EXPECT_NEAR(got.extent.ymin, picture.extent.ymin - shift.y, unit);
            EXPECT_NEAR(got.extent.xmax, picture.extent.xmax - shift.x, unit);
            EXPECT_NEAR(got.extent.ymax, picture.extent.ymax - shift.y, unit);
        }
    }

    // Drives the export dialog: fill decides, then OK.
    void export_with(const std::function<void(CFileExport&)>& fill) {
        // The driver must be in place before run, because the dialog is answered while the command
        // is still running. A failed ASSERT in here leaves just the lambda, not the test.
        g_modal_driver = [fill](QDialog& dialog) {
            auto* exporter = qobject_cast<CFileExport*>(&dialog);
            ASSERT_NE(exporter, nullptr);
            fill(*exporter);
            dialog.accept();
        };
        run(33829);
        // Cleared so that a dialog opened later in the test is not answered by this fill.
        g_modal_driver = nullptr;
    }

    // Drives File > Export > Gerber Export Format: every page opened, fill decides, then OK
    // (or the sheet's answer when fill ends it). The sheet's result.
    int options_with(const std::function<void(CGerberExportOptionsSheet&)>& fill) {
        // Stays -1 if the sheet never came up, so that a missing sheet cannot pass for Accepted.
        int result = -1;
        g_modal_driver = [&](QDialog& dialog) {
            auto* sheet = qobject_cast<CGerberExportOptionsSheet*>(&dialog);
            ASSERT_NE(sheet, nullptr);
            // Counts down so that page 0 is the active one when fill starts.
            for (int i = sheet->page_count() - 1; i >= 0; --i)
                sheet->set_active_page(i);
            fill(*sheet);
            dialog.accept();
            // Still open (Rejected) when a page's check failed.
            result = dialog.result();
            // A sheet that a failed check has kept open is closed here. The result was read
            // before, so the caller still learns that OK was refused.
            if (result != QDialog::Accepted)
                dialog.reject();
        };
        run(33794);
        g_modal_driver = nullptr;
        return result;
    }
};

// Types the path into the dialog's path field key by key, as a user does.
void type_path(CFileExport& dialog, const std::string& text) {
    auto* field = dialog.findChild<QLineEdit*>("exportPath");
    ASSERT_NE(field, nullptr);
    field->clear();
    // keyClicks sends real key events, so the field reports an edit after each character and the
    // dialog sees every unfinished path on the way: "o", "ou", "out". A plain setText would show
    // it the final text alone and would not emit textEdited.
    QTest::keyClicks(field, QString::fromStdString(text));
    // Makes sure that nothing reacting to the keys has completed or rewritten the text.
    ASSERT_EQ(field->text().toStdString(), text);
}

// The time stamp comment off, so that two runs write the same bytes.
void no_time_stamp(CGerberExportOptionsSheet& sheet) {
    // The setting is stored when the sheet is accepted and holds for the exports after it, so one
    // call before the first export is enough.
    control_of<QCheckBox>(sheet, 3, "control1859")->setChecked(false);
}

} // namespace

// Exports the same board three ways with the same options. The folder written first is the
// reference: the zip file must hold the same names and bytes, and at the end its files are opened
// again and compared with the board.
TEST_F(ExportCommandsTest, LayerByLayerZipAndCombinedOfARealBoardReadBackAlike) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    // Must come before layers_by_name, which files each layer under its name; a blank name would
    // not tell the layers apart.
    name_unnamed_layers();
    const auto source = layers_by_name();
    // Guards against a board that opened with next to nothing in it, for which the comparisons
    // below would prove little.
    ASSERT_GT(source.size(), 3u);
    ASSERT_EQ(options_with(no_time_stamp), QDialog::Accepted);

    const std::string by_layer = folder.file("by_layer");
    fs::create_directories(by_layer);
    export_with([&](CFileExport& e) {
        EXPECT_EQ(e.windowTitle().toStdString(), "Export Gerber Files");
        e.set_zip(false);
        e.set_method(0);
        e.set_path(by_layer.c_str());
    });
    const auto files = folder_files(by_layer);
    // One file per layer and nothing else in the folder. The program's last error is printed if
    // the numbers differ.
    ASSERT_EQ(files.size(), source.size()) << g_last_error_text.GetString();

    // Layer by layer into one zip file: the same bytes as the folder's.
    const std::string zip = folder.file("board.zip");
    export_with([&](CFileExport& e) {
        e.set_zip(true);
        type_path(e, zip);
        EXPECT_TRUE(e.zip());
        EXPECT_EQ(e.method(), 0);
    });
    EXPECT_EQ(g_status_text.str(), "Wrote file " + zip);
    std::string why;
    // Compares names and contents in one go, as both sides are maps from file name to bytes.
    EXPECT_EQ(read_zip_entries(zip, &why), files) << why;
    // A second reader: the unzip program must list the same names, so the check does not rest on
    // the test's own zip reader alone.
    const std::string listing = unzip_listing(zip);
    for (const auto& [name, bytes] : files)
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;

    // Combined: one file with every layer.
    const std::string combined = folder.file("combined.gbr");
    export_with([&](CFileExport& e) {
        e.set_method(1);
        type_path(e, combined);
        // The method was set before the typing, and neither the typed file name nor its extension
        // may have changed it or switched the zip option on.
        EXPECT_EQ(e.method(), 1);
        EXPECT_FALSE(e.zip());
    });
    ASSERT_TRUE(fs::exists(combined));
    EXPECT_FALSE(fs::exists(folder.file("tmp"))) << "nothing beside the target";

    // The layer files read back into the same elements and extents per layer.
    expect_read_back(by_layer, source, lPOINT(0, 0));
}

// Typing a path key by key never changes the method; Browse asks for what the method writes
// (a folder for Layer by layer, a file for Combined and for the zip file); Export refuses, with
// the dialog open and nothing written, a path that does not suit the method.
TEST_F(ExportCommandsTest, TypingKeepsTheMethodBrowseMatchesItAndExportRefusesAWrongPath) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const std::string existing = folder.file("out");
    fs::create_directories(existing);
    std::vector<std::string> choosers;
    // One driver answers all three kinds of dialog and tells them apart by class. It is entered
    // again while its own export branch is still running, since browse->click() opens a chooser
    // that the inner call answers before click returns.
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* picker = qobject_cast<CSelectFolderDialog*>(&dialog)) {
            choosers.push_back("folder");
            picker->set_folder(existing.c_str());
            picker->accept();
            return;
        }
        if (qobject_cast<CCustomFileDialog*>(&dialog)) {
            choosers.push_back("file " + dialog.windowTitle().toStdString());
            dialog.reject();
            return;
        }
        auto* e = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(e, nullptr);
        auto* browse = e->findChild<QPushButton*>("browse");
        ASSERT_NE(browse, nullptr);
        e->set_zip(false);
        e->set_method(0);
        // A folder, a file in it, a zip name in capitals and a single letter: four texts that
        // might suggest another method than the one chosen.
        for (const std::string& typed :
             {existing, existing + "/top.gbr", existing + "/all.ZIP", std::string("o")}) {
            SCOPED_TRACE(typed);
            type_path(*e, typed);
            EXPECT_EQ(e->method(), 0) << "typing changes no method";
            EXPECT_FALSE(e->zip());
        }
        type_path(*e, existing + "/top.gbr");
        browse->click();
        // The picker answers with the folder itself, and it replaces the typed file path with a
        // slash added at the end.
        EXPECT_EQ(e->path().str(), existing + "/") << "a folder for Layer by layer";
        e->set_method(1);
        browse->click();
        e->set_zip(true);
        // Switching the zip option on has moved the method from Combined (1) back to Layer by
        // layer (0).
        EXPECT_EQ(e->method(), 0);
        browse->click();

        // An existing folder for Combined: said, no overwrite question, the dialog stays.
        e->set_zip(false);
        e->set_method(1);
        type_path(*e, existing);
        g_last_error_text.Empty();
        e->accept();
        // Rejected is also the result of a QDialog that has not been closed yet, so after accept()
        // it shows that OK was refused. The error text, emptied just before, shows for which
        // reason.
        EXPECT_EQ(e->result(), QDialog::Rejected);
        EXPECT_NE(g_last_error_text.str().find("is a folder"), std::string::npos)
            << g_last_error_text.GetString();
        // A file for Layer by layer, a zip file's name without ".zip".
        e->set_method(0);
        type_path(*e, existing + "/top.gbr");
        g_last_error_text.Empty();
        e->accept();
        EXPECT_EQ(e->result(), QDialog::Rejected);
        EXPECT_NE(g_last_error_text.str().find("does not exist"), std::string::npos)
            << g_last_error_text.GetString();
        // The path stays the same; the option alone makes it wrong, since a zip file's name is now
        // expected.
        e->set_zip(true);
        g_last_error_text.Empty();
        e->accept();
        EXPECT_EQ(g_last_error_text.str(),
                  "Please enter a zip file name. Got \"" + existing + "/top.gbr\"");
        dialog.reject();
    };
    run(33829);
    g_modal_driver = nullptr;
    // The three Browse clicks in order: Layer by layer, Combined, then the zip file. The titles
    // tell the two file choosers apart.
    EXPECT_EQ(choosers, (std::vector<std::string>{"folder", "file Export Gerber Files",
                                                  "file Export Into Zip File"}));
    EXPECT_TRUE(fs::is_empty(existing)) << "nothing written";
}

TEST_F(ExportCommandsTest, X2GreysTheFixedPagesWhileChosenAndTheDefaultsShow) {
    start({});
    if (HasFatalFailure())
        return;
    ASSERT_EQ(options_with([](CGerberExportOptionsSheet& sheet) {
                  ASSERT_EQ(sheet.page_count(), 6);
                  const char* captions[6] = {"File Format",     "Data Format", "Fields",
                                             "RS274-X Options", "Polygons",    "Miscellaneous"};
                  for (int i = 0; i < 6; ++i)
                      EXPECT_EQ(sheet.tabs()->tabText(i).toStdString(), captions[i]);
                  // Defaults: RS-274X, strips, the final move, inch 2.5 with leading zeros omitted.
                  auto* format = static_cast<CGerberFileFormat*>(sheet.page(0));
                  // The choices of this page count from 0: 0 is X2, 1 RS-274X and 2 basic Gerber,
                  // as the tests that store them show.
                  EXPECT_EQ(format->choice(), 1);
                  EXPECT_EQ(static_cast<CPolygonsPage*>(sheet.page(4))->choice(), 2);
                  EXPECT_TRUE(control_of<QCheckBox>(sheet, 2, "control2016")->isChecked());
                  auto* data = static_cast<CGerberFormat*>(sheet.page(1));
                  // The list index equals the number of digits, so 2 and 5 here are the format
                  // 2.5.
                  EXPECT_EQ(data->integer_digits()->currentIndex(), 2);
                  EXPECT_EQ(data->decimal_digits()->currentIndex(), 5);
                  EXPECT_TRUE(data->flag_button(0, true)->isChecked());
                  EXPECT_TRUE(control_of<QRadioButton>(sheet, 3, "control1856")->isChecked())
                      << "LPC";

                  // One control from each of the pages 2, 3 and 4 stands for its page; page 5 is
                  // checked separately because it stays usable under X2.
                  QWidget* fixed[3] = {control_of<QCheckBox>(sheet, 2, "control1090"),
                                       control_of<QCheckBox>(sheet, 3, "control1857"),
                                       control_of<QLineEdit>(sheet, 4, "control1351")};
                  QRadioButton* x2 = control_of<QRadioButton>(sheet, 0, "control2038");
                  // click() acts like the user and emits the clicked signal too, which setChecked
                  // does not.
                  x2->click();
                  for (QWidget* w : fixed)
                      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
                  EXPECT_FALSE(data->integer_digits()->isEnabled());
                  EXPECT_TRUE(data->flag_button(2, true)->isEnabled()) << "X2's data unit";
                  EXPECT_TRUE(sheet.page(5)->isEnabled());
                  control_of<QRadioButton>(sheet, 0, "control2039")->click();
                  for (QWidget* w : fixed)
                      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
                  // X2 chosen at OK: the RS-274X bits stay as they were.
                  control_of<QRadioButton>(sheet, 3, "control1855")->setChecked(true);
                  x2->click();
              }),
              QDialog::Accepted);
    EXPECT_EQ(g_app_settings.get(settings_field::gerber_x2), 1);
    // 0x51 is the value from before the sheet was opened. Had the page been stored, the radio
    // button checked above would have cleared the lowest bit and left 0x50, as it does in
    // SheetValuesAreKeptForTheNextRun.
    EXPECT_EQ(g_app_settings.get(settings_field::rs274x_options_a), 0x51);
    EXPECT_EQ(gerber_command_kind(), EXPORT_X2);
}

TEST_F(ExportCommandsTest, AFillDCodeOutOfRangeKeepsTheSheetOpenAndStoresNothing) {
    start({});
    if (HasFatalFailure())
        return;
    // Kept for the end of the test: the sheet also gets a change on the Fields page, which has
    // nothing wrong with it, to see that a refusal on one page stops the others from being stored.
    const uint8_t flags = g_app_settings.get(settings_field::export_field_flags);
    // The refusal's box is answered here instead of waiting for a click.
    HeadlessMessageSink sink(nullptr);
    IMessageSink* previous = set_message_sink(&sink);
    EXPECT_NE(options_with([](CGerberExportOptionsSheet& sheet) {
                  static_cast<CPolygonsPage*>(sheet.page(4))->set_choice(0);
                  // 9 is the first value below the accepted range of 10 to 99999.
                  control_of<QLineEdit>(sheet, 4, "control1351")->setText("9");
                  control_of<QCheckBox>(sheet, 2, "control1090")->setChecked(true);
              }),
              QDialog::Accepted);
    // Put back before the next ASSERT, which may leave the test at once: the sink is a local
    // object and the program must not be left pointing to it.
    set_message_sink(previous);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text.str(), "Please enter an integer between 10 and 99999.");
    // Still 0, although the choice made on the Polygons page would have stored 1.
    EXPECT_EQ(g_app_settings.get(settings_field::fill_with_traces), 0);
    EXPECT_EQ(g_app_settings.get(settings_field::export_fill_dcode), 10);
    EXPECT_EQ(g_app_settings.get(settings_field::export_field_flags), flags);
}

TEST_F(ExportCommandsTest, SheetValuesAreKeptForTheNextRun) {
    start({});
    if (HasFatalFailure())
        return;
    // Changes something on each of the six pages, away from the defaults, so that a value which is
    // not saved shows up after the restart.
    ASSERT_EQ(options_with([](CGerberExportOptionsSheet& sheet) {
                  static_cast<CGerberFileFormat*>(sheet.page(0))->set_choice(2);
                  auto* data = static_cast<CGerberFormat*>(sheet.page(1));
                  data->integer_digits()->setCurrentIndex(3);
                  data->decimal_digits()->setCurrentIndex(6);
                  data->flag_button(2, true)->setChecked(true);
                  data->flag_button(0, false)->setChecked(true);
                  control_of<QCheckBox>(sheet, 2, "control1665")->setChecked(true);
                  control_of<QCheckBox>(sheet, 2, "control2016")->setChecked(false);
                  control_of<QRadioButton>(sheet, 3, "control1855")->setChecked(true);
                  control_of<QCheckBox>(sheet, 3, "control1860")->setChecked(true);
                  static_cast<CPolygonsPage*>(sheet.page(4))->set_choice(0);
                  control_of<QLineEdit>(sheet, 4, "control1351")->setText("25");
                  control_of<QCheckBox>(sheet, 5, "control2036")->setChecked(true);
                  control_of<QLineEdit>(sheet, 5, "control1311")->setText("2 mil");
              }),
              QDialog::Accepted);
    // The program is shut down and started again, so the values have to survive outside the sheet
    // that set them.
    stop();
    start({});
    if (HasFatalFailure())
        return;
    const APP_SETTINGS& a = g_app_settings;
    EXPECT_EQ(gerber_command_kind(), EXPORT_BASIC_GERBER);
    // Three bytes: the format flags, then the integer and decimal digits. The list indexes 3 and 6
    // chosen above come back as format 3.6.
    EXPECT_EQ(a.get(settings_field::gerber_export_format),
              (std::array<uint8_t, 3>{COORD_ABSOLUTE | COORD_METRIC | COORD_FULL_ARCS, 3, 6}));
    // A D code in every block is the default (the current Gerber form) and stays.
    EXPECT_EQ(a.get(settings_field::export_field_flags),
              FIELD_D_EVERY_BLOCK | FIELD_NEW_LINES | FIELD_STRIPS | FIELD_NO_FINAL_MOVE);
    // 0x50 comes from the radio button control1855 in place of the default 0x51, and the added
    // flag from the check box control1860.
    EXPECT_EQ(a.get(settings_field::rs274x_options_a), 0x50 | RS274X_A_WARN_SMALL);
    EXPECT_EQ(a.get(settings_field::rs274x_options_b), RS274X_B_LAYER_NAME);
    EXPECT_EQ(a.get(settings_field::fill_with_traces), 1);
    EXPECT_EQ(a.get(settings_field::export_fill_dcode), 25);
    // The field was typed with its unit and is stored in database units: 2 mil is twice the units
    // per mil, rounded.
    EXPECT_EQ(a.get(settings_field::export_lower_threshold),
              int(std::lround(2 * g_db_units_per_mil)));
    // The same stored values as the export receives them, gathered into one structure.
    const GERBER_EXPORT_SETTINGS s = gerber_export_settings();
    EXPECT_EQ(s.fill_dcode, 25u);
    EXPECT_TRUE(s.layer_name);
    EXPECT_EQ(s.negative_follow_up, 0);
    EXPECT_TRUE(s.metric_data);
    // The sheet shows them again.
    options_with([](CGerberExportOptionsSheet& sheet) {
        EXPECT_EQ(static_cast<CGerberFileFormat*>(sheet.page(0))->choice(), 2);
        EXPECT_EQ(static_cast<CPolygonsPage*>(sheet.page(4))->choice(), 0);
        EXPECT_EQ(control_of<QLineEdit>(sheet, 4, "control1351")->text().toStdString(), "25");
        EXPECT_FALSE(control_of<QCheckBox>(sheet, 2, "control2016")->isChecked());
    });
}

TEST_F(ExportCommandsTest, X2ChosenInTheSheetWritesX2FilesAndTheJobFile) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    ASSERT_EQ(options_with([](CGerberExportOptionsSheet& sheet) {
                  static_cast<CGerberFileFormat*>(sheet.page(0))->set_choice(0);
              }),
              QDialog::Accepted);
    const std::string out = folder.file("x2");
    fs::create_directories(out);
    export_with([&](CFileExport& e) {
        e.set_zip(false);
        e.set_method(0);
        e.set_path(out.c_str());
    });
    int gerbers = 0, jobs = 0;
    for (const auto& [name, bytes] : folder_files(out)) {
        // The job file lies beside the layer files and is counted apart, since it is not Gerber
        // and has no file function attribute to look for.
        if (name.ends_with(".gbrjob")) {
            ++jobs;
            continue;
        }
        // The drill layer waits for the NC writers: it is written as Gerber meanwhile.
        if (name.find(".drd") != std::string::npos)
            continue;
        ++gerbers;
        EXPECT_TRUE(name.ends_with(".gbr")) << name;
        // %TF.FileFunction is the X2 attribute that says which layer a file describes. Just the
        // first 400 bytes are printed on a failure, enough to see the header.
        EXPECT_NE(bytes.find("%TF.FileFunction"), std::string::npos) << name << "\n"
                                                                     << bytes.substr(0, 400);
    }
    EXPECT_GT(gerbers, 3);
    EXPECT_EQ(jobs, 1);
}

TEST_F(ExportCommandsTest, TheCursorOriginMovesEveryCoordinate) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    const auto source = layers_by_name();
    // x and y differ, 500 and 250 mil, so that swapped axes would not go unnoticed.
    const lPOINT cursor{int32_t(std::lround(g_db_units_per_mil * 500)),
                        int32_t(std::lround(g_db_units_per_mil * 250))};
    set_cursor(cursor.x, cursor.y);
    ASSERT_EQ(options_with([](CGerberExportOptionsSheet& sheet) {
                  control_of<QRadioButton>(sheet, 5, "control1526")->setChecked(true);
              }),
              QDialog::Accepted);
    const std::string out = folder.file("moved");
    fs::create_directories(out);
    export_with([&](CFileExport& e) {
        // The radio button chosen in the option sheet has reached the export dialog, which now
        // takes its origin from the cursor.
        EXPECT_EQ(e.origin(), cursor);
        e.set_zip(false);
        e.set_method(0);
        e.set_path(out.c_str());
    });
    g_export_origin_absolute = true;
    // Every layer must come back moved by minus the cursor: a left edge at 1200 mil is read at 700
    // mil.
    expect_read_back(out, source, cursor);
}

TEST_F(ExportCommandsTest, AZipFileThatCannotBeWrittenIsReportedAndTheLayerFilesAreKept) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    // The folder "missing" is never created, so the zip file has no place to be written to.
    const std::string zip = folder.file("missing/board.zip");
    export_with([&](CFileExport& e) {
        e.set_method(0);
        e.set_zip(true);
        e.set_path(zip.c_str());
    });
    EXPECT_FALSE(fs::exists(zip));
    const std::string text = g_last_error_text.str();
    const std::string kept = "The exported files are kept in ";
    const size_t at = text.find(kept);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(zip), std::string::npos) << text;
    // Takes everything after the phrase as the path, so the message must end with it; words added
    // behind the path would break this test.
    const fs::path work = text.substr(at + kept.size());
    // Must be an ASSERT, because the path was cut out of a message and is handed to remove_all
    // below.
    ASSERT_TRUE(fs::is_directory(work)) << work;
    EXPECT_EQ(folder_files(work).size(), layers_by_name().size());
    // The program leaves this folder for the user, so the test has to delete it.
    fs::remove_all(work);
}

TEST_F(ExportCommandsTest, DpfMillimetresAreStoredAsThree) {
    start({});
    if (HasFatalFailure())
        return;
    {
        // The inner block destroys this dialog before the next one is built, so the second can
        // know the choice from the stored setting alone.
        CDlgDPFExportOptions dialog(nullptr);
        EXPECT_TRUE(dialog.unit_button(0)->isChecked()) << "inch by default";
        dialog.unit_button(2)->setChecked(true);
        dialog.accept();
    }
    // Button index and stored value differ: index 2 is stored as 3.
    EXPECT_EQ(g_app_settings.get(settings_field::dpf_units), 3);
    CDlgDPFExportOptions again(nullptr);
    EXPECT_TRUE(again.unit_button(2)->isChecked());
    // 7 is above the value stored for millimetres; the dialog still shows a choice, the
    // millimetres button.
    g_app_settings.set(settings_field::dpf_units, 7);
    CDlgDPFExportOptions above(nullptr);
    EXPECT_TRUE(above.unit_button(2)->isChecked());
}

// The Polygons page reaches the three polygon outputs: a polygon with a hole on a board layer is
// filled with strokes of the chosen round D code, cut into strips, or written with its hole
// clear, and every file keeps the board's own pads.
TEST_F(ExportCommandsTest, PolygonsPageChoosesFillStripsOrClearHoles) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    int layer = 0;
    // Stops at the first layer with data, because the condition also ends the loop once layer is
    // set.
    for (int l = 1; l <= 255 && !layer; ++l)
        if (is_layer_active_with_data(l))
            layer = l;
    ASSERT_NE(layer, 0);
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = int32_t(std::lround(8 * g_db_units_per_mil));
    // The D code has to exist in the job before the export, as the fill option names it by number.
    // It is a circle of 8 mil.
    ASSERT_TRUE(define_dcode(round, 9990));
    const int32_t inch = int32_t(std::lround(1000 * g_db_units_per_mil));
    // The region comes first: add_polygon_item is given no layer of its own and relies on the
    // place set up here.
    EL_PLACE{0, layer, 1}.add_region(KIND_POLYGON, NO_SLOT);
    // A square of one inch from -2 to -1 inch on both axes. The hole is set in by a quarter inch
    // on each side, so it runs from -1.75 to -1.25 inch.
    auto* group = new lPOLYGROUP(lPOLY(lRECT(-2 * inch, -2 * inch, -inch, -inch)));
    group->add_hole(new lPOLY(
        lRECT(-2 * inch + inch / 4, -2 * inch + inch / 4, -inch - inch / 4, -inch - inch / 4)));
    ASSERT_TRUE(add_polygon_item(group));
    const std::string name = file_name_of(layer_desc(layer).name.GetString()).GetString();

    struct Case {
        int choice;
        const char* folder;
    };
    // The polygon stays in the job for all three rounds; just the choice and the target folder
    // change, so the differences between the files come from the option.
    for (const Case c : {Case{0, "filled"}, Case{1, "clear"}, Case{2, "strips"}}) {
        SCOPED_TRACE(c.folder);
        ASSERT_EQ(options_with([&](CGerberExportOptionsSheet& sheet) {
                      no_time_stamp(sheet);
                      // RS-274X is set explicitly, because X2 would grey the Polygons page and its
                      // choice would have no effect.
                      static_cast<CGerberFileFormat*>(sheet.page(0))->set_choice(1);
                      static_cast<CPolygonsPage*>(sheet.page(4))->set_choice(c.choice);
                      control_of<QLineEdit>(sheet, 4, "control1351")->setText("9990");
                  }),
                  QDialog::Accepted);
        const std::string out = folder.file(c.folder);
        fs::create_directories(out);
        export_with([&](CFileExport& e) {
            e.set_zip(false);
            e.set_method(0);
            e.set_path(out.c_str());
        });
        const std::string text = file_bytes(fs::path(out) / name);
        ASSERT_FALSE(text.empty()) << name << ": " << g_last_error_text.GetString();
        // Counts the regions of the file; G36 opens a region in Gerber. The search goes on one
        // character after each hit until npos.
        const int regions = [&] {
            int n = 0;
            for (size_t at = text.find("G36*"); at != std::string::npos;
                 at = text.find("G36*", at + 1))
                ++n;
            return n;
        }();
        if (c.choice == 0) {
            // Filled with strokes: the aperture is defined as a circle (C) and selected, and no
            // region is written at all.
            EXPECT_NE(text.find("%ADD9990C,"), std::string::npos);
            EXPECT_NE(text.find("D9990*"), std::string::npos);
            EXPECT_EQ(regions, 0);
        } else if (c.choice == 1) {
            // The hole is a region of its own drawn in clear polarity (LPC) over the dark outer
            // one, which makes at least two.
            EXPECT_NE(text.find("%LPC*%"), std::string::npos);
            EXPECT_GE(regions, 2);
        } else {
            // Strips leave the hole out by cutting the area around it into pieces, so there are
            // several regions and no clear polarity.
            EXPECT_EQ(text.find("%LPC*%"), std::string::npos);
            EXPECT_GE(regions, 2);
        }
        // D03 flashes an aperture. Finding it in all three files shows that the choice for
        // polygons leaves the pads as they are.
        EXPECT_NE(text.find("D03*"), std::string::npos) << "the board's pads";
    }
}
