// Elements covering a point: the box test, the outline test, and elements without area judged by
// their distance within the pick tolerance.

#include "foundation/ITEM_LIST.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"
#include "view/element_covers_cursor.h"
#include "view/overlap_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CoversCursor : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_dcode_table();
        round_ = define_test_dcode(10, k_shape_circle, 1000, 0);
        zero_ = define_test_dcode(11, k_shape_circle, 0, 0);
        obround_ = define_test_dcode(12, k_shape_obround, 3000, 1000);
    }

    ELEMENT_VALUE pad_value(int slot, lPOINT at) const {
        ELEMENT_VALUE v;
        v.kind = KIND_PAD;
        v.slot = slot;
        v.point = at;
        return v;
    }

    // The clockwise quarter arc of radius 1000 about the origin from the top to the right.
    ELEMENT_VALUE quarter_arc(int slot) const {
        ELEMENT_VALUE v;
        v.kind = KIND_ARC;
        v.slot = slot;
        v.arc.centre = {0, 0};
        v.arc.radius = 1000;
        v.arc.start = {0, 1000};
        v.arc.end = {1000, 0};
        v.arc.update_quadrants();
        return v;
    }

    EngineGuard engine;
    int round_ = 0, zero_ = 0, obround_ = 0;
};

TEST_F(CoversCursor, RoundPad) {
    const ELEMENT_VALUE v = pad_value(round_, {0, 0});
    EXPECT_TRUE(element_outline_covers(v, {490, 0}, 2));
    EXPECT_TRUE(element_outline_covers(v, {500, 0}, 2));
    // Inside the box, outside the round outline.
    EXPECT_FALSE(element_outline_covers(v, {450, 450}, 2));
    EXPECT_FALSE(element_outline_covers(v, {500000, 0}, 2));
}

TEST_F(CoversCursor, ObroundPadIsJudgedByItsOutline) {
    const ELEMENT_VALUE v = pad_value(obround_, {0, 0});
    EXPECT_TRUE(element_outline_covers(v, {1400, 0}, 2));
    EXPECT_FALSE(element_outline_covers(v, {1450, 450}, 2));
}

// Regression: an arc without width used to cover its whole pie sector.
TEST_F(CoversCursor, ZeroWidthArcCoversOnlyItsCurve) {
    const ELEMENT_VALUE v = quarter_arc(zero_);
    EXPECT_FALSE(element_outline_covers(v, {300, 300}, 2));
    EXPECT_TRUE(element_outline_covers(v, {707, 707}, 2));
    EXPECT_FALSE(element_outline_covers(v, {690, 690}, 2));
}

TEST_F(CoversCursor, ZeroWidthTraceCoversItsSegmentWithinTheTolerance) {
    ELEMENT_VALUE v;
    v.kind = KIND_TRACE;
    v.slot = zero_;
    v.seg = END_PTS{{0, 0}, {1000, 1000}};
    EXPECT_TRUE(element_outline_covers(v, {500, 500}, 2));
    EXPECT_TRUE(element_outline_covers(v, {501, 499}, 2));
    EXPECT_FALSE(element_outline_covers(v, {300, 700}, 2));
}

TEST_F(CoversCursor, RoundArcCoversItsBand) {
    const ELEMENT_VALUE v = quarter_arc(round_);
    EXPECT_TRUE(element_outline_covers(v, {1400, 100}, 2));
    EXPECT_FALSE(element_outline_covers(v, {300, 300}, 2));
}

TEST_F(CoversCursor, CallbackListsAndCountsCoveringElements) {
    ITEM_LIST list;
    g_overlap_list = &list;
    g_hit_count = 0;
    g_overlap_point = {100, 0};
    g_overlap_tolerance = 2;
    g_element_value = pad_value(round_, {0, 0});
    element_covers_cursor();
    g_element_value = pad_value(round_, {5000, 0});
    element_covers_cursor();
    EXPECT_EQ(g_hit_count, 1);
    EXPECT_EQ(list.count_items(), 1);
    g_overlap_list = nullptr;
    g_element_value.reset();
}

} // namespace

namespace {

// The crosshair's overlap list judges the shapes it does not know by their outlines.
TEST_F(CoversCursor, OverlapListJudgesOtherShapesThroughTheOutlineTest) {
    pad(0, 1, 1, obround_, 0, 0);
    const std::string inside = overlapping_elements_text({1400, 0}, 2).GetString();
    EXPECT_EQ(inside.find("No visible elements overlap"), std::string::npos) << inside;
    const std::string outside = overlapping_elements_text({1450, 450}, 2).GetString();
    EXPECT_NE(outside.find("No visible elements overlap"), std::string::npos) << outside;
}

} // namespace
