// Special Modules > Stencil Apertures > Homebase..., Inverted Homebase..., V Homebase..., D Code
// Shape... and General Component... over the running program and a copy of 8bit-mixtape: each
// row runs from its menu item (the homebase rows also from the view's right-click menu), ends the
// active tool, replaces the selected paste pads by apertures of the reduced pad size in one undo
// step that gives back the identical pads, and keeps the model. A sheet cancelled or a model
// that makes nothing leaves the board and the current model as they were. The inverted page's
// Simple and nose follow Rounded; the pages' values are there again after a restart.
#include "stencil_sheet_env.h"
#include "view_mouse_events.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/stencil_pair_commands.h"
#include "database/DBP.h"
#include "database/db_lengths.h"
#include "database/element_items.h"
#include "database/undo_execution.h"
#include "layers_dcodes/ui/CDCodeTab.h"
#include "layers_dcodes/ui/DC_LIST.h"
#include "stencil/stencil_apply.h"
#include "stencil/stencil_settings.h"
#include "stencil/ui/stencil_pages.h"
#include "stencil/ui/stencil_pair_picture.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/tool_state.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <span>

namespace {

const std::string k_mixtape = QUILLON_TESTDATA_DIR "/tracespace/boards/8bit-mixtape";

// Pad centres of mixtape.gtp in mils: three pairs of D12 (39.4 x 43.3 mil rectangles, one
// above the other), a pair of D28 side by side, and the four D17 pads of one part.
struct MIL_POINT {
    double x, y;
};
const MIL_POINT k_pair_a[2] = {{1307.8, 429.8}, {1307.8, 496.7}};
const MIL_POINT k_pair_b[2] = {{1145.3, 844.8}, {1145.3, 911.7}};
const MIL_POINT k_pair_c[2] = {{1045.3, 844.8}, {1045.3, 911.7}};
const MIL_POINT k_part[4] = {{2574.6, 994.8}, {2484.1, 994.8}, {2484.1, 1140.5}, {2574.6, 1140.5}};

lPOINT db_point(MIL_POINT p) {
    return {int32_t(std::lround(p.x * g_db_units_per_mil)),
            int32_t(std::lround(p.y * g_db_units_per_mil))};
}

// Every element of the layer in tables 0 and 1: kind, D code, sublayer and place (pads) or
// outline box (polygons), sorted.
std::vector<std::string> layer_elements(int layer) {
    std::vector<std::string> out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const DBP e{r, i};
                    const lRECT b = e.extent(false);
                    out.push_back(std::to_string(r->kind) + " s" + std::to_string(r->slot) + " ." +
                                  std::to_string(s->number) + " " + std::to_string(b.xmin) + "," +
                                  std::to_string(b.ymin) + "," + std::to_string(b.xmax) + "," +
                                  std::to_string(b.ymax));
                }
    std::sort(out.begin(), out.end());
    return out;
}

// The outline boxes of the layer's polygons in tables 0 and 1.
std::vector<lRECT> polygon_boxes(int layer) {
    std::vector<lRECT> out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(DBP{r, i}.extent(false));
    return out;
}

int pads_on(int layer) {
    int n = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    n += r->item_count();
    return n;
}

// Selects exactly the pads of the paste layer at the given places (within a mil); the count.
int select_pads_at(int layer, const MIL_POINT* places, int n) {
    std::vector<lPOINT> at;
    for (int k = 0; k < n; ++k)
        at.push_back(db_point(places[k]));
    const int32_t near = int32_t(g_db_units_per_mil);
    return select_by_predicates(
        0, [layer](const REGION* r) { return r->kind == KIND_PAD && r->layer() == layer; },
        [&](const DBP& e) {
            const lPOINT c = e.center();
            return std::any_of(at.begin(), at.end(), [&](lPOINT p) {
                return std::abs(int64_t(c.x) - p.x) <= near && std::abs(int64_t(c.y) - p.y) <= near;
            });
        });
}

std::vector<std::string> menu_ids(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions())
        if (!a->menu() && !a->isSeparator())
            out.push_back(std::to_string(a->data().toUInt()));
    return out;
}

QAction* menu_action(QMenu* menu, unsigned id) {
    for (QAction* a : menu->actions())
        if (!a->menu() && !a->isSeparator() && a->data().toUInt() == id)
            return a;
    return nullptr;
}

bool has(const std::vector<std::string>& ids, unsigned id) {
    return std::find(ids.begin(), ids.end(), std::to_string(id)) != ids.end();
}

class StencilPairCommandsTest : public StencilSheetEnv {
protected:
    void TearDown() override {
        g_active_tool.clear();
        StencilSheetEnv::TearDown();
    }
    void open_mixtape() {
        open_board_copy(k_mixtape, "mixtape");
        if (HasFatalFailure())
            return;
        paste_ = layer_named(".gtp");
        ASSERT_GT(paste_, 0);
        view_ = focus_current_view();
        ASSERT_NE(view_, nullptr);
    }
    static void set_check(CPropertySheet& sheet, int page, int id, bool on) {
        sheet.set_active_page(page);
        auto* box = qobject_cast<QAbstractButton*>(sheet.page(page)->field(id));
        ASSERT_NE(box, nullptr) << id;
        if (box->isChecked() != on)
            box->click();
    }
    // The last two pages of every pair sheet: symmetrical -2 mil, sharp corners.
    static void set_common_pages(CPropertySheet& sheet) {
        const int swell = sheet.page_count() - 2;
        EXPECT_STREQ(sheet.page(swell)->caption(), "Reduce/Expand");
        EXPECT_STREQ(sheet.page(swell + 1)->caption(), "Rounded Corners");
        // Pair mode: Outward and Inward, no top or bottom label.
        EXPECT_EQ(sheet.page(swell)->field(CStencilSwell::k_id_top_label), nullptr);
        set_check(sheet, swell, CStencilSwell::k_id_symmetrical, true);
        set_text(sheet, swell, CStencilSwell::k_id_value, "-2mil");
        set_check(sheet, swell + 1, CRoundedCorners::k_id_round, false);
    }
    // The next sheet: its caption checked, filled by `fill`, captured, then OK.
    void answer_sheet(const char* caption, const char* capture,
                      std::function<void(CPropertySheet&)> fill) {
        g_modal_driver = [=, this](QDialog& dialog) {
            ++sheets_;
            auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
            EXPECT_EQ(sheet.windowTitle().toStdString(), caption);
            set_common_pages(sheet);
            fill(sheet);
            sheet.set_active_page(0);
            save_ui_capture(&sheet, capture);
            std::string box;
            EXPECT_TRUE(press_ok(sheet, box)) << box;
        };
    }
    // An active mouse tool, which each row must end.
    void start_a_tool() {
        run_menu_item(33031); // Stretch Traces
        ASSERT_NE(g_active_tool.command, 0u);
    }
    // After apertures were made for the pads at `places` (each `pad_w` x `pad_h` mils): one
    // component converted, a polygon per pad of the pad size reduced by 2 mil a side centred on
    // its pad, and the model kept; one undo step gives back exactly the elements there were.
    void expect_made(std::span<const MIL_POINT> places, double pad_w, double pad_h,
                     const std::vector<std::string>& before, int kind,
                     const char* capture = nullptr) {
        EXPECT_EQ(g_active_tool.command, 0u) << "the row ends the active tool";
        EXPECT_EQ(g_status_text.str(), "One component converted");
        ASSERT_NE(g_current_stencil_model, nullptr);
        EXPECT_EQ(g_current_stencil_model->kind, kind);
        const std::vector<lRECT> boxes = polygon_boxes(paste_);
        ASSERT_EQ(boxes.size(), polygons_before_ + places.size());
        EXPECT_EQ(pads_on(paste_), pads_before_ - int(places.size()));
        const int32_t w = to_db_units(pad_w - 4), h = to_db_units(pad_h - 4);
        for (const MIL_POINT& p : places) {
            const lPOINT c = db_point(p);
            const bool found = std::any_of(boxes.begin(), boxes.end(), [&](const lRECT& b) {
                return std::abs(b.width() - w) <= 2 && std::abs(b.height() - h) <= 2 &&
                       std::abs((int64_t(b.xmin) + b.xmax) / 2 - c.x) <= 2 &&
                       std::abs((int64_t(b.ymin) + b.ymax) / 2 - c.y) <= 2;
            });
            EXPECT_TRUE(found) << "no aperture of the reduced pad size at " << p.x << "," << p.y;
        }
        if (capture)
            save_ui_capture(app->main_frame(), capture);
        ASSERT_TRUE(undo_available());
        run_menu_item(57643); // Edit > Undo: one step gives the pads back
        EXPECT_EQ(layer_elements(paste_), before);
        EXPECT_FALSE(undo_available()) << "the row made one undo step";
    }
    // The D12 pair: 39.4 x 43.3 mil pads.
    void expect_pair_made(const MIL_POINT (&pair)[2], const std::vector<std::string>& before,
                          int kind, const char* capture = nullptr) {
        expect_made(pair, 39.4, 43.3, before, kind, capture);
    }
    void note_counts() {
        polygons_before_ = polygon_boxes(paste_).size();
        pads_before_ = pads_on(paste_);
    }

    int paste_ = 0;
    CTarnView* view_ = nullptr;
    size_t polygons_before_ = 0;
    int pads_before_ = 0;
    int sheets_ = 0;
};

TEST_F(StencilPairCommandsTest, EachPairRowFromItsMenuItemMakesAperturesInOneUndoStep) {
    open_mixtape();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> board = layer_elements(paste_);
    note_counts();
    // Nothing selected, or a whole layer: the pair rows are disabled.
    app->main_frame()->update_menu_states();
    for (unsigned id :
         {k_cmd_stencil_homebase, k_cmd_stencil_inverted_homebase, k_cmd_stencil_v_homebase,
          k_cmd_stencil_dcode_pair, k_cmd_stencil_component})
        EXPECT_FALSE(app->main_frame()->action(id)->isEnabled()) << id;
    ASSERT_EQ(select_pads_at(paste_, k_pair_a, 2), 2);
    app->main_frame()->update_menu_states();
    for (unsigned id :
         {k_cmd_stencil_homebase, k_cmd_stencil_inverted_homebase, k_cmd_stencil_v_homebase,
          k_cmd_stencil_dcode_pair, k_cmd_stencil_component})
        EXPECT_TRUE(app->main_frame()->action(id)->isEnabled()) << id;

    // Homebase.
    start_a_tool();
    answer_sheet("HomeBase Pair", "stencil_homebase_sheet.png", [](CPropertySheet& sheet) {
        ASSERT_EQ(sheet.page_count(), 3);
        EXPECT_STREQ(sheet.page(0)->caption(), "Geometry");
        EXPECT_EQ(sheet.page(0)->template_id(), 1813u);
        EXPECT_EQ(sheet.page(0)->field(CStencilHomeBase::k_id_feet), nullptr);
        set_check(sheet, 0, CStencilHomeBase::k_id_facing_in, true);
        set_check(sheet, 0, CStencilHomeBase::k_id_split, false);
        set_check(sheet, 0, CStencilHomeBase::k_id_rounded, false);
        set_text(sheet, 0, CStencilHomeBase::k_id_nose, "10mil");
        set_text(sheet, 0, CStencilHomeBase::k_id_shoulder, "15mil");
    });
    run_menu_item(k_cmd_stencil_homebase);
    expect_pair_made(k_pair_a, board, STENCIL_HOMEBASE, "stencil_homebase_board.png");
    ASSERT_FALSE(HasFatalFailure());

    // Inverted homebase.
    ASSERT_EQ(select_pads_at(paste_, k_pair_a, 2), 2);
    start_a_tool();
    answer_sheet("Inverted HomeBase (C) Pair", "stencil_inverted_homebase_sheet.png",
                 [](CPropertySheet& sheet) {
                     EXPECT_EQ(sheet.page(0)->template_id(), 1814u);
                     set_check(sheet, 0, CStencilHomeBase::k_id_split, false);
                     set_check(sheet, 0, CStencilHomeBase::k_id_rounded, false);
                     set_text(sheet, 0, CStencilHomeBase::k_id_nose, "8mil");
                     set_text(sheet, 0, CStencilHomeBase::k_id_shoulder, "12mil");
                     set_text(sheet, 0, CStencilHomeBase::k_id_feet, "8mil");
                 });
    run_menu_item(k_cmd_stencil_inverted_homebase);
    expect_pair_made(k_pair_a, board, STENCIL_INVERTED_HOMEBASE);
    ASSERT_FALSE(HasFatalFailure());

    // V homebase.
    ASSERT_EQ(select_pads_at(paste_, k_pair_a, 2), 2);
    start_a_tool();
    answer_sheet("V Pair", "stencil_v_homebase_sheet.png", [](CPropertySheet& sheet) {
        EXPECT_EQ(sheet.page(0)->template_id(), 1854u);
        set_text(sheet, 0, CStencilV::k_id_depth, "12mil");
        set_text(sheet, 0, CStencilV::k_id_feet, "8mil");
    });
    run_menu_item(k_cmd_stencil_v_homebase);
    expect_pair_made(k_pair_a, board, STENCIL_HOMEBASE_V);
    ASSERT_FALSE(HasFatalFailure());

    // D code shape: the page starts at the D code new elements get; another rectangle of the
    // job is chosen, and the pair takes its shape at the reduced pad size.
    ASSERT_EQ(select_pads_at(paste_, k_pair_a, 2), 2);
    std::vector<int> rectangles;
    for (int k = 0; k < g_dcode_table.count; ++k) {
        const DIX_DESC& e = g_dcode_table.entries[g_dcode_table.index[k].slot];
        if (e.aperture.shape == k_shape_rectangle || e.aperture.shape == k_shape_square)
            rectangles.push_back(e.number);
    }
    ASSERT_GE(rectangles.size(), 2u);
    ASSERT_TRUE(g_selection_state.set_current_dcode(rectangles[0]));
    const int chosen = rectangles[1];
    start_a_tool();
    int shown_dcode = 0;
    answer_sheet("D Code Shape Based Pair", "stencil_dcode_pair_sheet.png",
                 [&shown_dcode, chosen](CPropertySheet& sheet) {
                     auto* tab = dynamic_cast<CDCodeTab*>(sheet.page(0));
                     ASSERT_NE(tab, nullptr);
                     EXPECT_STREQ(tab->caption(), "Shape");
                     shown_dcode = tab->list().row_dcode(tab->list().current_row());
                     tab->list().make_dcode_current(chosen);
                 });
    run_menu_item(k_cmd_stencil_dcode_pair);
    EXPECT_EQ(shown_dcode, rectangles[0]);
    ASSERT_NE(g_current_stencil_model, nullptr);
    EXPECT_EQ(g_current_stencil_model->dcode, chosen);
    expect_pair_made(k_pair_a, board, STENCIL_CUSTOM_PAIR);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(sheets_, 4);

    // General Component: each of the four pads becomes its reduced rectangle.
    ASSERT_EQ(select_pads_at(paste_, k_part, 4), 4);
    start_a_tool();
    g_modal_driver = [this](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Stencil For Component");
        ASSERT_EQ(sheet.page_count(), 2);
        set_common_pages(sheet);
        save_ui_capture(&sheet, "stencil_component_sheet.png");
        std::string box;
        EXPECT_TRUE(press_ok(sheet, box)) << box;
    };
    run_menu_item(k_cmd_stencil_component);
    expect_made(k_part, 43.3, 74.8, board, STENCIL_COMPONENT, "stencil_component_board.png");
    g_modal_driver = nullptr;
}

TEST_F(StencilPairCommandsTest, RightClickMenuOffersThePairRowsAndTheModel) {
    open_mixtape();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> board = layer_elements(paste_);
    note_counts();
    // One pad: nothing of the stencil.
    ASSERT_EQ(select_pads_at(paste_, k_pair_a, 1), 1);
    std::unique_ptr<QMenu> one(view_->make_context_menu());
    EXPECT_FALSE(has(menu_ids(one.get()), k_cmd_stencil_homebase));
    // A pair: both homebase rows, no model yet.
    ASSERT_EQ(select_pads_at(paste_, k_pair_a, 2), 2);
    std::unique_ptr<QMenu> pair(view_->make_context_menu());
    std::vector<std::string> ids = menu_ids(pair.get());
    EXPECT_TRUE(has(ids, k_cmd_stencil_homebase));
    EXPECT_TRUE(has(ids, k_cmd_stencil_inverted_homebase));
    EXPECT_FALSE(has(ids, k_cmd_stencil_use_model));
    EXPECT_EQ(menu_action(pair.get(), k_cmd_stencil_homebase)->text().toStdString(),
              "Stencil Homebase Pair...");
    EXPECT_EQ(menu_action(pair.get(), k_cmd_stencil_inverted_homebase)->text().toStdString(),
              "Stencil Inverted Homebase Pair...");
    pair.reset();

    // Homebase from the right-click menu, opened by the right button.
    start_a_tool();
    answer_sheet("HomeBase Pair", "stencil_homebase_context_sheet.png", [](CPropertySheet& sheet) {
        set_check(sheet, 0, CStencilHomeBase::k_id_split, false);
        set_check(sheet, 0, CStencilHomeBase::k_id_rounded, false);
        set_text(sheet, 0, CStencilHomeBase::k_id_nose, "10mil");
        set_text(sheet, 0, CStencilHomeBase::k_id_shoulder, "15mil");
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(400, 300),
                            view_->mapToGlobal(QPoint(400, 300)));
    QApplication::sendEvent(view_, &event);
    QApplication::processEvents();
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QAction* homebase = menu_action(popup, k_cmd_stencil_homebase);
    ASSERT_NE(homebase, nullptr);
    ASSERT_TRUE(homebase->isEnabled());
    homebase->trigger();
    popup->close();
    QApplication::processEvents();
    const std::vector<std::string> made = layer_elements(paste_);
    expect_pair_made(k_pair_a, board, STENCIL_HOMEBASE);
    ASSERT_FALSE(HasFatalFailure());
    // Undo gave the pads back; the model stays.
    ASSERT_NE(g_current_stencil_model, nullptr);

    // Another pair, with a model: the model's entry too; the inverted row from the menu.
    ASSERT_EQ(select_pads_at(paste_, k_pair_b, 2), 2);
    std::unique_ptr<QMenu> with_model(view_->make_context_menu());
    ids = menu_ids(with_model.get());
    EXPECT_TRUE(has(ids, k_cmd_stencil_homebase));
    EXPECT_TRUE(has(ids, k_cmd_stencil_use_model));
    EXPECT_EQ(menu_action(with_model.get(), k_cmd_stencil_use_model)->text().toStdString(),
              "Stencil Using Model");
    start_a_tool();
    answer_sheet("Inverted HomeBase (C) Pair", "stencil_inverted_context_sheet.png",
                 [](CPropertySheet& sheet) {
                     set_check(sheet, 0, CStencilHomeBase::k_id_split, true);
                     set_check(sheet, 0, CStencilHomeBase::k_id_rounded, false);
                     set_text(sheet, 0, CStencilHomeBase::k_id_nose, "8mil");
                     set_text(sheet, 0, CStencilHomeBase::k_id_shoulder, "12mil");
                     set_text(sheet, 0, CStencilHomeBase::k_id_feet, "8mil");
                 });
    QAction* inverted = menu_action(with_model.get(), k_cmd_stencil_inverted_homebase);
    ASSERT_NE(inverted, nullptr);
    ASSERT_TRUE(inverted->isEnabled());
    inverted->trigger();
    QApplication::processEvents();
    EXPECT_EQ(g_active_tool.command, 0u);
    ASSERT_NE(g_current_stencil_model, nullptr);
    EXPECT_EQ(g_current_stencil_model->kind, STENCIL_INVERTED_HOMEBASE);
    // Split: two pieces over each pad.
    EXPECT_EQ(polygon_boxes(paste_).size(), polygons_before_ + 4);
    EXPECT_EQ(pads_on(paste_), pads_before_ - 2);
    with_model.reset();

    // Three pads: only the model's entry.
    const MIL_POINT three[3] = {k_pair_c[0], k_pair_c[1], k_pair_a[0]};
    ASSERT_EQ(select_pads_at(paste_, three, 3), 3);
    std::unique_ptr<QMenu> many(view_->make_context_menu());
    ids = menu_ids(many.get());
    EXPECT_FALSE(has(ids, k_cmd_stencil_homebase));
    EXPECT_FALSE(has(ids, k_cmd_stencil_inverted_homebase));
    EXPECT_TRUE(has(ids, k_cmd_stencil_use_model));
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(app->main_frame()->action(k_cmd_stencil_homebase)->isEnabled());
    clear_current_stencil_model();
    many.reset(view_->make_context_menu());
    EXPECT_FALSE(has(menu_ids(many.get()), k_cmd_stencil_use_model));
    g_modal_driver = nullptr;
}

TEST_F(StencilPairCommandsTest, NothingMadeLeavesTheModelAndTheBoard) {
    open_mixtape();
    ASSERT_FALSE(HasFatalFailure());
    // A model from a first pair.
    ASSERT_EQ(select_pads_at(paste_, k_pair_b, 2), 2);
    answer_sheet("V Pair", "stencil_v_first.png", [](CPropertySheet& sheet) {
        set_text(sheet, 0, CStencilV::k_id_depth, "12mil");
        set_text(sheet, 0, CStencilV::k_id_feet, "8mil");
    });
    run_menu_item(k_cmd_stencil_v_homebase);
    ASSERT_NE(g_current_stencil_model, nullptr);
    const STENCIL_MODEL* kept = g_current_stencil_model.get();
    const CString kept_text = kept->to_text();
    ASSERT_EQ(select_pads_at(paste_, k_pair_a, 2), 2);
    const std::vector<std::string> board = layer_elements(paste_);

    // Cancel: nothing stored, nothing made.
    const CString nose = stencil_value_text(STENCIL_SLOT_HOMEBASE_NOSE);
    g_modal_driver = [](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        set_text(sheet, 0, CStencilHomeBase::k_id_nose, "33mil");
        sheet.reject();
    };
    run_menu_item(k_cmd_stencil_homebase);
    EXPECT_EQ(stencil_value_text(STENCIL_SLOT_HOMEBASE_NOSE), nose);
    EXPECT_EQ(layer_elements(paste_), board);
    EXPECT_EQ(g_current_stencil_model.get(), kept);

    // A value that does not read keeps the sheet open; then a shoulder as wide as the pad
    // makes nothing: the error is shown, the pads and the model stay.
    std::string refused;
    answer_sheet("HomeBase Pair", "stencil_homebase_refused.png",
                 [this, &refused](CPropertySheet& sheet) {
                     set_check(sheet, 0, CStencilHomeBase::k_id_split, false);
                     set_text(sheet, 0, CStencilHomeBase::k_id_nose, "abc");
                     EXPECT_FALSE(press_ok(sheet, refused));
                     set_text(sheet, 0, CStencilHomeBase::k_id_nose, "10mil");
                     set_text(sheet, 0, CStencilHomeBase::k_id_shoulder, "100%");
                 });
    run_menu_item(k_cmd_stencil_homebase);
    EXPECT_EQ(refused, "abc\nCheck syntax. Example: -10.0mil or 5%");
    EXPECT_EQ(layer_elements(paste_), board);
    EXPECT_EQ(g_current_stencil_model.get(), kept);
    EXPECT_EQ(g_current_stencil_model->to_text(), kept_text);
    EXPECT_NE(g_last_error_text.str().find("Invalid shoulder dimension"), std::string::npos)
        << g_last_error_text.str();
    g_modal_driver = nullptr;
}

// The inverted page: Simple only with Rounded, the nose unless both; the picture follows the
// choices. The homebase page has no such rules.
TEST_F(StencilPairCommandsTest, InvertedPageEnablingAndPictures) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    g_app_settings.set(settings_field::stencil_flags, uint8_t(0));
    g_app_settings.set(settings_field::stencil_flags2, uint8_t(0));
    CStencilHomeBase page(true);
    auto check = [&page](int id) { return qobject_cast<QCheckBox*>(page.field(id)); };
    EXPECT_FALSE(check(CStencilHomeBase::k_id_simple)->isEnabled());
    EXPECT_TRUE(page.field(CStencilHomeBase::k_id_nose)->isEnabled());
    check(CStencilHomeBase::k_id_rounded)->click();
    EXPECT_TRUE(check(CStencilHomeBase::k_id_simple)->isEnabled());
    EXPECT_TRUE(page.field(CStencilHomeBase::k_id_nose)->isEnabled());
    check(CStencilHomeBase::k_id_simple)->click();
    EXPECT_FALSE(page.field(CStencilHomeBase::k_id_nose)->isEnabled());
    EXPECT_FALSE(page.field(CStencilHomeBase::k_id_nose_label)->isEnabled());
    EXPECT_TRUE(page.picture()->shape().simple);
    page.resize(520, 260);
    save_ui_capture(&page, "stencil_inverted_rounded_simple_page.png");
    // Unchecking Rounded disables Simple and gives the nose back.
    check(CStencilHomeBase::k_id_rounded)->click();
    EXPECT_FALSE(check(CStencilHomeBase::k_id_simple)->isEnabled());
    EXPECT_TRUE(page.field(CStencilHomeBase::k_id_nose)->isEnabled());
    EXPECT_TRUE(page.field(CStencilHomeBase::k_id_nose_label)->isEnabled());
    EXPECT_FALSE(page.picture()->shape().rounded);

    CStencilHomeBase homebase(false);
    EXPECT_EQ(homebase.field(CStencilHomeBase::k_id_simple), nullptr);
    qobject_cast<QCheckBox*>(homebase.field(CStencilHomeBase::k_id_rounded))->click();
    qobject_cast<QCheckBox*>(homebase.field(CStencilHomeBase::k_id_split))->click();
    EXPECT_TRUE(homebase.field(CStencilHomeBase::k_id_nose)->isEnabled());
    EXPECT_TRUE(homebase.picture()->shape().split);
    homebase.resize(520, 240);
    save_ui_capture(&homebase, "stencil_homebase_rounded_split_page.png");
}

// The pictures' outlines follow the shape rules: the plain homebase is the six-vertex nose, the
// split one two pieces, the V a seven-vertex notch; facing out turns them half round.
TEST(StencilPairPicture, OutlinesFollowTheShapes) {
    STENCIL_PICTURE_SHAPE s;
    s.kind = 1;
    std::vector<QPolygonF> plain = stencil_picture_outlines(s);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0], QPolygonF({{-30, 20}, {0, 20}, {30, 10}, {30, -10}, {0, -20}, {-30, -20}}));
    s.split = true;
    EXPECT_EQ(stencil_picture_outlines(s).size(), 2u);
    s = {};
    s.kind = 3;
    EXPECT_EQ(stencil_picture_outlines(s)[0].size(), 7);
    s.facing_out = true;
    EXPECT_EQ(stencil_picture_outlines(s)[0][3], QPointF(-10, 0));
    // Rounded homebase: the arc leaves the top edge at the shoulder and ends at the nose.
    s = {};
    s.kind = 1;
    s.rounded = true;
    const QPolygonF rounded = stencil_picture_outlines(s)[0];
    EXPECT_GT(rounded.size(), 6);
    EXPECT_TRUE(rounded.contains(QPointF(0, 20)));
    EXPECT_TRUE(std::any_of(rounded.begin(), rounded.end(), [](const QPointF& p) {
        return std::hypot(p.x() - 30, p.y() - 10) < 1e-6;
    }));
    // Between them every point lies on the circle of radius 50 about (0, -30).
    for (const QPointF& p : rounded)
        if (p.x() > 0 && p.y() > 10)
            EXPECT_NEAR(std::hypot(p.x(), p.y() + 30), 50, 1e-6);
    // Rounded and simple inverted: the notch is one arc through (hw - depth, 0) = (10, 0), inside
    // the pad; split and rounded: each foot ends in a half circle within the pad.
    s.kind = 2;
    s.simple = true;
    const QPolygonF simple = stencil_picture_outlines(s)[0];
    EXPECT_GT(simple.size(), 10);
    EXPECT_TRUE(std::any_of(simple.begin(), simple.end(),
                            [](const QPointF& p) { return std::hypot(p.x() - 10, p.y()) < 1e-6; }));
    for (const QPointF& p : simple)
        EXPECT_TRUE(p.x() <= 30 + 1e-9 && p.x() >= -30 - 1e-9 && std::fabs(p.y()) <= 20 + 1e-9)
            << p.x() << "," << p.y();
    s.simple = false;
    s.split = true;
    for (const QPolygonF& foot : stencil_picture_outlines(s))
        for (const QPointF& p : foot)
            EXPECT_LE(p.x(), 30 + 1e-9) << p.x() << "," << p.y();
}

// The pages' values are there at the next start.
TEST_F(StencilPairCommandsTest, PageValuesSurviveARestart) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    {
        CStencilHomeBase inverted(true);
        qobject_cast<QLineEdit*>(inverted.field(CStencilHomeBase::k_id_nose))->setText("7mil");
        qobject_cast<QLineEdit*>(inverted.field(CStencilHomeBase::k_id_shoulder))->setText("30%");
        qobject_cast<QLineEdit*>(inverted.field(CStencilHomeBase::k_id_feet))->setText("6mil");
        qobject_cast<QRadioButton*>(inverted.field(CStencilHomeBase::k_id_facing_out))->click();
        auto* rounded = qobject_cast<QCheckBox*>(inverted.field(CStencilHomeBase::k_id_rounded));
        auto* simple = qobject_cast<QCheckBox*>(inverted.field(CStencilHomeBase::k_id_simple));
        if (!rounded->isChecked())
            rounded->click();
        if (!simple->isChecked())
            simple->click();
        DATA_EXCHANGE dx(true);
        ASSERT_TRUE(inverted.DoDataExchange(dx)) << dx.message.str();
        inverted.OnOK();
        CStencilHomeBase homebase(false);
        qobject_cast<QLineEdit*>(homebase.field(CStencilHomeBase::k_id_nose))->setText("11mil");
        qobject_cast<QLineEdit*>(homebase.field(CStencilHomeBase::k_id_shoulder))->setText("40%");
        ASSERT_TRUE(homebase.DoDataExchange(dx));
        homebase.OnOK();
        CStencilV v;
        qobject_cast<QLineEdit*>(v.field(CStencilV::k_id_feet))->setText("5mil");
        ASSERT_TRUE(v.DoDataExchange(dx));
        v.OnOK();
    }
    stop();
    start({});
    ASSERT_FALSE(HasFatalFailure());
    CStencilHomeBase inverted(true);
    auto text = [](const CPropertyPage& page, int id) {
        return qobject_cast<QLineEdit*>(page.field(id))->text().toStdString();
    };
    EXPECT_EQ(text(inverted, CStencilHomeBase::k_id_nose), "7 mil");
    EXPECT_EQ(text(inverted, CStencilHomeBase::k_id_shoulder), "30%");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(inverted.field(CStencilHomeBase::k_id_facing_out))
                    ->isChecked());
    EXPECT_TRUE(
        qobject_cast<QCheckBox*>(inverted.field(CStencilHomeBase::k_id_rounded))->isChecked());
    EXPECT_TRUE(
        qobject_cast<QCheckBox*>(inverted.field(CStencilHomeBase::k_id_simple))->isChecked());
    EXPECT_FALSE(inverted.field(CStencilHomeBase::k_id_nose)->isEnabled());
    CStencilHomeBase homebase(false);
    EXPECT_EQ(text(homebase, CStencilHomeBase::k_id_nose), "11 mil");
    EXPECT_EQ(text(homebase, CStencilHomeBase::k_id_shoulder), "40%");
    CStencilV v;
    EXPECT_EQ(text(v, CStencilV::k_id_feet), "5 mil");
    EXPECT_EQ(text(v, CStencilV::k_id_depth), "30%") << "depth shared with the inverted page";
}

} // namespace
