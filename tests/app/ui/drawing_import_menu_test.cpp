// File > Import > DXF... and GDS-TXT... over the running program: a drawing chosen in the import
// dialog comes in with one layer per DXF layer, named after it, and the same file opened through
// the dispatcher (the command line's road) gives the same layers; a GDS-TXT file chosen in its
// dialog comes in as polygons from the current layer, an HP-GL plot as traces and a bitmap as
// polygons; a plot that does not begin with IN comes in through the HPGL command, its fill a
// polygon; the HPGL options set from the import dialog's Options button change the plot read; a
// plot with a filled self-crossing polygon, its outline and a label, imported through the
// command, saved and opened again, keeps its region (the even-odd area) and its strokes; a plot
// with instructions the import does not read names them once in its notice.
#include "app/CFileImportDialog.h"
#include "app/dialogs/CPropertyPage.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/job_saving.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "foundation/units.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP.h"
#include "platform/HeadlessMessageSink.h"
#include "platform/MessageSink.h"
#include "real_app_env.h"
#include "support/foundation_test_folder.h"
#include "view/selection_state.h"

#include <QPushButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;

const std::string k_geometry =
    std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/dxf/geometry.dxf";

class DxfImportMenu : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        // GDS-TXT comes in from the current layer: layer 1, as in a new process (an earlier
        // test in the same process may have left another one current).
        g_selection_state.reset();
        start({});
    }
    int run_with(unsigned id, const std::function<void(QDialog&)>& drive) {
        int n = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++n;
            drive(dialog);
        };
        run_menu_item(id);
        QApplication::processEvents();
        app->OnIdle();
        g_modal_driver = nullptr;
        return n;
    }
};

// Chooses a file of the folder in the import dialog and presses OK.
std::function<void(QDialog&)> choose(const TestFolder& folder, const char* name) {
    return [&folder, name](QDialog& d) {
        auto* open = dynamic_cast<CFileImportDialog*>(&d);
        ASSERT_NE(open, nullptr);
        open->setDirectory(QString::fromStdString(folder.path().string()));
        auto* edit = open->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        open->accept();
    };
}

TEST_F(DxfImportMenu, ChosenDrawingComesInLayerByLayer) {
    TestFolder folder;
    const std::string copy = folder.file("drawing.dxf");
    fs::copy_file(k_geometry, copy);
    EXPECT_EQ(run_with(33821, choose(folder, "drawing.dxf")), 1);
    EXPECT_EQ(highest_layer_in_use(), 2) << g_last_error_text.GetString();
    EXPECT_EQ(LAYER_DESCRIPTORS[1].name.str(), "A");
    EXPECT_EQ(LAYER_DESCRIPTORS[2].name.str(), "B");
}

TEST_F(DxfImportMenu, TheDispatcherReadsDxfAsTheCommandLineDoes) {
    TestFolder folder;
    const std::string copy = folder.file("drawing.dxf");
    fs::copy_file(k_geometry, copy);
    ASSERT_TRUE(app->document()->ImportFiles({CString(copy.c_str())}))
        << g_last_error_text.GetString();
    EXPECT_EQ(highest_layer_in_use(), 2);
    EXPECT_EQ(LAYER_DESCRIPTORS[2].name.str(), "B");
}

TEST_F(DxfImportMenu, ChosenGdsTxtFileComesInAsPolygons) {
    TestFolder folder;
    folder.write("layout.txt", "HEADER;\nBGNLIB\nLIBNAME lib;\nUNITS 0.001 1e-09;\nBGNSTR\n"
                               "STRNAME cell;\n\nBOUNDARY\nLAYER 7;\nDATATYPE 0;\n"
                               "XY  0: 0\n0: 100000\n100000: 100000\n100000: 0\n0: 0;\n"
                               "ENDEL\n\nENDSTR\nENDLIB\n");
    EXPECT_EQ(run_with(33992, choose(folder, "layout.txt")), 1);
    EXPECT_EQ(highest_layer_in_use(), 1) << g_last_error_text.GetString();
    EXPECT_NE(LAYER_DESCRIPTORS[1].name.str().find("layout.txt"), std::string::npos);
}

TEST_F(DxfImportMenu, ChosenPlotComesInThroughItsTranslation) {
    TestFolder folder;
    folder.write("plot.plt", "IN;SP1;PU0,0;PD400,0,400,400;PU;");
    EXPECT_EQ(run_with(32870, choose(folder, "plot.plt")), 1);
    EXPECT_EQ(highest_layer_in_use(), 1) << g_last_error_text.GetString();
}

TEST_F(DxfImportMenu, ChosenPlotWithoutInAndWithAFillComesIn) {
    // A plot need not begin with IN: the command's kind reads it as a plot whatever it holds.
    TestFolder folder;
    folder.write("fill.plt", "PU0,0;PD400,0;PU0,100;RA400,500;");
    EXPECT_EQ(run_with(32870, choose(folder, "fill.plt")), 1);
    int traces = 0, polygons = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                traces += r->kind == KIND_TRACE;
                polygons += r->kind == KIND_POLYGON;
            }
    EXPECT_EQ(traces, 1) << g_last_error_text.GetString();
    EXPECT_EQ(polygons, 1);
}

TEST_F(DxfImportMenu, HpglOptionsFromTheImportDialogChangeThePlotRead) {
    // A draw of no length and a label: with "Make pads", first new D code 500 and no text
    // D code of its own, the plot gives one pad of pen 1's D500 and the label's strokes in D500.
    TestFolder folder;
    folder.write("pads.plt", "IN;SP1;PU400,400;PD400,400;PU0,0;LBA\x03");
    int sheets = 0;
    EXPECT_EQ(run_with(32870,
                       [&](QDialog& d) {
                           if (auto* open = dynamic_cast<CFileImportDialog*>(&d)) {
                               open->options_button()->click();
                               choose(folder, "pads.plt")(d);
                               return;
                           }
                           auto* sheet = dynamic_cast<CPropertySheet*>(&d);
                           ASSERT_NE(sheet, nullptr);
                           ++sheets;
                           QWidget* page = sheet->page(0);
                           page->findChild<QRadioButton*>("zeroLength0")->click();
                           page->findChild<QLineEdit*>("control1280")->setText("500");
                           auto* text = page->findChild<QCheckBox*>("textDcode");
                           ASSERT_TRUE(text->isChecked()) << "the default selects text D codes";
                           text->click();
                           d.accept();
                       }),
              2);
    EXPECT_EQ(sheets, 1);
    ASSERT_EQ(highest_layer_in_use(), 1) << g_last_error_text.GetString();
    ASSERT_NE(find_dcode_aperture(500), nullptr);
    EXPECT_EQ(find_dcode_aperture(101), nullptr);
    EXPECT_EQ(find_dcode_aperture(600), nullptr) << "no text D code";
    const int slot = dcode_slot_of(500);
    int pads = 0, traces = 0, others = 0;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    pads += r->kind == KIND_PAD && r->slot == slot;
                    traces += r->kind == KIND_TRACE && r->slot == slot;
                    others += r->slot != slot;
                }
    EXPECT_EQ(pads, 1);
    EXPECT_GE(traces, 2) << "the letter's strokes";
    EXPECT_EQ(others, 0);
}

// What layer 1 holds: traces, polygons with their area (square millimetres, holes subtracted)
// and the D codes used.
struct LAYER_CONTENT {
    int traces = 0, polygons = 0;
    double area = 0;
    std::set<int> dcode_slots;
    bool operator==(const LAYER_CONTENT& o) const {
        return traces == o.traces && polygons == o.polygons && std::fabs(area - o.area) < 1e-6 &&
               dcode_slots == o.dcode_slots;
    }
};

LAYER_CONTENT layer_content(int layer) {
    LAYER_CONTENT c;
    const double mm = db_units_per(k_unit_mm);
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    c.dcode_slots.insert(r->slot);
                    c.traces += r->kind == KIND_TRACE;
                    if (r->kind != KIND_POLYGON)
                        continue;
                    ++c.polygons;
                    const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                    for (lPOLY* p = g.polygons; p; p = p->next)
                        c.area += (p == g.polygons ? 1 : -1) * std::fabs(p->area()) / (mm * mm);
                }
    return c;
}

TEST_F(DxfImportMenu, PlotWithAPolygonAndALabelSurvivesSaveAndOpen) {
    // A five-pointed star drawn in one stroke and filled (its points only, by the even-odd
    // rule), then outlined; the label "Q1" under it in the stroke font.
    TestFolder folder;
    folder.write("star.plt", "IN;SP1;PW0.2;PU200,0;PM0;PD317,362,8,138,392,138,83,362;PM2;FP;EP;"
                             "PU0,-200;SI0.3,0.4;LBQ1\x03;PU;");
    EXPECT_EQ(run_with(32870, choose(folder, "star.plt")), 1);
    ASSERT_EQ(highest_layer_in_use(), 1) << g_last_error_text.GetString();
    const LAYER_CONTENT read = layer_content(1);
    EXPECT_EQ(read.polygons, 5) << "the star's five points";
    // The path's signed area less twice the middle pentagon's: 19.517 mm2.
    EXPECT_NEAR(read.area, 36.97125 - 2 * 8.7271154, 0.02);
    EXPECT_GE(read.traces, 5 + 4) << "the outline and the label's strokes";
    EXPECT_TRUE(read.dcode_slots.count(dcode_slot_of(101))) << "the pen";
    EXPECT_TRUE(read.dcode_slots.count(dcode_slot_of(201))) << "the label's own D code";
    const std::string saved = folder.file("star.job");
    ASSERT_TRUE(save_job_to_file(saved.c_str())) << g_last_error_text.GetString();
    clear_database(true, false);
    ASSERT_TRUE(open_job_file(saved.c_str(), false)) << g_last_error_text.GetString();
    EXPECT_EQ(layer_content(1), read);
    ASSERT_NE(find_dcode_aperture(101), nullptr) << "pen 1";
}

TEST_F(DxfImportMenu, PlotWithSkippedInstructionsNamesThemOnceInItsNotice) {
    // Line attributes and an alternate font are not read: the plot comes in and the notice
    // names each skipped instruction once with its count; wedge outlines come in as arcs.
    TestFolder folder;
    folder.write("skips.plt", "IN;SP1;LA1,4;AD1,4;PU0,0;EW400,0,90;LA2,3;PU;");
    HeadlessMessageSink sink(nullptr);
    IMessageSink* previous = set_message_sink(&sink);
    set_messages_mode(2);
    EXPECT_EQ(run_with(32870, choose(folder, "skips.plt")), 1);
    set_message_sink(previous);
    ASSERT_EQ(highest_layer_in_use(), 1) << g_last_error_text.GetString();
    int notices = 0;
    for (const HeadlessMessageSink::Box& box : sink.boxes)
        notices += box.text.Find("these instructions were skipped, not drawn by this program: "
                                 "AD (1), LA (2)") >= 0;
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(layer_content(1).traces, 2) << "the wedge's radii (its arc is an arc)";
}

TEST_F(DxfImportMenu, ChosenBitmapComesInAsPolygons) {
    TestFolder folder;
    // 8 x 2 pixels, 1 bit: the left half of each row black (index 0), the right half white.
    std::string bmp(14 + 40 + 8 + 8, '\0');
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 14 + 40 + 8);
    put32(14, 40);
    put32(18, 8);
    put32(22, 2);
    bmp[26] = 1;
    bmp[28] = 1;
    put32(14 + 40 + 4, 0x00FFFFFF); // palette: black, white
    bmp[14 + 40 + 8] = char(0x0F);
    bmp[14 + 40 + 8 + 4] = char(0x0F);
    folder.write("picture.bmp", bmp);
    EXPECT_EQ(run_with(33293, choose(folder, "picture.bmp")), 1);
    EXPECT_EQ(highest_layer_in_use(), 1) << g_last_error_text.GetString();
}

} // namespace
