// File > Export > Drill & Rout, Drill (NC) Export Format and File > Report through the running
// program on a real board: the drill layer comes out as an Excellon program that reads back with
// the same holes, the "Export NC Setup" sheet stores and restores its fields, and the report
// commands write, name and view the report file (a failed report leaves the old one); the drill
// layers are ticked at first and a refused copper layer is left out alone.
// Before any Qt header: the reader names a member "slots", which Qt makes a keyword.
#include "gerber_nc_import/nc_import.h"

#include "app/CFileExport.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/dialogs/CSelectFolderDialog.h"
#include "app/report_commands.h"
#include "database/LYDESC.h"
#include "database/REPORT_FILE.h"
#include "database/TOOL_TABLE.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "export/ui/CExportNcSetupSheet.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "real_app_env.h"

#include "database/REGION.h"
#include "platform/HeadlessMessageSink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class NcExportUiTest : public RealAppEnv {
protected:
    CMainFrame* frame() { return app->main_frame(); }

    // The drill layer of the open board: a drill layer type or the drill file's name.
    static std::vector<int> drill_layers() {
        std::vector<int> out;
        for (int layer = 1; layer <= 255; ++layer)
            if (is_layer_active_with_data(layer) &&
                (is_drill_layer(layer) || layer_desc(layer).name.Find(".drd") >= 0))
                out.push_back(layer);
        return out;
    }
};

TEST_F(NcExportUiTest, DrillAndRoutWritesTheDrillLayerAsAnExcellonProgram) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const std::vector<int> drills = drill_layers();
    ASSERT_EQ(drills.size(), 1u);
    const int64_t holes = layer_kind_counts_both(drills[0], false).n[KIND_PAD];
    ASSERT_GT(holes, 0);
    const std::string out = folder.file("nc_out");
    std::filesystem::create_directories(out);
    set_nc_export_options(NC_EXPORT_OPTIONS{});
    g_modal_driver = [&](QDialog& dialog) {
        auto* exporter = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(exporter, nullptr);
        for (int layer : exporter->offered_layers())
            exporter->set_layer_chosen(layer, layer == drills[0]);
        exporter->set_method(1);
        exporter->set_path((out + "/board.drl").c_str());
        dialog.accept();
    };
    frame()->update_menu_states();
    ASSERT_TRUE(frame()->action(32777)->isEnabled());
    frame()->action(32777)->trigger();
    g_modal_driver = nullptr;
    const std::string written = out + "/board.drl";
    ASSERT_TRUE(std::filesystem::exists(written)) << g_last_error_text.str();
    const std::string text = read_whole_file(written);
    EXPECT_EQ(text.rfind("\r\nM48\r\nINCH,LZ,00.0000\r\nT01C", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("\r\nM30\r\n"), std::string::npos);
    // Every file stays inside the chosen folder.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
    // Read back into a free layer: the same number of holes.
    ASSERT_TRUE(import_nc_file(written.c_str(), 200));
    EXPECT_EQ(layer_kind_counts_both(200, false).n[KIND_PAD], holes);
}

// The dialog ticks the drill and rout layers only; a copper layer ticked by hand is asked about
// once, and No leaves that layer out while the drill layer is still written.
TEST_F(NcExportUiTest, DrillLayersArePreTickedAndNoLeavesOutOnlyThatLayer) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const std::vector<int> drills = drill_layers();
    ASSERT_EQ(drills.size(), 1u);
    const int copper = layer_named_with_suffix(".cmp");
    ASSERT_GT(copper, 0);
    const int64_t holes = layer_kind_counts_both(drills[0], false).n[KIND_PAD];
    const std::string out = folder.file("nc_out");
    std::filesystem::create_directories(out);
    set_nc_export_options(NC_EXPORT_OPTIONS{});
    HeadlessMessageSink sink(nullptr);
    sink.next_answer = IDNO;
    IMessageSink* previous = set_message_sink(&sink);
    set_messages_mode(2);
    std::vector<int> ticked;
    g_modal_driver = [&](QDialog& dialog) {
        auto* exporter = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(exporter, nullptr);
        ticked = exporter->chosen_layers();
        exporter->set_layer_chosen(copper, true);
        exporter->set_method(1);
        exporter->set_path((out + "/board.drl").c_str());
        dialog.accept();
    };
    run_menu_item(32777);
    g_modal_driver = nullptr;
    set_messages_mode(0);
    set_message_sink(previous);
    EXPECT_EQ(ticked, drills) << "only the drill layer is ticked at first";
    int asked = 0;
    for (const auto& box : sink.boxes)
        if (box.text.Find("Only elements of shape type 'N'") >= 0) {
            ++asked;
            EXPECT_GE(box.text.Find(format_string("layer #%d", copper)), 0) << box.text.str();
        }
    EXPECT_EQ(asked, 1);
    const std::string written = out + "/board.drl";
    ASSERT_TRUE(std::filesystem::exists(written)) << g_last_error_text.str();
    EXPECT_NE(g_status_text.str().find(format_string("left out layer(s) %d", copper).str()),
              std::string::npos)
        << g_status_text.str();
    ASSERT_TRUE(import_nc_file(written.c_str(), 200));
    EXPECT_EQ(layer_kind_counts_both(200, false).n[KIND_PAD], holes);
}

TEST_F(NcExportUiTest, TheSetupSheetStoresAndRestoresItsFields) {
    start({});
    if (HasFatalFailure())
        return;
    set_nc_export_options(NC_EXPORT_OPTIONS{});
    g_modal_driver = [](QDialog& dialog) {
        auto* sheet = qobject_cast<CExportNcSetupSheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->page_count(), 6);
        for (int i = 0; i < sheet->page_count(); ++i)
            sheet->set_active_page(i);
        sheet->findChild<QRadioButton*>("language2")->setChecked(true);
        sheet->findChild<QComboBox*>("left")->setCurrentIndex(3);
        sheet->findChild<QComboBox*>("right")->setCurrentIndex(3);
        sheet->findChild<QRadioButton*>("zeros3")->setChecked(true);
        sheet->findChild<QRadioButton*>("units1")->setChecked(true);
        sheet->findChild<QRadioButton*>("coding2")->setChecked(true);
        sheet->findChild<QCheckBox*>("bothXY")->setChecked(true);
        sheet->findChild<QCheckBox*>("srCodes")->setChecked(true);
        sheet->findChild<QRadioButton*>("format0")->setChecked(true);
        sheet->findChild<QCheckBox*>("repeatBlocks")->setChecked(false);
        sheet->findChild<QRadioButton*>("m162")->setChecked(true);
        sheet->findChild<QLineEdit*>("topM")->setText("47");
        sheet->findChild<QRadioButton*>("g111")->setChecked(true);
        sheet->findChild<QCheckBox*>("allG")->setChecked(true);
        dialog.accept();
    };
    frame()->action(33793)->trigger();
    g_modal_driver = nullptr;
    const NC_EXPORT_OPTIONS o = nc_export_options();
    EXPECT_EQ(o.format.language, NC_SIEB_MEYER);
    EXPECT_EQ(o.format.integer_digits, 3);
    EXPECT_EQ(o.format.decimal_digits, 3);
    EXPECT_EQ(o.format.zero_mode(), 3);
    EXPECT_TRUE(o.format.format_flags & 0x04);
    EXPECT_EQ(o.character_coding, 2);
    EXPECT_EQ(o.format.nc_flags & (NC_BOTH_XY | NC_SR_CODES | NC_SR_AS_OFFSETS),
              NC_BOTH_XY | NC_SR_CODES | NC_SR_AS_OFFSETS);
    EXPECT_EQ(o.format1, 1);
    EXPECT_EQ(o.m16_mode, 2);
    EXPECT_EQ(o.top_m, 47);
    EXPECT_EQ(o.g11_mode, 1);
    EXPECT_TRUE(o.rout_options & ROUT_ALL_G);
    // The sheet shows the stored values again; Cancel changes nothing.
    g_modal_driver = [](QDialog& dialog) {
        auto* sheet = qobject_cast<CExportNcSetupSheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < sheet->page_count(); ++i)
            sheet->set_active_page(i);
        EXPECT_TRUE(sheet->findChild<QRadioButton*>("language2")->isChecked());
        EXPECT_EQ(sheet->findChild<QComboBox*>("left")->currentIndex(), 3);
        EXPECT_TRUE(sheet->findChild<QRadioButton*>("zeros3")->isChecked());
        EXPECT_EQ(sheet->findChild<QLineEdit*>("topM")->text().toStdString(), "47");
        EXPECT_FALSE(sheet->findChild<QCheckBox*>("repeatBlocks")->isChecked());
        sheet->findChild<QComboBox*>("left")->setCurrentIndex(5);
        dialog.reject();
    };
    frame()->action(33793)->trigger();
    g_modal_driver = nullptr;
    EXPECT_EQ(nc_export_options().format.integer_digits, 3);
    set_nc_export_options(NC_EXPORT_OPTIONS{});
}

TEST_F(NcExportUiTest, ReportGenerateAppendsTheJobReportAndAFailedReportKeepsTheOldFile) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const std::string report = folder.file("job report.txt");
    ASSERT_TRUE(report_generate_to(report.c_str()));
    EXPECT_EQ(g_report_file, CString(report.c_str()));
    const std::string first = read_whole_file(report);
    EXPECT_NE(first.find(" Report ----   "), std::string::npos);
    EXPECT_NE(first.find("\r\nLayer Traces (Arcs) Pads   Polys  Size              Name\r\n"),
              std::string::npos);
    ASSERT_TRUE(report_generate_to(report.c_str()));
    const std::string second = read_whole_file(report);
    EXPECT_EQ(second.rfind(first, 0), 0u) << "the second report is appended";
    EXPECT_GT(second.size(), first.size());
    // A report into a folder that is not there fails and leaves no file anywhere.
    EXPECT_FALSE(report_generate_to(folder.file("missing/r.txt").c_str()));
    EXPECT_EQ(read_whole_file(report), second);
    // View hands the file to the registered program, never to a shell.
    EXPECT_FALSE(report_view(folder.file("nothing.txt").c_str()));
    // Set Name: the name dialog, preset with the name, changes it on OK.
    std::string preset;
    g_modal_driver = [&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        preset = edit->text().toStdString();
        edit->setText(QString::fromStdString(report));
        dialog.accept();
    };
    frame()->action(33280)->trigger();
    g_modal_driver = nullptr;
    EXPECT_EQ(preset, folder.file("missing/r.txt"));
    EXPECT_EQ(g_report_file, CString(report.c_str()));
}

// The import Drill Options sheet has the NC data format page in its import form: its fields
// reach the reader's options and the settings, and show again when the sheet opens.
TEST_F(NcExportUiTest, DrillOptionsEditTheImportDataFormat) {
    start({});
    if (HasFatalFailure())
        return;
    g_nc_import_options = NC_IMPORT_OPTIONS{};
    g_modal_driver = [](QDialog& dialog) {
        auto* sheet = qobject_cast<CPropertySheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->page_count(), 3);
        for (int i = 0; i < sheet->page_count(); ++i)
            sheet->set_active_page(i);
        sheet->findChild<QRadioButton*>("language2")->setChecked(true);
        sheet->findChild<QRadioButton*>("zeros1")->setChecked(true);
        sheet->findChild<QComboBox*>("right")->setCurrentIndex(3);
        sheet->findChild<QRadioButton*>("units1")->setChecked(true);
        sheet->findChild<QRadioButton*>("coding1")->setChecked(true);
        sheet->findChild<QCheckBox*>("opposite")->setChecked(true);
        dialog.accept();
    };
    frame()->send_command(33267); // as the drill import dialog's Options button posts it
    g_modal_driver = nullptr;
    const NC_IMPORT_OPTIONS o = g_nc_import_options;
    EXPECT_EQ(o.language, k_nc_language_sieb_meyer);
    EXPECT_EQ(nc_zero_mode(o), 1);
    EXPECT_EQ(o.format.decimal_digits, 3);
    EXPECT_TRUE(o.format.metric());
    EXPECT_EQ(o.character_coding, 1);
    EXPECT_TRUE(o.zero_flags & k_nc_diameters_opposite_unit);
    EXPECT_EQ(drill_data_format_text(o),
              CString("Left=2, Right=3, Absolute, Metric, EBCDIC, Leading, Sieb & Meyer, "
                      "ToolsOpposite=True"));
    g_modal_driver = [](QDialog& dialog) {
        auto* sheet = qobject_cast<CPropertySheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        sheet->set_active_page(2); // the Data Format page comes after Options and Excellon
        EXPECT_TRUE(sheet->findChild<QRadioButton*>("units1")->isChecked());
        EXPECT_TRUE(sheet->findChild<QRadioButton*>("coding1")->isChecked());
        EXPECT_TRUE(sheet->findChild<QCheckBox*>("opposite")->isChecked());
        dialog.reject();
    };
    frame()->send_command(33267); // as the drill import dialog's Options button posts it
    g_modal_driver = nullptr;
    EXPECT_EQ(g_nc_import_options.character_coding, 1);
    g_nc_import_options = NC_IMPORT_OPTIONS{};
}

// File > Export > XNC through the folder picker: the board's drill layer comes out as XNC files
// named after the job, inside the chosen folder, that read back with the same holes. Holes of
// known plating say it in their file function; the board's drill file names none, so its holes
// go to a file that says nothing of plating.
TEST_F(NcExportUiTest, XncWritesTheDrillLayerIntoTheChosenFolder) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const std::vector<int> drills = drill_layers();
    ASSERT_EQ(drills.size(), 1u);
    // The drill layer as the Layers table types it.
    layer_desc(drills[0]).type = k_lt_dri;
    const int64_t holes = layer_kind_counts_both(drills[0], false).n[KIND_PAD];
    ASSERT_GT(holes, 0);
    const std::string out = folder.file("xnc_out");
    std::filesystem::create_directories(out);
    g_modal_driver = [&](QDialog& dialog) {
        auto* picker = dynamic_cast<CSelectFolderDialog*>(&dialog);
        ASSERT_NE(picker, nullptr);
        picker->folder_edit()->setText(QString::fromStdString(out + "/"));
        picker->accept();
    };
    frame()->update_menu_states();
    ASSERT_TRUE(frame()->action(33981)->isEnabled());
    frame()->action(33981)->trigger();
    g_modal_driver = nullptr;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        files.push_back(entry.path().string());
    ASSERT_FALSE(files.empty()) << g_last_error_text.str();
    int layer = 200, unknown_files = 0;
    int64_t read_back = 0;
    for (const std::string& f : files) {
        EXPECT_EQ(std::filesystem::path(f).extension(), ".xnc") << f;
        const std::string text = read_whole_file(f);
        EXPECT_EQ(text.rfind("M48\r\n; #@! TF.GenerationSoftware,", 0), 0u) << f;
        // The board's drill file names no plating: its holes' file states none.
        const bool unknown_plating = std::filesystem::path(f).stem().extension() == ".drill";
        EXPECT_EQ(text.find("; #@! TF.FileFunction,") == std::string::npos, unknown_plating) << f;
        unknown_files += unknown_plating ? 1 : 0;
        ASSERT_TRUE(import_nc_file(f.c_str(), layer));
        read_back += layer_kind_counts_both(layer++, false).n[KIND_PAD];
    }
    EXPECT_EQ(read_back, holes);
    EXPECT_EQ(unknown_files, 1);
}

} // namespace
