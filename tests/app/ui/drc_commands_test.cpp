// The design-rule rows in the program: hellboard opened through the program, Tools > Design
// Rules Check > Run Raster DRC... takes the sheet and fills the violation list, "Inspect DRC
// Errors" steps through it; with every category switched off in Error Types it shows "No
// errors" and a count of 0 (screenshot under build/tests/ui_captures). The list saved with
// Save Errors To File... loads back the same, and Display Errors... is disabled while the list
// is empty. The copper width rule set on the sheet of Run Raster DRC... and Run Vector DRC...
// reports a trace thinner than it, with its width, in both checks.

#include "real_app_env.h"

#include "analyses/copperarea/copper_area.h"
#include "analyses/drc/drc_checks.h"
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/ui/CCopperAreaDlg.h"
#include "analyses/ui/CDRCErrorsDisplay.h"
#include "app/CCustomFileDialog.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/drc_commands.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REPORT_FILE.h"
#include "database/element_insert.h"
#include "database/layer_types.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

const std::string k_hellboard = QUILLON_TESTDATA_DIR "/gerbv/example/hellboard";

class DrcCommandsTest : public RealAppEnv {
protected:
    void TearDown() override {
        if (CDRCErrorsDisplay* d = CDRCErrorsDisplay::instance())
            d->close();
        QApplication::processEvents();
        g_drc_violations.clear();
        g_drc_category_filter = 0xFFFF;
        set_drc_min_width(0);
        set_messages_mode(0);
        RealAppEnv::TearDown();
    }
};

TEST_F(DrcCommandsTest, RasterCheckFillsTheListAndTheDisplayFiltersIt) {
    const std::string board = open_board_copy(k_hellboard, "hellboard");
    ASSERT_FALSE(HasFatalFailure());
    g_drc_violations.clear();
    app->main_frame()->update_menu_states();
    QAction* display = app->main_frame()->action(k_cmd_drc_display_errors);
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->isEnabled()) << "no violations yet";

    // The sheet: every layer checked (the layer page's default), a 10 mil rule. The check looks
    // at copper: the board's fabrication drawing, which the import types as a drawing from its
    // name, is checked as a signal layer here for the close lettering it holds.
    for (int layer = 1; layer <= 255; ++layer)
        if (layer_desc(layer).name.Find("hellboard.fab.gbr") >= 0)
            layer_desc(layer).type = k_lt_sig;
    std::vector<std::string> sheets;
    g_modal_driver = [&](QDialog& dialog) {
        sheets.push_back(dialog.windowTitle().toStdString());
        dialog.accept();
    };
    DRC_PARAMETERS rules = make_drc_parameters();
    rules.trace_trace = rules.trace_pad = rules.pad_pad = int32_t(10 * g_db_units_per_mil);
    rules.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
    store_drc_parameters(rules);
    set_messages_mode(1);
    run_menu_item(k_cmd_run_raster_drc);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0], "Design Rules Check");
    ASSERT_FALSE(g_drc_violations.empty()) << "hellboard has gaps below 10 mil";
    const size_t found = g_drc_violations.size();
    CDRCErrorsDisplay* d = CDRCErrorsDisplay::instance();
    ASSERT_NE(d, nullptr) << "the check opens the display";
    EXPECT_EQ(std::string(d->caption_text().GetString()),
              "DRC Error: #1/" + std::to_string(g_drc_violations.count_shown()));
    d->press(CDRCErrorsDisplay::Next);
    EXPECT_EQ(std::string(d->caption_text().GetString()).rfind("DRC Error: #2/", 0), 0u);
    EXPECT_NE(std::string(g_status_text.GetString()).find("violation, board layer"),
              std::string::npos);

    // Error Types: every category off.
    g_modal_driver = [&](QDialog& dialog) {
        auto* types = dynamic_cast<CDRCErrorTypes*>(&dialog);
        ASSERT_NE(types, nullptr);
        for (int c = 0; c < k_drc_categories; ++c)
            types->show_box(c)->setChecked(false);
        dialog.accept();
    };
    d->press(CDRCErrorsDisplay::Types);
    EXPECT_EQ(std::string(d->caption_text().GetString()), "0 DRC Errors");
    d->press(CDRCErrorsDisplay::Next);
    EXPECT_EQ(std::string(g_status_text.GetString()), "No errors");
    EXPECT_EQ(g_drc_violations.shown_count, 0);
    EXPECT_EQ(std::string(d->caption_text().GetString()), "DRC Error: #0/0");
    save_ui_capture(d, "drc_errors_display_no_errors.png");

    // Save and load back.
    const std::string file = folder.file("hellboard_DRC_ERRS.txt");
    const std::vector<CDRCViolation> before = g_drc_violations.items;
    g_modal_driver = [&](QDialog& dialog) {
        auto* chooser = dynamic_cast<CCustomFileDialog*>(&dialog);
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(QString::fromStdString(file));
        if (auto* name = chooser->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(QString::fromStdString(file));
        dialog.accept();
    };
    run_menu_item(k_cmd_drc_save_errors);
    ASSERT_TRUE(std::filesystem::exists(file));
    g_drc_violations.clear();
    run_menu_item(k_cmd_drc_load_errors);
    ASSERT_EQ(g_drc_violations.size(), found);
    run_menu_item(k_cmd_drc_add_errors);
    EXPECT_EQ(g_drc_violations.size(), 2 * found);
    g_modal_driver = nullptr;
}

// The raster check from its menu row on arduino-uno (opened as the command line opens a folder)
// finds as many violations as the automation member DRC "Raster" under the same rules: 8 mil
// between traces and pads. tests/automation_script_check.sh runs the member from a shell script
// on the same board with the same rules and expects this count too.
TEST_F(DrcCommandsTest, RasterCheckFromTheMenuFindsWhatTheMemberFinds) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    // As the script's DRCSetupRules 14 sets them: the three spacing rules on (the other rule
    // bits off), 8 mil for them and 0 for the other distances.
    DRC_PARAMETERS rules = make_drc_parameters();
    rules.options = (rules.options & ~(0x03ffu | 0x2000u)) | k_drc_opt_trace_trace |
                    k_drc_opt_trace_pad | k_drc_opt_pad_pad;
    rules.trace_trace = rules.trace_pad = rules.pad_pad = int32_t(8 * g_db_units_per_mil);
    for (int32_t* other : {&rules.pad_mask, &rules.trace_mask, &rules.drill_outer,
                           &rules.drill_other, &rules.drill_plane, &rules.drill_thermal,
                           &rules.outline, &rules.silk_pad})
        *other = 0;
    store_drc_parameters(rules);
    g_drc_violations.clear();
    g_modal_driver = [](QDialog& dialog) { dialog.accept(); };
    run_menu_item(k_cmd_run_raster_drc);
    g_modal_driver = nullptr;
    const size_t from_menu = g_drc_violations.size();
    EXPECT_EQ(from_menu, 15u) << "the count the shell script expects";
    if (CDRCErrorsDisplay* d = CDRCErrorsDisplay::instance())
        d->close();
    g_drc_violations.clear();
    EXPECT_EQ(DRC("Raster"), long(from_menu));
}

// Run Vector DRC... from its menu row runs the vector engine (method 1), whose findings on
// arduino-uno at 8 mil join the same pairs of copper as the contour check's; Generate
// Histogram... writes the gaps below the air gap, counted by tenths, beside the report name.
TEST_F(DrcCommandsTest, VectorCheckAndHistogramFromTheirMenuRows) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    DRC_PARAMETERS rules = make_drc_parameters();
    rules.options = (rules.options & ~(0x03ffu | 0x2000u | k_drc_opt_report)) |
                    k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
    rules.trace_trace = rules.trace_pad = rules.pad_pad = int32_t(8 * g_db_units_per_mil);
    store_drc_parameters(rules);
    g_drc_violations.clear();
    g_modal_driver = [](QDialog& dialog) { dialog.accept(); };
    set_messages_mode(0); // the count box goes to the status line
    run_menu_item(k_cmd_run_vector_drc);
    EXPECT_EQ(g_drc_method, 1);
    const std::vector<CDRCViolation> vector = g_drc_violations.items;
    ASSERT_FALSE(vector.empty()) << g_drc_last_result_text.GetString();
    EXPECT_NE(g_drc_last_result_text.Find("found"), -1) << g_drc_last_result_text.GetString();
    for (size_t i = 1; i < vector.size(); ++i)
        EXPECT_LE(vector[i - 1].board_layer, vector[i].board_layer) << "sorted by board layer";
    if (CDRCErrorsDisplay* d = CDRCErrorsDisplay::instance())
        d->close();
    // The contour check of the same layers: the same board layers and the same closest gap on
    // each (the engines measure the same copper; the places along a gap may differ).
    g_drc_violations.clear();
    ASSERT_GT(DRC("Contour"), 0);
    auto closest = [](const std::vector<CDRCViolation>& list) {
        std::map<int, int32_t> out;
        for (const CDRCViolation& v : list) {
            auto [it, fresh] = out.try_emplace(v.board_layer, v.distance);
            if (!fresh)
                it->second = std::min(it->second, v.distance);
        }
        return out;
    };
    const auto by_vector = closest(vector), by_contour = closest(g_drc_violations.items);
    ASSERT_EQ(by_vector.size(), by_contour.size());
    for (const auto& [board_layer, d] : by_vector)
        EXPECT_NEAR(d, by_contour.at(board_layer), 4) << "board layer " << board_layer;

    // The histogram: the report name's ".dst" beside it.
    const std::string report = folder.file("gaps.txt");
    g_report_file = report.c_str();
    rules.options &= ~k_drc_opt_display_histogram;
    store_drc_parameters(rules);
    run_menu_item(k_cmd_drc_histogram);
    const std::string dst = folder.file("gaps.dst");
    ASSERT_TRUE(std::filesystem::exists(dst));
    const std::string text = read_whole_file(dst);
    EXPECT_NE(text.find("Gap histogram"), std::string::npos) << text;
    int counted = 0; // the bins' lines: "<from> - <to>: <count>"
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" - ") != std::string::npos && line.find(": ") != std::string::npos)
            counted += std::atoi(line.c_str() + line.find(": ") + 2);
    EXPECT_EQ(counted, int(vector.size())) << text;
    g_report_file.Empty();
    g_modal_driver = nullptr;
}

// A 4 mil trace and a 12 mil one, 100 mil apart, on a copper layer of an empty job; the width rule
// typed on each check's sheet (8 mil): the raster check reports the thin trace within a pixel of
// its width, the vector check once at its exact width; neither reports the wide trace or a gap.
TEST_F(DrcCommandsTest, WidthRuleOnTheSheetReportsTheThinTraceInBothChecks) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    set_display_unit(1); // mil
    const int32_t mil = int32_t(g_db_units_per_mil);
    APERTURE a;
    a.reset(k_shape_circle);
    a.x = 4 * mil;
    ASSERT_TRUE(define_dcode(a, 9990));
    a.x = 12 * mil;
    ASSERT_TRUE(define_dcode(a, 9991));
    EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, dcode_slot_of(9990));
    add_trace_item(END_PTS{lPOINT(0, 0), lPOINT(60 * mil, 0)});
    EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, dcode_slot_of(9991));
    add_trace_item(END_PTS{lPOINT(0, 100 * mil), lPOINT(60 * mil, 100 * mil)});
    layer_desc(1).type = k_lt_cpu;
    layer_desc(1).bnum = 1;
    layer_desc(1).state |= LAYER_VISIBLE | LAYER_PICKED;
    DRC_PARAMETERS rules = make_drc_parameters();
    rules.options = (rules.options & ~(0x03ffu | 0x2000u | k_drc_opt_report)) |
                    k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
    rules.trace_trace = rules.trace_pad = rules.pad_pad = 10 * mil;
    store_drc_parameters(rules);
    set_drc_min_width(0);
    std::vector<std::string> shown; // the width field's text as each sheet opens
    g_modal_driver = [&](QDialog& dialog) {
        auto* width = dialog.findChild<QLineEdit*>("minimumWidth");
        ASSERT_NE(width, nullptr) << dialog.windowTitle().toStdString();
        // The Rules tab, as the user opens it.
        auto* tabs = dialog.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(width))
                tabs->setCurrentIndex(i);
        shown.push_back(width->text().toStdString());
        width->setText("8");
        dialog.accept();
    };
    set_messages_mode(0);
    const auto width_violations = [] {
        std::vector<CDRCViolation> out;
        for (const CDRCViolation& v : g_drc_violations.items) {
            EXPECT_EQ(v.code, k_drc_width) << "no gap is below 10 mil";
            if (v.code == k_drc_width)
                out.push_back(v);
        }
        return out;
    };
    run_menu_item(k_cmd_run_raster_drc);
    EXPECT_EQ(drc_min_width(), 8 * mil) << "the sheet keeps the rule";
    const std::vector<CDRCViolation> raster = width_violations();
    ASSERT_FALSE(raster.empty()) << g_drc_last_result_text.GetString();
    const double pixel = raster_pixel_mils() * mil;
    for (const CDRCViolation& v : raster) {
        EXPECT_EQ(v.board_layer, 1);
        EXPECT_NEAR(v.distance, 4 * mil, pixel + 2);
        EXPECT_LE(std::abs(v.y1), 2 * mil + pixel) << "on the thin trace";
        EXPECT_LE(std::abs(v.y2), 2 * mil + pixel) << "on the thin trace";
    }
    EXPECT_NE(std::string(drc_violation_text(raster.front()).GetString()).find("Copper width"),
              std::string::npos);
    if (CDRCErrorsDisplay* d = CDRCErrorsDisplay::instance())
        d->close();

    g_drc_violations.clear();
    run_menu_item(k_cmd_run_vector_drc);
    const std::vector<CDRCViolation> vector = width_violations();
    ASSERT_EQ(vector.size(), 1u) << g_drc_last_result_text.GetString();
    EXPECT_EQ(vector[0].board_layer, 1);
    EXPECT_NEAR(vector[0].distance, 4 * mil, 2);
    EXPECT_LE(std::abs(vector[0].y1), 2 * mil + 1);
    EXPECT_LE(std::abs(vector[0].y2), 2 * mil + 1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "0") << "no width rule before";
    EXPECT_EQ(std::atof(shown[1].c_str()), 8.0)
        << "the vector sheet shows the rule the raster one kept";
    g_modal_driver = nullptr;
}

// Special Modules > Calculate Copper Area...: the dialog takes the report file, the layers of
// each board layer are measured and the report is appended.
TEST_F(DrcCommandsTest, CopperAreaCommandWritesItsReport) {
    open_board_copy(k_hellboard, "hellboard");
    ASSERT_FALSE(HasFatalFailure());
    const std::string report = folder.file("report.txt");
    int dialogs = 0;
    g_modal_driver = [&](QDialog& dialog) {
        auto* area = dynamic_cast<CCopperAreaDlg*>(&dialog);
        if (!area) { // the report viewer
            dialog.accept();
            return;
        }
        ++dialogs;
        EXPECT_GT(area->layer_list()->count(), 1);
        area->method_button(0)->setChecked(true);
        area->resolution_edit()->setText("4");
        area->report_edit()->setText(QString::fromStdString(report));
        area->accept();
    };
    run_menu_item(k_cmd_calculate_copper_area);
    EXPECT_EQ(dialogs, 1);
    const std::string text = read_whole_file(report);
    EXPECT_NE(text.find("COPPER Area Report"), std::string::npos) << text;
    EXPECT_NE(text.find("Method: Layer by layer"), std::string::npos) << text;
    int measured = 0;
    for (double a : g_copper_area_result.area)
        measured += a >= 0;
    EXPECT_GE(measured, 2);
    g_modal_driver = nullptr;
}

} // namespace
