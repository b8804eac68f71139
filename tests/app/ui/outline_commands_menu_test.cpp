// Select > Special > Small Area and Invalid Polygons, and Edit > Shave Pads > Shave Pads vs Trace,
// on a copy of a real board opened through the program: the rows, their prompts (answered
// offscreen), Cancel changing nothing, the elements each selects counted again over the job's
// outlines, the shave's refusals leaving the job unchanged and one Undo taking the shave back.
#include "tests/app/ui/real_app_env.h"

#include "app/modal_dialogs.h"
#include "app/outline_commands.h"
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/db_lengths.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "polysets/pkPOLY.h"
#include "view/area_selections.h"
#include "view/selection_engine.h"

#include <QDialog>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every element as "layer sublayer description", sorted: the job's content, selected or not
// (Undo gives elements back, not the selection).
std::vector<std::string> job_texts() {
    std::vector<std::string> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(std::to_string(l) + " " + std::to_string(s->number) + " " +
                                      DBP{r, i}.description().GetString());
    std::sort(out.begin(), out.end());
    return out;
}

// The layer with the most traces: a copper layer of the board.
int copper_layer() {
    int best = 1, most = -1;
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l) {
        const int n = layer_kind_counts_both(l, false).n[KIND_TRACE];
        if (n > most) {
            most = n;
            best = l;
        }
    }
    return best;
}

class OutlineCommandsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        open_board_copy(k_real_app_board, "board");
        if (HasFatalFailure())
            return;
        ASSERT_GT(ELEMENT_TABLES[0].count_elements(), 100);
        layer = copper_layer();
    }
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    // Types the text into the dialog's line edit and presses OK; the title is recorded.
    void answer(const std::string& text) {
        g_modal_driver = [this, text](QDialog& d) {
            title = d.windowTitle().toStdString();
            for (QLineEdit* e : d.findChildren<QLineEdit*>())
                e->setText(QString::fromStdString(text));
            d.accept();
        };
    }
    std::string title;
    int layer = 1;
};

TEST_F(OutlineCommandsTest, SmallAreaSelectsTheElementsCoveringLessThanTheArea) {
    // 1000 square mils in database units squared, counted over the job's visible elements.
    const double mil = g_db_units_per_mil;
    const double limit = 1000 * mil * mil;
    int expected = 0;
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l) {
        if (!ELEMENT_TABLES[0].layers[l].is_visible())
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const std::unique_ptr<lPOLYGROUP_CHAIN> o = outline(DBP{r, i});
                    expected += (o ? o->area() : 0.0) < limit ? 1 : 0;
                }
    }
    ASSERT_GT(expected, 0);
    answer("1000 milSq");
    run_menu_item(k_cmd_small_area);
    EXPECT_EQ(title, "Area Smaller Than");
    EXPECT_EQ(count_selected_elements(), expected);
    EXPECT_NEAR(g_app_settings.get(settings_field::small_area_below), limit, limit * 1e-9)
        << "the answer is kept";
    // Cancel changes nothing.
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu_item(k_cmd_small_area);
    EXPECT_EQ(count_selected_elements(), expected);
    // A refused answer changes nothing either.
    answer("none");
    run_menu_item(k_cmd_small_area);
    EXPECT_EQ(count_selected_elements(), expected);
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("is not a valid value"),
              std::string::npos)
        << g_last_error_text.GetString();
}

// The board's polygons are well formed; one crossing polygon added to the job is found.
TEST_F(OutlineCommandsTest, InvalidPolygonsSelectsTheCrossingPolygon) {
    run_menu_item(k_cmd_invalid_polygons);
    EXPECT_EQ(count_selected_elements(), 0);
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, k_no_dcode_slot);
    const lPOINT bowtie[] = {{0, 0}, {10000, 10000}, {10000, 0}, {0, 10000}};
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(bowtie, 4))));
    run_menu_item(k_cmd_invalid_polygons);
    EXPECT_EQ(count_selected_elements(), 1);
}

class ShavePadsTest : public OutlineCommandsTest {
protected:
    // A pad of the copper layer with a round aperture, and a trace of the layer's first trace
    // D code added in a group of its own, running off to the right 2 mils clear of the pad: both
    // selected alone (the shave takes one trace group of one element).
    void select_pad_and_trace() {
        deselect_all();
        int trace_slot = NO_SLOT;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                const APERTURE* a = aperture_of_slot(r->slot);
                if (r->is_scratch() || !a || a->shape != k_shape_circle || a->x <= 0)
                    continue;
                if (r->kind == KIND_TRACE && trace_slot == NO_SLOT)
                    trace_slot = r->slot;
                if (r->kind == KIND_PAD && !pad.item)
                    pad = DBP{r, r->first_item()};
            }
        ASSERT_NE(pad.item, nullptr) << "no round pad in layer " << layer;
        ASSERT_NE(trace_slot, NO_SLOT) << "no round trace in layer " << layer;
        const lPOINT p = static_cast<PAD_ITEM*>(pad.item)->pos;
        const int32_t clear =
            pad.aperture()->x / 2 + aperture_of_slot(trace_slot)->x / 2 + to_db_units(2.0);
        EL_PLACE{0, layer, 1}.add_region(KIND_TRACE, trace_slot);
        ASSERT_TRUE(add_trace_item(END_PTS{{p.x + clear, p.y}, {p.x + clear + 100000, p.y}}));
        trace = g_walk_cursor;
        const ITEM_LINK* a = pad.item;
        const ITEM_LINK* b = trace.item;
        const int l = layer;
        select_by_predicates(
            0, [l](const REGION* r) { return r->layer() == l; },
            [a, b](const DBP& e) { return e.item == a || e.item == b; });
        ASSERT_EQ(count_selected_elements(), 2);
    }
    DBP pad, trace;
};

TEST_F(ShavePadsTest, ShavesThePadAndOneUndoTakesItBack) {
    select_pad_and_trace();
    if (HasFatalFailure())
        return;
    const std::vector<std::string> before = job_texts();
    const int scratch_before = layer_kind_counts_both(layer, false).n[KIND_POLYGON];
    answer("5mil");
    run_menu_item(k_cmd_shave_pads_vs_trace);
    EXPECT_EQ(title, "Gap");
    EXPECT_EQ(g_app_settings.get(settings_field::shave_gap), to_db_units(5.0));
    EXPECT_GT(layer_kind_counts_both(layer, false).n[KIND_POLYGON], scratch_before)
        << "scratch polygons cut the pad back";
    EXPECT_EQ(count_selected_elements(), 0) << "everything is deselected";
    // The new polygons are scratch, over the pad, and touch the trace's band.
    bool over_pad = false;
    const std::unique_ptr<lPOLYGROUP_CHAIN> pad_area = outline(pad);
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON && r->is_scratch())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    over_pad = over_pad || outline(DBP{r, i})->interacts_with(*pad_area);
    EXPECT_TRUE(over_pad);
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(job_texts(), before) << "one Undo restores the job";
}

TEST_F(ShavePadsTest, RefusalsLeaveTheJobUnchanged) {
    // Nothing but pads: no trace.
    const int l = layer;
    select_by_predicates(
        0, [l](const REGION* r) { return r->layer() == l && r->kind == KIND_PAD; },
        [](const DBP&) { return true; });
    ASSERT_GT(count_selected_elements(), 0);
    std::vector<std::string> before = job_texts();
    g_modal_driver = [](QDialog& d) { d.accept(); };
    run_menu_item(k_cmd_shave_pads_vs_trace);
    EXPECT_STREQ(g_last_error_text.GetString(), "There is no trace in the selection");
    EXPECT_EQ(job_texts(), before);
    // Pads of two layers.
    int other = 0;
    for (int k = 1; k <= ELEMENT_TABLES[0].highest_layer && other == 0; ++k)
        if (k != l && layer_kind_counts_both(k, false).n[KIND_PAD] > 0)
            other = k;
    ASSERT_NE(other, 0);
    select_by_predicates(
        0,
        [l, other](const REGION* r) {
            return r->kind == KIND_PAD && (r->layer() == l || r->layer() == other);
        },
        [](const DBP&) { return true; });
    before = job_texts();
    run_menu_item(k_cmd_shave_pads_vs_trace);
    EXPECT_STREQ(g_last_error_text.GetString(), "Selection should be in one layer only");
    EXPECT_EQ(job_texts(), before);
    // A cancelled gap prompt is silent and changes nothing.
    select_pad_and_trace();
    if (HasFatalFailure())
        return;
    before = job_texts();
    g_last_error_text.Empty();
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu_item(k_cmd_shave_pads_vs_trace);
    EXPECT_EQ(job_texts(), before);
    EXPECT_STREQ(g_last_error_text.GetString(), "");
}

// The polygons of the layer (both tables).
std::set<const ITEM_LINK*> layer_polygons(int layer) {
    std::set<const ITEM_LINK*> out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.insert(i);
    return out;
}

// Of the pads of the layer whose outlines lie apart, the two nearest (by centres, among the 200
// nearest pairs), selected alone; their outlines' distance (0 when none was found).
uint32_t select_nearest_pads(int layer, DBP& a, DBP& b) {
    std::vector<DBP> pads;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD && !r->is_scratch())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    pads.push_back(DBP{r, i});
    std::vector<std::tuple<double, size_t, size_t>> pairs;
    for (size_t i = 0; i < pads.size(); ++i)
        for (size_t j = i + 1; j < pads.size(); ++j) {
            const lPOINT p = pads[i].center(), q = pads[j].center();
            pairs.emplace_back(std::hypot(double(p.x) - q.x, double(p.y) - q.y), i, j);
        }
    std::sort(pairs.begin(), pairs.end());
    uint32_t d = 0;
    for (size_t k = 0; k < pairs.size() && k < 200 && d == 0; ++k) {
        const auto [centres, i, j] = pairs[k];
        const std::unique_ptr<lPOLYGROUP_CHAIN> x = outline(pads[i]), y = outline(pads[j]);
        if (!x || !y || x->count() != 1 || y->count() != 1)
            continue;
        pkPOLY pa(std::make_unique<lPOLYGROUP>(*x->head));
        pkPOLY pb(std::make_unique<lPOLYGROUP>(*y->head));
        const uint32_t apart = pa.distance_to(pb);
        if (apart > 0 && apart < 100000) {
            d = apart;
            a = pads[i];
            b = pads[j];
        }
    }
    const ITEM_LINK* x = a.item;
    const ITEM_LINK* y = b.item;
    select_by_predicates(
        0, [layer](const REGION* r) { return r->layer() == layer; },
        [x, y](const DBP& e) { return e.item == x || e.item == y; });
    return d;
}

TEST_F(OutlineCommandsTest, ShaveSelectedCutsBothPadsBackToTheGap) {
    DBP a, b;
    const uint32_t d = select_nearest_pads(layer, a, b);
    ASSERT_GT(d, 0u) << "no two pads apart in layer " << layer;
    ASSERT_EQ(count_selected_elements(), 2);
    const std::vector<std::string> before = job_texts();
    const std::set<const ITEM_LINK*> old_polygons = layer_polygons(layer);
    // A gap below the present distance is refused with the distance.
    g_app_settings.set(settings_field::shave_gap, int32_t(d / 2));
    g_modal_driver = [](QDialog& dialog) { dialog.accept(); };
    run_menu_item(k_cmd_shave_selected);
    EXPECT_EQ(std::string(g_last_error_text.GetString()).rfind("Gap is already large enough (", 0),
              0u)
        << g_last_error_text.GetString();
    EXPECT_EQ(job_texts(), before);
    // A gap 400 units wider than the distance: both pads become polygons that far apart.
    const int32_t gap = int32_t(d) + 400;
    g_app_settings.set(settings_field::shave_gap, gap);
    run_menu_item(k_cmd_shave_selected);
    std::vector<const ITEM_LINK*> made;
    for (const ITEM_LINK* i : layer_polygons(layer))
        if (!old_polygons.count(i))
            made.push_back(i);
    ASSERT_EQ(made.size(), 2u) << "the two pads were replaced by polygons";
    std::vector<std::unique_ptr<pkPOLY>> shaved;
    for (const ITEM_LINK* i : made)
        shaved.push_back(std::make_unique<pkPOLY>(
            std::make_unique<lPOLYGROUP>(static_cast<const POLY_ITEM*>(i)->group)));
    // The gap as the prompt gave it back (its text rounds to the display decimals).
    const int32_t used = g_app_settings.get(settings_field::shave_gap);
    EXPECT_NEAR(used, gap, 0.01 * gap);
    EXPECT_NEAR(double(shaved[0]->distance_to(*shaved[1])), double(used), 3.0);
    EXPECT_EQ(count_selected_elements(), 0);
    run_menu_item(57643); // Edit > Undo
    const std::vector<std::string> after = job_texts();
    std::vector<std::string> only_before, only_after;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(only_before));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(only_after));
    EXPECT_TRUE(only_before.empty() && only_after.empty())
        << "one Undo restores the job: " << (only_before.empty() ? "" : only_before[0]) << " | "
        << (only_after.empty() ? "" : only_after[0]);
}

} // namespace
