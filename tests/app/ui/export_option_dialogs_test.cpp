// File > Export rows over the running program and a real board (MDA Autoplot, cutter, Barco DPF
// and GDS-TXT): each opens its dialog and its options from the menu, the options are stored
// (and kept across a restart), and the export writes its files. Also the MDA sheet, the
// GDS-TXT, ODB++ and environment-file option dialogs and the refusal of a bad length.
#include "app/CCustomFileDialog.h"
#include "app/CFileExport.h"
#include "app/CFileSaveWOptionsDialog.h"
#include "app/dialogs/CPropertyPage.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/dialogs/text_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/layer_types.h"
#include "export/export_settings.h"
#include "export/odb_writer.h"
#include "export/ui/CDlgDPFExportOptions.h"
#include "export/ui/CDlgDXFExportOptions.h"
#include "export/ui/CDlgHPGLExportOptions.h"
#include "export/ui/CDlgODBExportOptions.h"
#include "export/ui/CGDSExportOptions.h"
#include "export/ui/CMdaExportOptionsSheet.h"
#include "export/ui/EnvExportOptionsDlg.h"

#include "real_app_env.h"

#include "foundation/units.h"
#include "gerber_nc_import/env_reader.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "importers/odb/odb_import.h"
#include "platform/HeadlessMessageSink.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// Every defined D code as "D<n> <shape> <x> <y>", ascending.
std::vector<std::string> dcode_list() {
    std::vector<std::string> out;
    DcodeIter it;
    while (dcode_iter_next(it))
        if (it.entry->number != 0)
            out.push_back("D" + std::to_string(it.entry->number) + " " +
                          std::to_string(it.entry->aperture.shape) + " " +
                          std::to_string(it.entry->aperture.x) + " " +
                          std::to_string(it.entry->aperture.y));
    return out;
}

class ExportOptionDialogsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        reset_remembered_export_choices();
    }
    void TearDown() override {
        reset_remembered_export_choices();
        RealAppEnv::TearDown();
    }
    // The real board, its layers named, exported by the menu row `id` through its export
    // dialog (titled `title`, every layer chosen, its Options opened and answered, Layer by
    // layer) into the folder `target`, made here. The classes of the dialogs that opened.
    std::vector<std::string> export_by_row(unsigned id, const char* title,
                                           const std::string& target) {
        std::vector<std::string> opened;
        start({k_real_app_board});
        if (HasFatalFailure())
            return opened;
        name_unnamed_layers();
        fs::create_directories(target);
        g_modal_driver = [&](QDialog& dialog) {
            opened.push_back(dialog.metaObject()->className());
            if (auto* exporter = qobject_cast<CFileExport*>(&dialog)) {
                EXPECT_EQ(exporter->windowTitle().toStdString(), title);
                EXPECT_FALSE(exporter->chosen_layers().empty());
                exporter->OnOptions(); // opens the options of the kind, answered below
                exporter->set_method(0);
                exporter->set_zip(false);
                exporter->set_path(target.c_str());
            }
            dialog.accept();
        };
        run_menu_item(id);
        g_modal_driver = nullptr;
        return opened;
    }
    // Every file under the folder (the board's folder and the scratch folder stay as they were).
    size_t files_in(const std::string& path) {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(path))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }
};

// File > Export rows whose writers are built, through their dialog and their options: one file
// per layer name (the drill layer as an NC program) that starts, holds and ends as its kind
// does.
struct BuiltWriterRow {
    const char* name;
    unsigned id;
    const char* title;         // the export dialog's title
    const char* options_class; // the class the Options button opens
    const char* start;         // how each file of the kind starts
    const char* inside;        // what each holds
    const char* end;           // how each ends, before its last line end
};

class ExportBuiltWriterTest : public ExportOptionDialogsTest,
                              public ::testing::WithParamInterface<BuiltWriterRow> {};

TEST_P(ExportBuiltWriterTest, WritesEveryLayerThroughItsDialogAndOptions) {
    const BuiltWriterRow& row = GetParam();
    const std::string target = folder.file("out");
    const std::vector<std::string> opened = export_by_row(row.id, row.title, target);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], row.options_class);
    EXPECT_EQ(g_last_error_code, 0) << g_last_error_text.str();
    int written = 0;
    for (const auto& e : fs::directory_iterator(target)) {
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (text.rfind(row.start, 0) != 0)
            continue; // an NC program
        ++written;
        SCOPED_TRACE(e.path().string());
        EXPECT_NE(text.find(row.inside), std::string::npos);
        // Line ends after the last block are the Fields page's choice.
        std::string last = text;
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r'))
            last.pop_back();
        EXPECT_TRUE(last.ends_with(row.end))
            << text.substr(text.size() - std::min<size_t>(40, text.size()));
    }
    EXPECT_GT(written, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExportBuiltWriterTest,
    ::testing::Values(BuiltWriterRow{"mda", 32874, "Export MDA Files", "CMdaExportOptionsSheet",
                                     "*G04 Output by ", "G04%EOA.%*\r\n", "M02*"},
                      BuiltWriterRow{"hpgl", 33264, "Export Cutter Code (HPGL)",
                                     "CDlgHPGLExportOptions", "IN;SP1;PA;", "PD", "SP0;"},
                      // DPF has no end statement: every file ends with its last statement line.
                      BuiltWriterRow{"dpf", 33295, "Export Barco DPF Files", "CDlgDPFExportOptions",
                                     "U=INCH X", "\r\n;Output by ", ""}),
    [](const ::testing::TestParamInfo<BuiltWriterRow>& info) { return info.param.name; });

// Layer by layer into one zip file with a name that is not a zip file's: refused by name,
// nothing written.
TEST_F(ExportOptionDialogsTest, AZipExportNamedWithoutZipIsRefused) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    const std::string out = folder.file("out");
    fs::create_directories(out);
    const std::string wrong = out + "/board.gbr";
    g_modal_driver = [&](QDialog& dialog) {
        auto* exporter = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(exporter, nullptr);
        exporter->set_method(0);
        exporter->set_zip(true);
        exporter->set_path(wrong.c_str());
        dialog.accept();
    };
    run_menu_item(33829);
    g_modal_driver = nullptr;
    EXPECT_NE(g_last_error_text.str().find("Please enter a zip file name. Got \"" + wrong + "\""),
              std::string::npos)
        << g_last_error_text.str();
    EXPECT_TRUE(fs::is_empty(out));
}

// The MDA sheet: its pages, and its option bits stored on OK and shown again after a restart;
// the bits it does not show stay.
TEST_F(ExportOptionDialogsTest, MdaOptionsAreStoredAndKeptAcrossARestart) {
    start({});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(g_app_settings.get(settings_field::mda_options), 0x42);
    g_app_settings.set(settings_field::mda_options, 0x80 | 0x42);
    g_modal_driver = [](QDialog& dialog) {
        auto* sheet = qobject_cast<CMdaExportOptionsSheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->page_count(), 4);
        EXPECT_STREQ(sheet->page(0)->caption(), "Data Format");
        EXPECT_STREQ(sheet->page(2)->caption(), "MDA Options");
        sheet->set_active_page(2);
        CPropertyPage* page = sheet->page(2);
        EXPECT_TRUE(page->findChild<QRadioButton*>("control1872")->isChecked()) << "bit 0 clear";
        page->findChild<QRadioButton*>("control1871")->setChecked(true); // Mils
        page->findChild<QCheckBox*>("control1874")->setChecked(true);    // merge
        page->findChild<QCheckBox*>("control1878")->setChecked(false);   // BTIenv
        EXPECT_TRUE(page->isEnabled());
        dialog.accept();
    };
    EXPECT_TRUE(show_mda_export_options(app->main_frame(), lPOINT(0, 0)));
    g_modal_driver = nullptr;
    EXPECT_EQ(g_app_settings.get(settings_field::mda_options), 0x80 | 0x02 | 0x04 | 0x01);
    stop();
    start({});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(g_app_settings.get(settings_field::mda_options), 0x80 | 0x02 | 0x04 | 0x01);
}

// File > Export > GDS-TXT: the layers, the file with its Options (the sagitta, a bad one
// refused), then the writer writes the layer as boundaries; the sagitta is kept across a
// restart.
TEST_F(ExportOptionDialogsTest, GdsTxtAsksLayersFileAndSagitta) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const std::string target = folder.file("board.txt");
    std::vector<std::string> opened;
    bool refused_zero = false;
    // The refusal's box is answered here instead of waiting for a click.
    HeadlessMessageSink sink(nullptr);
    IMessageSink* previous = set_message_sink(&sink);
    g_modal_driver = [&](QDialog& dialog) {
        opened.push_back(dialog.windowTitle().toStdString());
        if (auto* file = qobject_cast<CFileSaveWOptionsDialog*>(&dialog)) {
            file->options_button()->click();
            file->selectFile(QString::fromStdString(target));
        } else if (auto* options = qobject_cast<CGDSExportOptions*>(&dialog)) {
            EXPECT_EQ(options->edit(2065)->text().toStdString(), "1 mil");
            options->edit(2065)->setText("0");
            dialog.accept();
            refused_zero = dialog.result() != QDialog::Accepted;
            options->edit(2065)->setText("0.5 mil");
        }
        dialog.accept();
    };
    run_menu_item(34005);
    g_modal_driver = nullptr;
    set_message_sink(previous);
    ASSERT_EQ(sink.boxes.size(), 1u) << "the refused sagitta";
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "Pick layer(s) to export");
    EXPECT_EQ(opened[1], "Export GDS-TXT File");
    EXPECT_EQ(opened[2], "Export GDS-TXT Options");
    EXPECT_TRUE(refused_zero);
    // The writer wrote the current layer as boundaries.
    ASSERT_TRUE(fs::exists(target)) << g_last_error_text.str();
    const std::string written = read_whole_file(target);
    EXPECT_EQ(written.rfind("HEADER;\nBGNLIB\n", 0), 0u);
    EXPECT_NE(written.find("BOUNDARY\nLAYER 1;\n"), std::string::npos);
    EXPECT_NE(written.find("ENDSTR\nENDLIB\n"), std::string::npos);
    EXPECT_NE(g_status_text.str().find("Exported"), std::string::npos) << g_status_text.str();
    stop();
    start({});
    if (HasFatalFailure())
        return;
    const VALUE_WITH_UNITS s = g_app_settings.get(settings_field::gds_sagitta);
    EXPECT_DOUBLE_EQ(s.value, 0.5);
    EXPECT_EQ(s.unit, k_unit_mil);
}

// File > Export > ODB++: the options (panel size with units, N pads; a bad height refused),
// then the target's save dialog; the job folder written there (a KiCad board's top copper and
// drill program, copied and imported) reads back through the ODB++ import with every layer
// under its name and the same traces and arcs.
TEST_F(ExportOptionDialogsTest, OdbOptionsAreStoredAndTheJobIsWrittenAndReadsBack) {
    start({});
    if (HasFatalFailure())
        return;
    const std::string board = QUILLON_TESTDATA_DIR "/kicad9/StickHub/gerber/StickHub";
    fs::copy_file(board + "-F_Cu.gtl", folder.file("top.gtl"));
    fs::copy_file(board + ".drl", folder.file("board.drl"));
    ASSERT_TRUE(import_gerber_file(CString(folder.file("top.gtl").c_str()), 1));
    ASSERT_TRUE(import_nc_file(CString(folder.file("board.drl").c_str()), 2));
    const std::string target = folder.file("uno");
    std::vector<std::string> opened;
    HeadlessMessageSink sink(nullptr);
    IMessageSink* previous = set_message_sink(&sink);
    g_modal_driver = [&](QDialog& dialog) {
        opened.push_back(dialog.windowTitle().toStdString());
        if (auto* file = qobject_cast<CCustomFileDialog*>(&dialog)) {
            file->selectFile(QString::fromStdString(target));
            dialog.accept();
            return;
        }
        auto* odb = qobject_cast<CDlgODBExportOptions*>(&dialog);
        ASSERT_NE(odb, nullptr);
        EXPECT_EQ(odb->edit(1352)->text().toStdString(), "20 inch");
        EXPECT_EQ(odb->edit(2057)->text().toStdString(), "16 inch");
        EXPECT_TRUE(odb->findChild<QRadioButton*>("control2066")->isChecked());
        odb->edit(1352)->setText("500 mm");
        odb->edit(2057)->setText("-3");
        dialog.accept(); // refused: the height is not a length above 0
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        odb->edit(2057)->setText("400mm");
        odb->findChild<QRadioButton*>("control1937")->setChecked(true);
        dialog.accept();
    };
    run_menu_item(k_id_export_odb);
    g_modal_driver = nullptr;
    set_message_sink(previous);
    ASSERT_EQ(sink.boxes.size(), 1u) << "the refused height";
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "Export ODB++ Options");
    EXPECT_EQ(opened[1], "Export ODB++ Job");
    const VALUE_WITH_UNITS w = g_app_settings.get(settings_field::odb_panel_width);
    const VALUE_WITH_UNITS h = g_app_settings.get(settings_field::odb_panel_height);
    EXPECT_DOUBLE_EQ(w.value, 500);
    EXPECT_EQ(w.unit, k_unit_mm);
    EXPECT_DOUBLE_EQ(h.value, 400);
    EXPECT_EQ(g_app_settings.get(settings_field::odb_n_pads_as_hole), 0);
    ASSERT_TRUE(fs::is_regular_file(fs::path(target) / "matrix/matrix")) << g_last_error_text.str();
    EXPECT_NE(g_status_text.str().find("Exported the ODB++ job"), std::string::npos)
        << g_status_text.str();

    // Read back above the board's layers.
    std::map<std::string, int> strokes;
    int last = 0;
    for (int l = 1; l <= 255; ++l)
        if (layer_has_data(l)) {
            last = l;
            if (LAYER_DESCRIPTORS[l].type == k_lt_bol)
                continue;
            int n = 0;
            for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (const REGION* r = s->first; r; r = r->next)
                    n += r->kind == KIND_TRACE || r->kind == KIND_ARC ? r->item_count() : 0;
            strokes[odb_layer_name(LAYER_DESCRIPTORS[l].name.str(), l)] = n;
        }
    ASSERT_EQ(strokes.size(), 2u);
    const int first = last + 1;
    ASSERT_TRUE(import_odb(CString(target.c_str()), first, false)) << g_last_error_text.str();
    for (const auto& [name, count] : strokes) {
        SCOPED_TRACE(name);
        int back = 0;
        for (int l = first; l <= 255 && !back; ++l)
            if (odb_layer_name(LAYER_DESCRIPTORS[l].name.str(), l) == name)
                back = l;
        ASSERT_NE(back, 0);
        int n = 0;
        for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[back].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                n += r->kind == KIND_TRACE || r->kind == KIND_ARC ? r->item_count() : 0;
        EXPECT_EQ(n, count);
    }
}

// File > Export > Brantley .env File: the file dialog's Options set the version and the format
// source; the board's layer types need version 4, which the version question offers; the file
// written gives the environment reader, in an empty job, the same D codes back.
TEST_F(ExportOptionDialogsTest, EnvOptionsFromTheFileDialogAreStored) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const std::string target = folder.file("board.env");
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* file = qobject_cast<CFileSaveWOptionsDialog*>(&dialog)) {
            EXPECT_EQ(file->windowTitle().toStdString(), "Export Brantley .env File");
            file->options_button()->click();
            file->selectFile(QString::fromStdString(target));
        } else if (auto* env = qobject_cast<EnvExportOptionsDlg*>(&dialog)) {
            EXPECT_TRUE(env->findChild<QRadioButton*>("control2034")->isChecked()) << "version 4";
            EXPECT_TRUE(env->findChild<QRadioButton*>("control2021")->isChecked()) << "import";
            env->findChild<QRadioButton*>("control2032")->setChecked(true);
            env->findChild<QRadioButton*>("control2033")->setChecked(true);
        }
        dialog.accept();
    };
    const std::vector<std::string> dcodes = dcode_list();
    ASSERT_GT(dcodes.size(), 5u);
    run_menu_item(32778);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_app_settings.get(settings_field::env_export_version), 3);
    EXPECT_EQ(g_app_settings.get(settings_field::env_format_from_export), 1);
    ASSERT_TRUE(fs::exists(target)) << g_last_error_text.str();
    EXPECT_NE(g_status_text.str().find("Brantley environment saved to '"), std::string::npos)
        << g_status_text.str();
    // A damaged stored version shows the newest.
    g_app_settings.set(settings_field::env_export_version, 9);
    {
        EnvExportOptionsDlg shown(nullptr);
        EXPECT_TRUE(shown.findChild<QRadioButton*>("control2034")->isChecked());
    }
    stop();
    clear_database(true, false);
    clear_dcode_table();
    ASSERT_TRUE(read_environment(target.c_str(), false, false, "board.env"))
        << g_last_error_text.str();
    EXPECT_EQ(g_env_version_read, 4);
    EXPECT_EQ(dcode_list(), dcodes);
}

} // namespace
