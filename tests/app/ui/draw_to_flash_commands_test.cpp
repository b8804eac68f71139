// Special Modules > Convert Drawn Pads on a layer whose pads are drawn: square pads painted as
// regions and obround pads painted as strokes of a round aperture, next to an L-shaped region,
// a pad below the smallest size and a pad that is a flash already. Global... refuses a bad
// length and stays open, then converts the drawn pads into one flash each at the pad's centre
// with one new D code per shape, leaves the new flashes selected, and Undo gives the job back;
// the standalone command (33289) does the same with the kept settings. The single-shape rows
// are single_shape_commands_test.cpp's.
#include "real_app_env.h"

#include "app/draw_to_flash_commands.h"
#include "app/polygon_merge_commands.h"
#include "app/draw_to_flash_members.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "foundation/messages.h"
#include "database/DCODE_TABLE.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "fabrication/draw_to_flash.h"
#include "fabrication/ui/CDlgDToFGlobal.h"
#include "job_elements.h"
#include "member_call.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// 20 mil squares as regions at (100, 100), (200, 100) and (300, 100) mil; 40 x 20 mil obrounds
// as strokes at (200, 300) and (300, 300) mil; an L-shaped region at 400 mil; a 14 mil square
// region at 500 mil; a 30 mil square flash at 600 mil.
const char* const k_drawn_layer =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.020*%\n%ADD11R,0.030X0.030*%\n%LPD*%\nG01*\n"
    "G36*X0900Y0900D02*X1100Y0900D01*X1100Y1100D01*X0900Y1100D01*X0900Y0900D01*G37*\n"
    "G36*X1900Y0900D02*X2100Y0900D01*X2100Y1100D01*X1900Y1100D01*X1900Y0900D01*G37*\n"
    "G36*X2900Y0900D02*X3100Y0900D01*X3100Y1100D01*X2900Y1100D01*X2900Y0900D01*G37*\n"
    "D10*X1900Y3000D02*X2100Y3000D01*\nX2900Y3000D02*X3100Y3000D01*\n"
    "G36*X3900Y0900D02*X4300Y0900D01*X4300Y1000D01*X4000Y1000D01*X4000Y1300D01*X3900Y1300D01*"
    "X3900Y0900D01*G37*\n"
    "G36*X4930Y0930D02*X5070Y0930D01*X5070Y1070D01*X4930Y1070D01*X4930Y0930D01*G37*\n"
    "D11*X6000Y1000D03*\nM02*\n";

struct PADS {
    std::map<std::pair<int, int>, int> at; // position (mil) -> D-code number
    int selected = 0;
    int drawn = 0; // traces and polygons
};

PADS layer_pads(int layer) {
    PADS out;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind != KIND_PAD) {
                        ++out.drawn;
                        continue;
                    }
                    const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                    out.at[{int(std::lround(p.x / 1000.0)), int(std::lround(p.y / 1000.0))}] =
                        g_dcode_table.entries[r->slot].number;
                    out.selected += t;
                }
    return out;
}

class DrawToFlashCommandsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!dynamic_cast<QDialog*>(modal) || modal->inherits("QMessageBox"))
                    modal->close();
        });
        closer_.start(20);
    }
    void open_drawn_layer() {
        const std::string board = folder.file("drawn_board");
        fs::create_directories(board);
        std::ofstream(board + "/drawn.gbr") << k_drawn_layer;
        start({board});
        ASSERT_FALSE(HasFatalFailure());
        for (int l = 1; l <= 255 && layer_ == 0; ++l)
            if (layer_has_data(l))
                layer_ = l;
        ASSERT_GT(layer_, 0);
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        before_ = elements_any_table();
        select_all(true);
    }
    void expect_converted(const PADS& pads) {
        // Five drawn pads became flashes at their centres; the L shape, the small pad and the
        // flash stay as they were.
        ASSERT_EQ(pads.at.size(), 6u) << g_status_text.GetString() << " / " << g_last_error_text.GetString();
        const int square = pads.at.at({100, 100});
        const int obround = pads.at.at({200, 300});
        EXPECT_NE(square, obround);
        for (auto p : {std::pair{200, 100}, std::pair{300, 100}})
            EXPECT_EQ(pads.at.at(p), square);
        EXPECT_EQ(pads.at.at({300, 300}), obround);
        EXPECT_EQ(pads.at.at({600, 100}), 11);
        EXPECT_EQ(pads.selected, 5) << "the new flashes are selected";
        EXPECT_EQ(pads.drawn, 2) << "the L shape and the small pad stay drawn";
        const APERTURE* a = find_dcode_aperture(square);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shape, k_shape_square);
        EXPECT_EQ(a->x, 20000);
        const APERTURE* o = find_dcode_aperture(obround);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->shape, k_shape_obround);
        EXPECT_EQ(o->x, 40000);
        EXPECT_EQ(o->y, 20000);
        EXPECT_EQ(std::string(g_status_text.GetString()),
                  "5 drawn pads converted. 2 new D Codes");
    }
    void undo_gives_the_job_back() {
        run_menu_item(57643);
        EXPECT_EQ(elements_any_table(), before_);
    }
    QTimer closer_;
    int layer_ = 0;
    std::multiset<std::string> before_;
};

TEST_F(DrawToFlashCommandsTest, GlobalFromTheMenuConvertsTheDrawnPads) {
    open_drawn_layer();
    ASSERT_FALSE(HasFatalFailure());
    int opened = 0;
    bool refused = false;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& dlg = dynamic_cast<CDlgDToFGlobal&>(dialog);
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Convert Drawn Pads In Selection");
        dlg.radio(CDlgDToFGlobal::k_id_standalone)->setChecked(true);
        dlg.edit(CDlgDToFGlobal::k_id_from)->setText("30 mil");
        dlg.edit(CDlgDToFGlobal::k_id_to)->setText("20 mil");
        dlg.accept();
        refused = dlg.result() != QDialog::Accepted;
        dlg.edit(CDlgDToFGlobal::k_id_from)->setText("-5 mil");
        dlg.accept();
        refused = refused && dlg.result() != QDialog::Accepted;
        dlg.edit(CDlgDToFGlobal::k_id_from)->setText("15 mil");
        dlg.edit(CDlgDToFGlobal::k_id_to)->setText("300 mil");
        dlg.edit(CDlgDToFGlobal::k_id_start)->setText("301");
        save_ui_capture(&dlg, "draw_to_flash_global.png");
        dlg.accept();
    };
    run_menu_item(k_cmd_drawn_pads_global);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(refused) << "From above To and a negative size keep the dialog open";
    expect_converted(layer_pads(layer_));
    EXPECT_EQ(layer_pads(layer_).at.at({100, 100}), 301) << "the first free number from Start At";
    save_ui_capture(app->main_frame(), "draw_to_flash_global_done.png");
    undo_gives_the_job_back();
}

TEST_F(DrawToFlashCommandsTest, StandaloneCommandUsesTheKeptSettings) {
    open_drawn_layer();
    ASSERT_FALSE(HasFatalFailure());
    app->main_frame()->send_command(k_cmd_drawn_pads_standalone);
    expect_converted(layer_pads(layer_));
    undo_gives_the_job_back();
    // Nothing drawn is left once the drawn pads are flashes: the second run detects them.
    select_all(false);
    select_all(true);
    app->main_frame()->send_command(k_cmd_drawn_pads_standalone);
    select_all(false);
    select_all(true);
    app->main_frame()->send_command(k_cmd_drawn_pads_standalone);
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "No drawn pads converted. 6 flashed pads detected");
}

// A real pad layer (arduino-uno's top soldermask): every flash becomes polygons through Convert
// To Polygons, then Global turns the polygons back into flashes at the pads' centres with
// apertures of the old shapes and sizes (within the resolution of 1 mil).
TEST_F(DrawToFlashCommandsTest, RealPadLayerRoundTrip) {
    const std::string board = folder.file("mask_only");
    fs::create_directories(board);
    fs::copy(k_real_app_board + "/arduino-uno.stc", board + "/arduino-uno.stc");
    start({board});
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    for (int l = 1; l <= 255 && layer == 0; ++l)
        if (layer_has_data(l))
            layer = l;
    ASSERT_GT(layer, 0);
    std::map<std::pair<int, int>, APERTURE> flashes;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    if (r->kind == KIND_PAD) {
                        const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                        flashes[{p.x, p.y}] = g_dcode_table.entries[r->slot].aperture;
                    }
    ASSERT_GT(flashes.size(), 20u);
    select_all(true);
    run_menu_item(k_cmd_convert_to_polygons);
    ASSERT_EQ(layer_pads(layer).at.size(), 0u) << g_status_text.GetString();
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    const auto drawn = elements_any_table();
    select_all(true);
    app->main_frame()->send_command(k_cmd_drawn_pads_standalone);
    const std::string status = g_status_text.GetString();
    EXPECT_NE(status.find("drawn pads converted"), std::string::npos) << status;
    // The old flashes of a pad size (but for a few that overlap their neighbours and so make
    // one island with them) have a new flash at their place with their size (within the
    // resolution); the layer's drawn pads became flashes too.
    std::vector<std::pair<lPOINT, const APERTURE*>> made;
    for (const SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                if (r->kind == KIND_PAD)
                    made.push_back({static_cast<const PAD_ITEM*>(i)->pos,
                                    &g_dcode_table.entries[r->slot].aperture});
    int pads = 0, found = 0;
    for (const auto& [at, old] : flashes) {
        if (std::max(old.x, old.y) < 15000)
            continue;
        ++pads;
        for (const auto& [p, a] : made)
            if (std::abs(at.first - p.x) <= 2 && std::abs(at.second - p.y) <= 2) {
                found += std::abs(a->x - old.x) <= 1000 ? 1 : 0;
                break;
            }
    }
    EXPECT_GT(pads, 20);
    EXPECT_GE(found * 4, pads * 3) << found << " of " << pads << "; " << status;
    save_ui_capture(app->main_frame(), "draw_to_flash_real_layer.png");
    run_menu_item(57643);
    EXPECT_EQ(elements_any_table(), drawn);
}

// The automation members check every argument before anything runs; From and To given the
// wrong way round are swapped. Sizes are in the user unit (inch here).
TEST_F(DrawToFlashCommandsTest, AutomationMembersCheckTheirArguments) {
    open_drawn_layer();
    ASSERT_FALSE(HasFatalFailure());
    install_draw_to_flash_members();
    struct BAD {
        const char* member;
        std::vector<nlohmann::json> args;
        int error; // the first error reported (a bad D code is error 18, then 136)
    };
    const BAD bad[] = {
        {"ConvertStandaloneDrawnPads", {0.015, 0.3, 3, 0.001, 0.001, 0}, 18},
        {"ConvertStandaloneDrawnPads", {-0.015, 0.3, 201, 0.001, 0.001, 0}, 136},
        {"ConvertDrawnPads", {0, 0.0, 0.015, 0.3, 201, 0.001, 0.001, 0}, 136},
        {"ConvertDrawnPads", {1, 2e9, 0.015, 0.3, 201, 0.001, 0.001, 0}, 136},
    };
    for (const BAD& b : bad) {
        SCOPED_TRACE(b.args[0].dump());
        g_last_error_code = 0;
        EXPECT_EQ(call_member(b.member, b.args), -1);
        EXPECT_EQ(g_last_error_code, b.error);
        EXPECT_EQ(elements_any_table(), before_);
    }
    EXPECT_EQ(call_member("ConvertStandaloneDrawnPads", {0.3, 0.015, 201, 0.001, 0.001, 0}), 5);
    expect_converted(layer_pads(layer_));
    undo_gives_the_job_back();
}

// Guided by a layer of mask openings a little larger than the pads (at the three square pads
// and the first obround): only the drawn pads inside an opening are converted.
TEST_F(DrawToFlashCommandsTest, GuidedByALayer) {
    const std::string board = folder.file("guided_board");
    fs::create_directories(board);
    std::ofstream(board + "/drawn.gbr") << k_drawn_layer;
    std::ofstream(board + "/mask.gbr")
        << "%FSLAX24Y24*%\n%MOIN*%\n%ADD12R,0.030X0.030*%\n%ADD13R,0.050X0.030*%\n%LPD*%\n"
           "D12*\nX1000Y1000D03*\nX2000Y1000D03*\nX3000Y1000D03*\nD13*\nX2000Y3000D03*\nM02*\n";
    start({board});
    ASSERT_FALSE(HasFatalFailure());
    int drawn = 0, mask = 0;
    for (int l = 1; l <= 255; ++l) {
        if (!layer_has_data(l))
            continue;
        if (layer_desc(l).name.str().find("mask") != std::string::npos)
            mask = l;
        else
            drawn = l;
    }
    ASSERT_GT(drawn, 0);
    ASSERT_GT(mask, 0);
    select_all(true);
    EXPECT_EQ(convert_drawn_pads(mask, 201, 0, 15000, 300000, 1000, 1000, 0), 4)
        << g_status_text.GetString();
    const PADS pads = layer_pads(drawn);
    EXPECT_EQ(pads.at.size(), 5u) << "four converted and the old flash";
    EXPECT_EQ(pads.at.count({300, 300}), 0u) << "the obround outside the openings stays drawn";
    EXPECT_EQ(layer_pads(mask).at.size(), 4u) << "the guide layer is never converted";
}

} // namespace
