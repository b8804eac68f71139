// Line selection of pads against their apertures' outlines: the selection line, moved by minus
// the pad position, must meet the outline the polygon-set layer builds (holes and the clear parts
// of a custom aperture cut out), and a pad whose aperture has no outline is never selected.

#include "database/DCODE_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "database/selection_frame.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/aperture_outlines.h"
#include "polysets/frame_pad_outline.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

APERTURE standard(int shape, int32_t x, int32_t y, double rotation = 0) {
    APERTURE a;
    a.reset(shape);
    a.x = x;
    a.y = y;
    a.set_rotation(rotation);
    return a;
}

// A dark square 2000 wide with a clear disc 1000 across at its centre.
APERTURE square_with_clear_disc() {
    PrimListBuffer list;
    list.append_rect(1, 2000, 2000, 0, 0);
    list.append_circle(0, 1000, 0, 0);
    MACRO_BUILDER builder("Window", 2);
    builder.add_list(list.header());
    APERTURE a;
    a.reset(k_shape_custom);
    EXPECT_TRUE(builder.assign_to(a));
    a.update_macro_size();
    return a;
}

class FramePadOutline : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_dcode_table();
        install_frame_pad_outline_builder();
    }
    void TearDown() override {
        g_frame_pad_outline_builder = nullptr;
        clear_dcode_table();
        DatabaseTestEnv::TearDown();
    }

    // The pads (by their x) a selection line takes.
    static std::set<int> selected_by(const END_PTS& line) {
        std::set<int> xs;
        {
            FRAME_SCOPE scope(&line, 2);
            KIND_ACTIONS move;
            for (int k = 0; k < 4; ++k)
                move.action[k] = [] { return ACT_MOVE; };
            EXPECT_TRUE(
                guarded_layer_set_operation(true, move, 0, 2, LAYER_CHOOSER_BASE::all_layers()));
        }
        EXPECT_EQ(g_frame_pad_outline, nullptr) << "the scope frees the last pad outline";
        for (SUBLAYER* s = ELEMENT_TABLES[2].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    xs.insert(static_cast<PAD_ITEM*>(i)->pos.x);
        commit_pending_plain();
        return xs;
    }

    EngineGuard engine;
};

TEST_F(FramePadOutline, TheLineMeetsTheAperturesTrueOutline) {
    ASSERT_TRUE(define_dcode(standard(k_shape_circle, 1000, 0), 20));
    ASSERT_TRUE(define_dcode(square_with_clear_disc(), 21));
    ASSERT_TRUE(define_dcode(standard(k_shape_rectangle, 2000, 400, 45), 22));
    // Pads at x = 0 (round), 10000 (window) and 20000 (turned bar), all at y = 0.
    pad(0, 1, 0, dcode_slot_of(20), 0, 0);
    pad(0, 1, 0, dcode_slot_of(21), 10000, 0);
    pad(0, 1, 0, dcode_slot_of(22), 20000, 0);
    struct CASE {
        const char* what;
        END_PTS line;
        std::set<int> pads;
    } const cases[] = {
        {"touches the round pad's top", {-600, 500, 600, 500}, {0}},
        {"passes just above it", {-600, 501, 600, 501}, {}},
        {"wholly inside the round pad", {-10, 0, 10, 0}, {0}},
        // The clear disc is a hole of the window's outline: a line inside it meets nothing, a
        // line from the hole across the dark frame meets the pad.
        {"inside the window's clear disc", {9800, -100, 10200, 100}, {}},
        {"from the clear disc into the dark frame", {10000, 0, 10800, 0}, {10000}},
        {"through the window from side to side", {8000, 0, 12000, 0}, {10000}},
        // The bar is turned by 45 degrees: its box's corner is empty.
        {"in the turned bar's empty box corner", {20500, -700, 20700, -500}, {}},
        {"along the turned bar", {19700, -300, 20300, 300}, {20000}},
        {"across every pad", {-1000, 0, 21000, 0}, {0, 10000, 20000}},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(selected_by(c.line), c.pads) << c.what;
}

TEST_F(FramePadOutline, APadWithoutAnOutlineIsNeverSelected) {
    ASSERT_TRUE(define_dcode(standard(k_shape_circle, 1000, 0), 20));
    pad(0, 1, 0, dcode_slot_of(20), 0, 0);
    pad(0, 1, 0, k_no_dcode_slot, 5000, 0);
    EXPECT_EQ(selected_by(END_PTS(-2000, 0, 7000, 0)), std::set<int>{0});
    EXPECT_EQ(frame_pad_outline(k_no_dcode_slot), nullptr);
}

TEST_F(FramePadOutline, BuildingLeavesTheGlobalApertureOutlineAsItWas) {
    ASSERT_TRUE(define_dcode(standard(k_shape_circle, 1000, 0), 20));
    ASSERT_TRUE(define_dcode(square_with_clear_disc(), 21));
    ASSERT_TRUE(build_aperture_outline(*aperture_of_slot(dcode_slot_of(20))));
    const lPOLYGROUP_CHAIN before(aperture_groups);
    lPOLYGROUP_CHAIN* window = frame_pad_outline(dcode_slot_of(21));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->head, nullptr);
    EXPECT_NE(window->head->polygons->next, nullptr) << "the clear disc is a hole";
    EXPECT_NEAR(window->area(), 4e6 - 3.14159265 * 500 * 500, 2000);
    delete window;
    EXPECT_NEAR(aperture_groups.area(), before.area(), 1e-6);
}

} // namespace
