// Applying pair and component models on the board: a homebase pair generated from the settings
// replaces its two pads in one undo step and becomes the current model; its definition text
// applied by StencilFromModel to other pairs makes the same polygons there; a component model
// converts every repeat among the selected pads and counts groups, not polygons; a model
// without landings, a capture refusal and a generation that makes nothing change nothing.
#include "stencil/stencil_apply.h"
#include "stencil/stencil_model.h"
#include "stencil/stencil_settings.h"

#include "database/element_items.h"
#include "foundation/exceptions.h"
#include "support/boolean_engine_guard.h"
#include "support/database_undo_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

APERTURE rectangle(int32_t w, int32_t h) {
    APERTURE a;
    a.reset(k_shape_rectangle);
    a.x = w;
    a.y = h;
    return a;
}

class StencilApplyTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        units_.emplace(100, k_unit_mil);
        clear_current_stencil_model();
        ASSERT_TRUE(define_dcode(rectangle(60000, 40000), 20)); // 60 x 40 mil
    }
    void TearDown() override {
        clear_current_stencil_model();
        units_.reset();
        UndoTestEnv::TearDown();
    }
    // The polygons of a table's layer as sorted texts of their outlines moved by -offset.
    static std::vector<std::string> outlines(int table, int layer, lPOINT offset) {
        std::vector<std::string> out;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        lPOLYGROUP g(static_cast<POLY_ITEM*>(i)->group);
                        g.translate(-offset);
                        out.push_back(g.outline()->to_text().str());
                    }
        std::sort(out.begin(), out.end());
        return out;
    }
    static int pads_left(int layer) {
        int n = 0;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        n += r->item_count();
        return n;
    }
    std::optional<UnitsScope> units_;
    EngineGuard engine_;
};

TEST_F(StencilApplyTest, HomebasePairFromTheSettingsAndItsTextElsewhere) {
    const int d = slot(20);
    pad(1, 1, 1, d, 100000, 100000);
    pad(1, 1, 1, d, 200000, 100000);
    pad(0, 1, 1, d, 100000, 500000);
    pad(0, 1, 1, d, 200000, 500000);
    clear_undo();
    const auto before = job_signature();
    ASSERT_TRUE(set_stencil_value_text(STENCIL_SLOT_HOMEBASE_NOSE, "10mil"));
    ASSERT_TRUE(set_stencil_value_text(STENCIL_SLOT_HOMEBASE_SHOULDER, "30mil"));
    ASSERT_TRUE(generate_from_settings(STENCIL_HOMEBASE, 0));
    EXPECT_EQ(g_status_text.str(), "One component converted");
    ASSERT_NE(g_current_stencil_model, nullptr);
    EXPECT_EQ(g_current_stencil_model->kind, STENCIL_HOMEBASE);
    EXPECT_EQ(pads_left(1), 2);
    const std::vector<std::string> first = outlines(0, 1, {100000, 100000});
    ASSERT_EQ(first.size(), 2u);
    // Each aperture lies inside its pad reduced by 5% a side.
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lRECT b = static_cast<POLY_ITEM*>(i)->group.outline()->box;
                    EXPECT_LE(b.height(), 36000);
                    EXPECT_LE(b.width(), 54000);
                }
    const CString text = g_current_stencil_model->to_text();

    // The text on the other pair: the same polygons there, never kept.
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    STENCIL_MODEL* kept = g_current_stencil_model.get();
    select_layer(0, 1); // both pairs selected
    EXPECT_EQ(StencilFromModel(text), 2);
    EXPECT_EQ(g_current_stencil_model.get(), kept);
    const std::vector<std::string> all = outlines(0, 1, {100000, 500000});
    EXPECT_EQ(all.size(), 4u);
    for (const std::string& o : first)
        EXPECT_NE(std::find(all.begin(), all.end(), o), all.end()) << o;
    EXPECT_EQ(pads_left(1), 0);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(pads_left(1), 4);
    EXPECT_FALSE(undo_available());
}

TEST_F(StencilApplyTest, ComponentModelCountsGroupsAndModelsWithoutLandingsAreRefused) {
    const int d = slot(20);
    // Two three-pad components and a lone pad.
    for (const int32_t y : {100000, 400000})
        for (const int32_t x : {100000, 200000, 300000})
            pad(1, 1, 1, d, x, y);
    pad(1, 1, 1, d, 700000, 700000);
    clear_undo();
    STENCIL_MODEL m(STENCIL_COMPONENT);
    for (const int32_t x : {0, 100000, 200000}) {
        LANDING l;
        l.centre = {x, 0};
        l.aperture = rectangle(60000, 40000);
        l.build_outline();
        m.pattern.landings.push_back(l);
    }
    ASSERT_EQ(m.options.set_reduce_expand("-1mil"), "");
    {
        UndoStepScope step;
        EXPECT_EQ(apply_current_model(m), 2) << "groups, not polygons";
    }
    EXPECT_EQ(g_status_text.str(), "2 components converted");
    EXPECT_EQ(pads_left(1), 1) << "the lone pad is no repeat";
    EXPECT_EQ(outlines(0, 1, {0, 0}).size(), 6u);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(pads_left(1), 7);

    // A Component text without landings cannot be matched: refused, nothing changed.
    const auto before = job_signature();
    EXPECT_EQ(StencilFromModel("Korvath Stencil Definition V1\nComponent\nNumLandings=0\n"
                               "ReduceExpand = {\"Values\" : [ \"0\", \"0\", \"0\", \"0\" ]}\n"
                               "RoundedCorners = {\"Radius\" : \"0\"}"),
              -1);
    EXPECT_EQ(g_last_error_text.str(), "Stencil definition syntax error:\nthe model has no landings");
    EXPECT_EQ(job_signature(), before);
}

TEST_F(StencilApplyTest, RefusalsAndEmptyGenerationsKeepTheBoardAndTheModel) {
    const int d = slot(20);
    pad(1, 1, 1, d, 100000, 100000);
    pad(1, 2, 1, d, 200000, 100000); // another layer
    clear_undo();
    const auto before = job_signature();
    auto previous = std::make_unique<STENCIL_MODEL>(STENCIL_WINDOWS);
    STENCIL_MODEL* kept = previous.get();
    g_current_stencil_model = std::move(previous);
    EXPECT_FALSE(generate_from_settings(STENCIL_HOMEBASE, 0));
    EXPECT_EQ(g_last_error_text.str(), "All selected elements must be in one layer");
    EXPECT_EQ(g_current_stencil_model.get(), kept);
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
    // An undefined D code for a custom pair: refused by the geometry, nothing changed.
    select_all(false);
    pad(1, 1, 1, d, 300000, 100000);
    pad(1, 1, 1, d, 400000, 100000);
    const auto two = job_signature();
    EXPECT_FALSE(generate_custom_pair(77));
    EXPECT_EQ(g_last_error_text.str(), "D77 is undefined");
    EXPECT_EQ(job_signature(), two);
    EXPECT_EQ(g_current_stencil_model.get(), kept);
}

} // namespace
