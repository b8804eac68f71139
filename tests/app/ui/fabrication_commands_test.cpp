// The fabrication rows of the main menu on real boards opened through the program: Tools >
// Sort By Proximity > Using Distance and Using Max( X, Y ) reorder the board's layers, report the
// path lengths, keep every element, and Edit > Undo gives back the same job bytes; Special
// Modules > Fill F-Polygonal Outlines > Solid... fills the arduino-uno outline (copied onto its
// copper as F traces) after the sheet refused a bad D-code size and stayed open, and Undo takes
// the fill back; Special Modules > Venting > Pads... vents the same outline with staggered pads
// into the copper after the sheet refused a bad gap, and Undo takes them back; Hatched venting
// with outlines through the Polygon Selection page, with the outside outline only, Outlines Only
// and Inside Elements.
#include "real_app_env.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/document_services.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_lengths.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/kind_actions.h"
#include "editing/area_fill.h"
#include "fabrication/ui/fill_pages.h"
#include "fabrication/ui/vent_pages.h"
#include "geometry/CHORD_PARAMS.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "support/outline_f_traces.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

class FabricationCommandsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        // Boxes that a refused field shows are closed as they appear.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!dynamic_cast<QDialog*>(modal) || modal->inherits("QMessageBox"))
                    modal->close();
        });
        closer_.start(20);
    }
    static std::vector<uint8_t> job_bytes() {
        std::vector<uint8_t> image;
        EXPECT_TRUE(save_job_image(image, 14, 0, LAYER_CHOOSER_BASE::all_layers()));
        return image;
    }
    static int layer_named(const char* suffix) {
        for (int l = 1; l <= 255; ++l)
            if (layer_desc(l).name.str().find(suffix) != std::string::npos)
                return l;
        return 0;
    }
    static int traces_of_dcode(int layer, int number) {
        int n = 0;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_TRACE && r->slot < k_no_dcode_slot &&
                        g_dcode_table.entries[r->slot].number == number)
                        n += r->item_count();
        return n;
    }
    QTimer closer_;
};

TEST_F(FabricationCommandsTest, SortByProximityRowsReorderAndUndo) {
    open_board_copy(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const bool saved_mode = ALL_LAYERS_MODE;
    ALL_LAYERS_MODE = true;
    for (unsigned id : {112u, 114u}) {
        SCOPED_TRACE(id);
        const auto elements = layer_dcode_signature();
        const std::string counts = job_kind_counts();
        const auto bytes = job_bytes();
        run_menu_item(id);
        const std::string status = g_status_text.GetString();
        EXPECT_EQ(status.rfind("Path lengths: Old=", 0), 0u) << status;
        EXPECT_NE(status.find("Improved by "), std::string::npos) << status;
        EXPECT_EQ(job_kind_counts(), counts);
        EXPECT_NE(job_bytes(), bytes) << "the order changed";
        run_menu_item(57643); // Edit > Undo
        EXPECT_EQ(job_bytes(), bytes) << "Undo gives back the old order";
        EXPECT_EQ(layer_dcode_signature(), elements);
    }
    ALL_LAYERS_MODE = saved_mode;
}

TEST_F(FabricationCommandsTest, SolidFillOfTheArduinoOutline) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp"), outline = layer_named(".gko");
    ASSERT_GT(copper, 0);
    ASSERT_GT(outline, 0);
    // The outline becomes F traces (polygon id 1) on the copper layer.
    ASSERT_GT(copy_outline_as_f_traces(outline, copper, 901).size(), 4u);
    clear_undo();
    g_fill_setup = FILL_SETTINGS{};
    g_fill_setup.flags = 0; // around the elements
    const auto bytes = job_bytes();
    int opened = 0;
    bool refused = false;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Fill Polygons");
        ASSERT_EQ(sheet.page_count(), 6); // layers, polygon selection, general, D code, ...
        ASSERT_NE(dynamic_cast<CPolySelPage*>(sheet.page(1)), nullptr);
        sheet.set_active_page(3);
        auto* size = static_cast<QLineEdit*>(sheet.page(3)->field(CDCodePage::k_id_size));
        ASSERT_NE(size, nullptr);
        size->setText("abc");
        sheet.accept();
        refused = sheet.result() != QDialog::Accepted;
        size->setText("10 mil");
        sheet.set_active_page(4);
        static_cast<QLineEdit*>(sheet.page(4)->field(CPolyCircuitPage::k_id_clearance))
            ->setText("8 mil");
        save_ui_capture(&sheet, "fill_polygons_sheet.png");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(33049);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(refused);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
    EXPECT_GT(traces_of_dcode(copper, 300), 100);
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(traces_of_dcode(copper, 300), 0);
    g_fill_setup = FILL_SETTINGS{};
}

// Special Modules > Fill F-Polygonal Outlines > Solid... with "Variable overlap" on the Overlap
// page and two D codes with an outline on the General page: the rows hug the copper (rows pulled
// off the pitch towards the elements), the second D code is dropped with warning 3 because the
// outline meets elements, the General page's round-to-decimal choice puts every row on its grid;
// the fill is saved, survives a reopen, and one Undo takes it back.
TEST_F(FabricationCommandsTest, VariableOverlapFillFromTheSolidRow) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp"), outline = layer_named(".gko");
    ASSERT_GT(copper, 0);
    ASSERT_GT(copy_outline_as_f_traces(outline, copper, 901).size(), 4u);
    clear_undo();
    g_fill_setup = FILL_SETTINGS{};
    g_fill_setup.flags = 0; // around the elements, set overlap
    g_last_warning_code = 0;
    g_modal_driver = [&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        ASSERT_EQ(sheet.page_count(), 6);
        sheet.set_active_page(2);
        auto* general = sheet.page(2);
        static_cast<QAbstractButton*>(general->field(CFillGeneralPage::k_id_two_dcodes))
            ->setChecked(true);
        auto* round = static_cast<QComboBox*>(general->field(CFillGeneralPage::k_id_round));
        ASSERT_NE(round, nullptr);
        EXPECT_EQ(round->count(), 5);
        EXPECT_EQ(round->currentIndex(), 2);
        round->setCurrentIndex(1); // rows on a grid of 1000 database units
        sheet.set_active_page(3);
        static_cast<QLineEdit*>(sheet.page(3)->field(CDCodePage::k_id_size))->setText("10 mil");
        sheet.set_active_page(4);
        static_cast<QLineEdit*>(sheet.page(4)->field(CPolyCircuitPage::k_id_clearance))
            ->setText("8 mil");
        sheet.set_active_page(5);
        static_cast<QAbstractButton*>(sheet.page(5)->field(CSolidFillPage::k_id_variable))
            ->setChecked(true);
        static_cast<QLineEdit*>(sheet.page(5)->field(CSolidFillPage::k_id_overlap))
            ->setText("2 mil");
        save_ui_capture(&sheet, "fill_polygons_variable_overlap.png");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(33049);
    g_modal_driver = nullptr;
    EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
    EXPECT_EQ(g_last_warning_code, 10003) << "the outline meets elements: one D code";
    EXPECT_EQ(g_fill_setup.round_index, 1);
    EXPECT_TRUE(g_fill_setup.flags & k_fill_variable_overlap);
    const int32_t step = fill_rounding_step(1),
                  pitch = int32_t(std::lround(8 * g_db_units_per_mil));
    std::set<int32_t> rows;
    int n = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[copper].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE && g_dcode_table.entries[r->slot].number == 300)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const END_PTS& t = static_cast<TRACE_ITEM*>(i)->seg;
                    ++n;
                    if (t.p1.y == t.p2.y)
                        rows.insert(t.p1.y);
                }
    ASSERT_GT(n, 100);
    // The outline round the elements draws with the same D code (warning 10003) and has
    // horizontal stretches of its own at any height: the fill rows are the heights on the
    // rounding grid, which a height picked at random meets once in `step`.
    std::vector<int32_t> on_grid;
    for (int32_t y : rows)
        if (y % step == 0)
            on_grid.push_back(y);
    EXPECT_GT(on_grid.size(), 50u) << "of " << rows.size() << " row heights";
    EXPECT_GT(on_grid.size() * 2, rows.size()) << "most row heights lie on the grid";
    int off_pitch = 0;
    for (size_t k = 1; k < on_grid.size(); ++k)
        off_pitch += (on_grid[k] - on_grid[k - 1]) % pitch != 0;
    EXPECT_GT(off_pitch, 10) << "rows pulled towards the copper";
    EXPECT_EQ(traces_of_dcode(copper, 301), 0);
    const std::string saved = folder.file("filled.bin");
    ASSERT_TRUE(app->save_document_as(saved.c_str())) << g_last_error_text.str();
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(traces_of_dcode(copper, 300), 0);
    stop();
    start({saved});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(traces_of_dcode(layer_named(".cmp"), 300), n) << "the fill survives a reopen";
    g_fill_setup = FILL_SETTINGS{};
}

TEST_F(FabricationCommandsTest, VentPadsOfTheArduinoOutline) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp"), outline = layer_named(".gko");
    ASSERT_GT(copper, 0);
    ASSERT_GT(outline, 0);
    const std::vector<END_PTS> edges = copy_outline_as_f_traces(outline, copper, 901);
    ASSERT_GT(edges.size(), 4u);
    struct {
        int32_t left, bottom, right, top;
    } box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const END_PTS& e : edges)
        for (lPOINT p : {e.p1, e.p2}) {
            box.left = std::min(box.left, p.x);
            box.bottom = std::min(box.bottom, p.y);
            box.right = std::max(box.right, p.x);
            box.top = std::max(box.top, p.y);
        }
    clear_undo();
    g_fill_setup = FILL_SETTINGS{};
    g_fill_setup.flags = 0; // around the elements
    const APP_SETTINGS saved = g_app_settings;
    int opened = 0;
    bool refused = false;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Venting");
        ASSERT_EQ(sheet.page_count(), 5); // layers, polygon selection, circuit, vent, D code
        auto* layers = dynamic_cast<CVentLayersPage*>(sheet.page(0));
        ASSERT_NE(layers, nullptr);
        layers->combo()->set_selected(0); // the first entry: each source into itself
        sheet.set_active_page(3);
        auto* gap = static_cast<QLineEdit*>(sheet.page(3)->field(CVentGeneralPage::k_id_gap));
        ASSERT_NE(gap, nullptr);
        ASSERT_NE(sheet.page(3)->field(CVentGeneralPage::k_id_stagger), nullptr);
        EXPECT_EQ(sheet.page(3)->field(CVentGeneralPage::k_id_shortest), nullptr);
        gap->setText("-5 mil");
        sheet.accept();
        refused = sheet.result() != QDialog::Accepted;
        gap->setText("30 mil");
        static_cast<QLineEdit*>(sheet.page(3)->field(CVentGeneralPage::k_id_clearance))
            ->setText("20 mil");
        static_cast<QCheckBox*>(sheet.page(3)->field(CVentGeneralPage::k_id_stagger))
            ->setChecked(true);
        sheet.set_active_page(4);
        static_cast<QLineEdit*>(sheet.page(4)->field(CDCodePage::k_id_size))->setText("20 mil");
        save_ui_capture(&sheet, "venting_sheet.png");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(33054);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(refused);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
    EXPECT_EQ(g_vent_layers, "All");
    const int vent = g_app_settings.get(settings_field::vent_dcode);
    int pads = 0;
    const int32_t keep = to_db_units(30.0); // clearance and pad radius
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[copper].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD && r->slot < k_no_dcode_slot &&
                    g_dcode_table.entries[r->slot].number == vent)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next, ++pads) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        EXPECT_GE(p.x, box.left + keep - 1);
                        EXPECT_LE(p.x, box.right - keep + 1);
                        EXPECT_GE(p.y, box.bottom + keep - 1);
                        EXPECT_LE(p.y, box.top - keep + 1);
                    }
    EXPECT_GT(pads, 30); // the board is mostly copper: pads go only where it leaves room
    EXPECT_TRUE(g_app_settings.get(settings_field::vent_flags) & VENT_STAGGER_ODD_ROWS);
    run_menu_item(57643); // Edit > Undo
    int left = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[copper].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD && r->slot < k_no_dcode_slot &&
                    g_dcode_table.entries[r->slot].number == vent)
                    left += r->item_count();
    EXPECT_EQ(left, 0) << "one Undo takes the venting back";
    g_app_settings = saved;
    g_fill_setup = FILL_SETTINGS{};
    g_vent_layers = "2";
}

// Positive VPI and Starburst from their menu rows on the arduino outline: the sheet has the
// pattern's pages, the run stores diamond pads or starburst traces, and one Undo each takes the
// run back.
TEST_F(FabricationCommandsTest, VentPositiveVpiAndStarburstFromTheirRows) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp"), outline = layer_named(".gko");
    ASSERT_GT(copper, 0);
    ASSERT_GT(outline, 0);
    ASSERT_GT(copy_outline_as_f_traces(outline, copper, 901).size(), 4u);
    clear_undo();
    g_fill_setup = FILL_SETTINGS{};
    g_fill_setup.flags = 0;
    const APP_SETTINGS saved = g_app_settings;
    auto vent_items = [&](int kind) {
        const int vent = g_app_settings.get(settings_field::vent_dcode);
        int n = 0;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[copper].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == kind && r->slot < k_no_dcode_slot &&
                        g_dcode_table.entries[r->slot].number == vent)
                        n += r->item_count();
        return n;
    };
    struct ROW {
        unsigned id;
        int pages;
        int kind;
        int shape;
    } rows[] = {{33055, 5, KIND_PAD, k_shape_custom}, {33057, 5, KIND_TRACE, k_shape_circle}};
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.id);
        int opened = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++opened;
            auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
            ASSERT_EQ(sheet.page_count(), row.pages);
            dynamic_cast<CVentLayersPage*>(sheet.page(0))->combo()->set_selected(0);
            const int vent_page = row.id == 33057 ? 2 : 3;
            sheet.set_active_page(vent_page);
            EXPECT_EQ(sheet.page(vent_page)->field(CVentGeneralPage::k_id_stagger), nullptr);
            if (auto* gap = static_cast<QLineEdit*>(
                    sheet.page(vent_page)->field(CVentGeneralPage::k_id_gap)))
                gap->setText("10 mil");
            static_cast<QLineEdit*>(sheet.page(vent_page)->field(CVentGeneralPage::k_id_clearance))
                ->setText("20 mil");
            sheet.set_active_page(vent_page + 1);
            static_cast<QLineEdit*>(sheet.page(vent_page + 1)->field(CDCodePage::k_id_size))
                ->setText("20 mil");
            if (row.id == 33057) {
                sheet.set_active_page(4);
                auto* angle =
                    static_cast<QLineEdit*>(sheet.page(4)->field(CStarburstPage::k_id_angle));
                ASSERT_NE(angle, nullptr);
                angle->setText("15");
            }
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted);
        };
        run_menu_item(row.id);
        g_modal_driver = nullptr;
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
        EXPECT_GT(vent_items(row.kind), 10);
        const int vent = g_app_settings.get(settings_field::vent_dcode);
        EXPECT_EQ(g_dcode_table.entries[dcode_slot_of(vent)].aperture.shape, row.shape);
        run_menu_item(57643); // Edit > Undo
        EXPECT_EQ(vent_items(row.kind), 0) << "one Undo takes the venting back";
    }
    EXPECT_DOUBLE_EQ(g_app_settings.get(settings_field::vent_starburst_angle), 15.0);
    g_app_settings = saved;
    g_fill_setup = FILL_SETTINGS{};
    g_vent_layers = "2";
}

// Special Modules > Venting > Hatched... with its Polygon Selection page and the Outlines
// checks on the arduino outline: with "Select polygons" and nothing selected no polygon is
// found and nothing changes; after Edit > Select > All the same sheet (its pages showing the
// stored choices) vents the board with outline traces along the board edge shrunk by the
// clearance plus the radius, none nearer the edge; one Undo takes the run back.
TEST_F(FabricationCommandsTest, VentHatchedWithOutlinesAndPolygonSelection) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp"), outline = layer_named(".gko");
    ASSERT_GT(copper, 0);
    ASSERT_GT(outline, 0);
    const std::vector<END_PTS> edges = copy_outline_as_f_traces(outline, copper, 901);
    ASSERT_GT(edges.size(), 4u);
    int32_t bottom = INT32_MAX, left = INT32_MAX, right = INT32_MIN;
    for (const END_PTS& e : edges)
        for (lPOINT p : {e.p1, e.p2}) {
            bottom = std::min(bottom, p.y);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
    clear_undo();
    g_fill_setup = FILL_SETTINGS{};
    g_fill_setup.flags = 0;
    const APP_SETTINGS saved = g_app_settings;
    const std::string counts = job_kind_counts();
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        ASSERT_EQ(sheet.page_count(), 6); // layers, selection, circuit, vent, D code, hatch
        dynamic_cast<CVentLayersPage*>(sheet.page(0))->combo()->set_selected(0);
        auto* selection = dynamic_cast<CPolySelPage*>(sheet.page(1));
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(std::string(selection->caption()), "Polygon Selection");
        sheet.set_active_page(1);
        auto check = [&](int id) { return static_cast<QAbstractButton*>(selection->field(id)); };
        if (opened == 1) {
            check(CPolySelPage::k_id_select)->setChecked(true);
            check(CPolySelPage::k_id_tolerance_gaps)->setChecked(true);
            check(CPolySelPage::k_id_exact)->setChecked(true);
            check(CPolySelPage::k_id_duplicates)->setChecked(true);
            auto* tolerance =
                static_cast<QLineEdit*>(selection->field(CPolySelPage::k_id_tolerance));
            tolerance->setText("-1");
            sheet.accept();
            EXPECT_NE(sheet.result(), QDialog::Accepted) << "a negative tolerance is refused";
            tolerance->setText("5 mil");
            save_ui_capture(&sheet, "venting_polygon_selection_page.png");
        } else {
            // The stored choices come back.
            EXPECT_TRUE(check(CPolySelPage::k_id_select)->isChecked());
            EXPECT_TRUE(check(CPolySelPage::k_id_tolerance_gaps)->isChecked());
            EXPECT_TRUE(check(CPolySelPage::k_id_exact)->isChecked());
            EXPECT_TRUE(check(CPolySelPage::k_id_duplicates)->isChecked());
            EXPECT_FALSE(check(CPolySelPage::k_id_milestone)->isChecked());
            // This run saves a milestone of the job before it vents.
            check(CPolySelPage::k_id_milestone)->setChecked(true);
        }
        sheet.set_active_page(3);
        CPropertyPage* vent = sheet.page(3);
        static_cast<QLineEdit*>(vent->field(CVentGeneralPage::k_id_gap))->setText("30 mil");
        static_cast<QLineEdit*>(vent->field(CVentGeneralPage::k_id_clearance))->setText("20 mil");
        static_cast<QCheckBox*>(vent->field(CVentGeneralPage::k_id_outside))->setChecked(true);
        static_cast<QCheckBox*>(vent->field(CVentGeneralPage::k_id_inside))->setChecked(true);
        sheet.set_active_page(4);
        static_cast<QLineEdit*>(sheet.page(4)->field(CDCodePage::k_id_size))->setText("10 mil");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(33059);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_last_error_code, 49) << g_status_text.GetString();
    EXPECT_TRUE(g_fill_setup.flags & k_fill_select_polygons);
    EXPECT_TRUE(g_fill_setup.flags & k_fill_ignore_duplicates);
    EXPECT_EQ(g_fill_setup.gap_mode, 1);
    EXPECT_EQ(g_fill_setup.gap_tolerance, to_db_units(5.0));
    EXPECT_EQ(g_fill_setup.nesting, 2);
    const int vent = g_app_settings.get(settings_field::vent_dcode);
    const int before = traces_of_dcode(copper, vent);
    EXPECT_EQ(job_kind_counts(), counts) << "no polygon among the selected elements: no vent";

    run_menu_item(57642); // Edit > Select > All
    run_menu_item(33059);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
    const int32_t keep = to_db_units(25.0); // clearance and trace radius
    int along_bottom = 0, traces = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[copper].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE && r->slot < k_no_dcode_slot &&
                    g_dcode_table.entries[r->slot].number == vent)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next, ++traces) {
                        const END_PTS e = static_cast<TRACE_ITEM*>(i)->seg;
                        for (lPOINT p : {e.p1, e.p2}) {
                            EXPECT_GE(p.y, bottom + keep - 1);
                            EXPECT_GE(p.x, left + keep - 1);
                            EXPECT_LE(p.x, right - keep + 1);
                        }
                        along_bottom += e.p1.y == bottom + keep && e.p2.y == bottom + keep;
                    }
    EXPECT_GT(traces - before, 20);
    EXPECT_GT(along_bottom, 0) << "an outline trace runs along the bottom edge";
    EXPECT_TRUE(g_fill_setup.flags & k_fill_milestone);
    ASSERT_FALSE(g_temp_file.IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(g_temp_file.GetString()));
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(traces_of_dcode(copper, vent), before) << "one Undo takes the venting back";
    // The milestone holds the job as it was before the venting (a milestone saved after it
    // would bring the vent traces back).
    const std::string undone = job_kind_counts();
    run_menu_item(33028); // File > Revert To Milestone
    EXPECT_EQ(std::string(g_status_text.GetString()), "Milestone restored");
    EXPECT_EQ(traces_of_dcode(copper, vent), before);
    EXPECT_EQ(job_kind_counts(), undone);
    delete_milestone();
    g_app_settings = saved;
    g_fill_setup = FILL_SETTINGS{};
    g_vent_layers = "2";
}

// Special Modules > Venting > Hatched... with only "Outside" ticked on the arduino outline: the
// flags keep the choice, the outer outline runs along the bottom edge and goes round the copper
// that cuts it, and what it draws is all drawn again (with the holes' and free elements' rings
// besides) when both checks are ticked; one Undo takes each run back.
TEST_F(FabricationCommandsTest, VentHatchedWithTheOutsideOutlineOnly) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp"), outline = layer_named(".gko");
    ASSERT_GT(copper, 0);
    ASSERT_GT(outline, 0);
    const std::vector<END_PTS> edges = copy_outline_as_f_traces(outline, copper, 901);
    ASSERT_GT(edges.size(), 4u);
    int32_t bottom = INT32_MAX;
    for (const END_PTS& e : edges)
        bottom = std::min({bottom, e.p1.y, e.p2.y});
    clear_undo();
    g_fill_setup = FILL_SETTINGS{};
    g_fill_setup.flags = 0; // around the elements
    const APP_SETTINGS saved = g_app_settings;
    bool inside = false;
    g_modal_driver = [&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        ASSERT_EQ(sheet.page_count(), 6); // layers, selection, circuit, vent, D code, hatch
        dynamic_cast<CVentLayersPage*>(sheet.page(0))->combo()->set_selected(0);
        sheet.set_active_page(3);
        CPropertyPage* vent = sheet.page(3);
        static_cast<QLineEdit*>(vent->field(CVentGeneralPage::k_id_gap))->setText("30 mil");
        static_cast<QLineEdit*>(vent->field(CVentGeneralPage::k_id_clearance))->setText("20 mil");
        static_cast<QCheckBox*>(vent->field(CVentGeneralPage::k_id_outside))->setChecked(true);
        static_cast<QCheckBox*>(vent->field(CVentGeneralPage::k_id_inside))->setChecked(inside);
        if (!inside)
            save_ui_capture(&sheet, "venting_outside_outline_only.png");
        sheet.set_active_page(4);
        static_cast<QLineEdit*>(sheet.page(4)->field(CDCodePage::k_id_size))->setText("10 mil");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    auto vent_traces = [&] {
        const int vent = g_app_settings.get(settings_field::vent_dcode);
        std::multiset<std::tuple<int32_t, int32_t, int32_t, int32_t>> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[copper].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_TRACE && r->slot < k_no_dcode_slot &&
                        g_dcode_table.entries[r->slot].number == vent)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            END_PTS e = static_cast<TRACE_ITEM*>(i)->seg;
                            if (e.p2.x < e.p1.x || (e.p2.x == e.p1.x && e.p2.y < e.p1.y))
                                std::swap(e.p1, e.p2);
                            out.insert({e.p1.x, e.p1.y, e.p2.x, e.p2.y});
                        }
        return out;
    };
    run_menu_item(33059);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
    const uint8_t flags = g_app_settings.get(settings_field::vent_flags);
    EXPECT_TRUE(flags & VENT_OUTLINE_OUTSIDE);
    EXPECT_FALSE(flags & VENT_OUTLINE_INSIDE);
    const auto outside = vent_traces();
    const int32_t keep = to_db_units(25.0); // clearance and trace radius
    // The distance from a point to the board's edge.
    auto to_edge = [&](double x, double y) {
        double d = INFINITY;
        for (const END_PTS& e : edges) {
            const double ax = e.p1.x, ay = e.p1.y, dx = e.p2.x - ax, dy = e.p2.y - ay;
            const double l2 = dx * dx + dy * dy;
            const double u =
                l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
            d = std::min(d, std::hypot(x - ax - u * dx, y - ay - u * dy));
        }
        return d;
    };
    int along_bottom = 0, round_copper = 0;
    for (const auto& [x1, y1, x2, y2] : outside) {
        along_bottom += y1 == bottom + keep && y2 == bottom + keep;
        // The rows are level; the outline along the edge lies the clearance plus the radius
        // from it: what else there is goes round the copper.
        if (y1 != y2 && to_edge(x1, y1) > keep + 2 && to_edge(x2, y2) > keep + 2)
            ++round_copper;
    }
    EXPECT_GT(along_bottom, 0) << "the outer outline runs along the bottom edge";
    EXPECT_GT(round_copper, 10) << "the outer outline goes round the copper that cuts it";
    run_menu_item(57643); // Edit > Undo
    EXPECT_TRUE(vent_traces().empty()) << "one Undo takes the venting back";

    inside = true;
    run_menu_item(33059);
    g_modal_driver = nullptr;
    EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
    const auto both = vent_traces();
    EXPECT_GT(both.size(), outside.size()) << "the inner rings besides";
    EXPECT_TRUE(std::includes(both.begin(), both.end(), outside.begin(), outside.end()))
        << "the outer outline is drawn the same with both checks";
    run_menu_item(57643);
    EXPECT_TRUE(vent_traces().empty());
    g_app_settings = saved;
    g_fill_setup = FILL_SETTINGS{};
    g_vent_layers = "2";
}

// Special Modules > Fill F-Polygonal Outlines > Outlines Only... and Inside Elements... on the
// arduino outline: each sheet has its method's pages, the run stores traces of the fill D
// code (the outline kept the clearance plus the radius inside the board; the inside fill within
// the copper), and one Undo takes each back.
TEST_F(FabricationCommandsTest, OutlinesOnlyAndInsideElementsFromTheirRows) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp"), outline = layer_named(".gko");
    ASSERT_GT(copper, 0);
    ASSERT_GT(outline, 0);
    const std::vector<END_PTS> edges = copy_outline_as_f_traces(outline, copper, 901);
    ASSERT_GT(edges.size(), 4u);
    int32_t bottom = INT32_MAX;
    for (const END_PTS& e : edges)
        bottom = std::min({bottom, e.p1.y, e.p2.y});
    clear_undo();
    g_fill_setup = FILL_SETTINGS{};
    g_fill_setup.flags = k_fill_over_elements;
    struct ROW {
        unsigned id;
        int pages;
    } rows[] = {{33050, 4}, {33053, 5}};
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.id);
        int opened = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++opened;
            auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
            ASSERT_EQ(sheet.page_count(), row.pages);
            ASSERT_NE(dynamic_cast<CPolySelPage*>(sheet.page(1)), nullptr);
            if (row.id == 33050) {
                auto* page = dynamic_cast<COutlineFillPage*>(sheet.page(2));
                ASSERT_NE(page, nullptr);
                sheet.set_active_page(2);
                static_cast<QRadioButton*>(page->field(COutlineFillPage::k_id_elements))
                    ->setChecked(true);
                static_cast<QLineEdit*>(page->field(COutlineFillPage::k_id_polygon))
                    ->setText("20 mil");
                static_cast<QLineEdit*>(page->field(COutlineFillPage::k_id_element))
                    ->setText("8 mil");
                save_ui_capture(&sheet, "fill_outlines_only_sheet.png");
            } else {
                ASSERT_NE(dynamic_cast<CFillGeneralPage*>(sheet.page(2)), nullptr);
                ASSERT_NE(dynamic_cast<CSolidFillPage*>(sheet.page(4)), nullptr);
            }
            sheet.set_active_page(3);
            static_cast<QLineEdit*>(sheet.page(3)->field(CDCodePage::k_id_size))->setText("10 mil");
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted);
        };
        run_menu_item(row.id);
        g_modal_driver = nullptr;
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
        const int made = traces_of_dcode(copper, 300);
        EXPECT_GT(made, 20);
        if (row.id == 33050) {
            EXPECT_FALSE(g_fill_setup.flags & k_fill_over_elements) << "around the elements";
            EXPECT_EQ(g_fill_setup.outline_mode, 2) << "Outlines Only ran with its own mode";
        }
        run_menu_item(57643); // Edit > Undo
        EXPECT_EQ(traces_of_dcode(copper, 300), 0) << "one Undo takes the fill back";
    }
    g_fill_setup = FILL_SETTINGS{};
}

// The fill and vent rows no other test drives: Fill F-Polygonal Outlines > Hatched... and
// Crosshatched..., Venting > Negative VPI..., Solid... and Crosshatched... on the arduino outline
// copied onto its copper: each opens its sheet (captured), runs with its pages as shown but for the
// D-code size, adds elements to the copper layer, and one Undo gives back every element.
TEST_F(FabricationCommandsTest, RemainingFillAndVentRowsRunAndUndo) {
    open_board_copy(k_real_app_board, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp"), outline = layer_named(".gko");
    ASSERT_GT(copper, 0);
    ASSERT_GT(outline, 0);
    ASSERT_GT(copy_outline_as_f_traces(outline, copper, 901).size(), 4u);
    const APP_SETTINGS saved = g_app_settings;
    g_fill_setup = FILL_SETTINGS{};
    g_fill_setup.flags = 0; // around the elements
    auto copper_items = [&] {
        int n = 0;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[copper].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    n += r->item_count();
        return n;
    };
    struct ROW {
        unsigned id;
        const char* title;
        const char* capture;
    } rows[] = {{33051, "Fill Polygons", "fill_hatched_sheet.png"},
                {33052, "Fill Polygons", "fill_crosshatched_sheet.png"},
                {33056, "Venting", "vent_negative_vpi_sheet.png"},
                {33058, "Venting", "vent_solid_sheet.png"},
                {33060, "Venting", "vent_crosshatched_sheet.png"}};
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.id);
        clear_undo();
        const auto elements = layer_dcode_signature();
        const int items = copper_items();
        int opened = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++opened;
            auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
            EXPECT_EQ(sheet.windowTitle().toStdString(), row.title);
            if (auto* layers = dynamic_cast<CVentLayersPage*>(sheet.page(0)))
                layers->combo()->set_selected(0); // each source into itself
            for (int k = 0; k < sheet.page_count(); ++k)
                if (dynamic_cast<CDCodePage*>(sheet.page(k))) {
                    sheet.set_active_page(k);
                    static_cast<QLineEdit*>(sheet.page(k)->field(CDCodePage::k_id_size))
                        ->setText("10 mil");
                }
            save_ui_capture(&sheet, row.capture);
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted);
        };
        run_menu_item(row.id);
        g_modal_driver = nullptr;
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(std::string(g_status_text.GetString()), "Done");
        EXPECT_GT(copper_items(), items + 10) << "the run added elements";
        run_menu_item(57643); // Edit > Undo
        EXPECT_EQ(copper_items(), items);
        EXPECT_EQ(layer_dcode_signature(), elements) << "one Undo gives the elements back";
    }
    g_app_settings = saved;
    g_fill_setup = FILL_SETTINGS{};
    g_vent_layers = "2";
}

} // namespace
