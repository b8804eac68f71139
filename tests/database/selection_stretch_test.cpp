// The stretch move of the selection in a window: a trace with one end inside stretches at that
// end, with both inside it moves whole, with select outside the roles swap; a polygon partly
// inside stays; an arc with one end inside keeps its shape; the count text; Undo.

#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_frame.h"
#include "database/selection_stretch.h"
#include "foundation/messages.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class SelectionStretch : public UndoTestEnv {
protected:
    // The stretch takes its displacement and its inside/outside choice from globals, so each end
    // that moves here moves by (100, 50).
    void SetUp() override {
        UndoTestEnv::SetUp();
        slot_ = dcode_slot_of(10);
        transform_offset = lPOINT(100, 50);
        g_select_inside = 1;
    }
    // Both globals outlive the fixture. Left as they are, they would shift or invert the selection
    // in later tests.
    void TearDown() override {
        transform_offset = lPOINT(0, 0);
        g_select_inside = 1;
        UndoTestEnv::TearDown();
    }
    // Adds a selected trace: table 1, layer 1, sublayer 1. Raising the highest layer records that
    // the table now uses layer 1.
    TRACE_ITEM* trace(END_PTS s) {
        EL_PLACE{1, 1, 1}.add_region(KIND_TRACE, slot_);
        add_trace_item(s);
        ELEMENT_TABLES[1].raise_highest(1);
        return static_cast<TRACE_ITEM*>(g_walk_cursor.item);
    }
    // The traces of the job, wherever they went.
    static std::vector<END_PTS> traces() {
        std::vector<END_PTS> out;
        // Looks in tables 0 and 1, so the result doesn't depend on whether the stretch leaves a
        // trace selected.
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_TRACE)
                        for (ITEM_LINK* i = r->items.next; i; i = i->next)
                            out.push_back(static_cast<TRACE_ITEM*>(i)->seg);
        // Sorted, so that the order in the lists doesn't affect a comparison.
        std::sort(out.begin(), out.end());
        return out;
    }
    int slot_ = 0;
    const END_PTS window_{0, 0, 1000, 1000};
};

struct STRETCH_CASE {
    const char* name;
    END_PTS before;
    // Copied to g_select_inside by the test: 1 moves the ends inside the window, 0 the ends
    // outside it.
    uint8_t select_inside;
    END_PTS after;
};

class StretchTrace : public SelectionStretch, public ::testing::WithParamInterface<STRETCH_CASE> {};

TEST_P(StretchTrace, SelectedEndsMove) {
    g_select_inside = GetParam().select_inside;
    trace(GetParam().before);
    // True is expected in each case, also when neither end is inside and the trace stays where it
    // was.
    EXPECT_TRUE(stretch_selection_in_frame(&window_));
    EXPECT_EQ(traces(), std::vector<END_PTS>{GetParam().after});
}

// With the window from 0 to 1000, (500,500) is inside and becomes (600,550), while (3000,500)
// stays. Selecting outside reverses this: (500,500) stays and the other end becomes (3100,550).
INSTANTIATE_TEST_SUITE_P(
    Cases, StretchTrace,
    ::testing::Values(
        STRETCH_CASE{"FirstEndInside", END_PTS(500, 500, 3000, 500), 1,
                     END_PTS(600, 550, 3000, 500)},
        STRETCH_CASE{"SecondEndInside", END_PTS(3000, 500, 500, 500), 1,
                     END_PTS(3000, 500, 600, 550)},
        STRETCH_CASE{"BothInside", END_PTS(100, 100, 900, 900), 1, END_PTS(200, 150, 1000, 950)},
        STRETCH_CASE{"NoneInside", END_PTS(2000, 0, 3000, 0), 1, END_PTS(2000, 0, 3000, 0)},
        STRETCH_CASE{"OutsideSwapsTheRoles", END_PTS(500, 500, 3000, 500), 0,
                     END_PTS(500, 500, 3100, 550)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionStretch, PolygonPartlyInsideStaysAndTheCountIsShown) {
    // This goes into table 1 as well; the call of trace() below raises the highest layer for both
    // elements.
    EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    add_polygon_item(new lPOLYGROUP(lPOLY(lRECT(500, 500, 2000, 2000))));
    trace(END_PTS(100, 100, 200, 200));
    EXPECT_TRUE(stretch_selection_in_frame(&window_));
    // Only the trace counts. The polygon reaches from 500 to 2000, past the window's edge at 1000,
    // so it neither moves nor adds to the number.
    EXPECT_EQ(std::string(g_status_text.GetString()), "One element moved");
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                EXPECT_EQ(static_cast<POLY_ITEM*>(r->items.next)->group.outline()->box,
                          lRECT(500, 500, 2000, 2000));
}

TEST_F(SelectionStretch, ArcEndStretchKeepsTheOtherEndAndUndoTakesItBack) {
    // A half circle around (1500, 500), with both ends given relative to the centre. The quadrants
    // are updated last, once the other fields are set.
    lARC a;
    a.centre = lPOINT(1500, 500);
    a.radius = 1000;
    a.start = lPOINT(-1000, 0); // (500, 500), inside
    a.end = lPOINT(1000, 0);    // (2500, 500), outside
    a.update_quadrants();
    EL_PLACE{1, 1, 1}.add_region(KIND_ARC, slot_);
    add_arc_item(a);
    ELEMENT_TABLES[1].raise_highest(1);
    EXPECT_TRUE(stretch_selection_in_frame(&window_));
    // The checks sit inside a search, which would pass without testing anything if the arc had
    // vanished; this flag makes that a failure.
    bool seen = false;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_ARC) {
                const lARC& b = static_cast<ARC_ITEM*>(r->items.next)->arc;
                EXPECT_EQ(b.end_abs(), lPOINT(2500, 500)) << "the other end stays";
                // The start should arrive at (600, 550), and 2 units of deviation are allowed for
                // it. The end that stays must match exactly.
                EXPECT_NEAR(b.start_abs().x, 600, 2);
                EXPECT_NEAR(b.start_abs().y, 550, 2);
                seen = true;
            }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(undo_last_step());
    // Undo must give back the exact start, so there is no tolerance here.
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_ARC)
                EXPECT_EQ(static_cast<ARC_ITEM*>(r->items.next)->arc.start_abs(), lPOINT(500, 500));
}

} // namespace
