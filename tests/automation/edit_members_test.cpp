// The insert and select members: InsertTrace then SelectTrace with its points selects it (not
// with the points reversed); an arc with equal ends is a full circle; three collinear points
// insert nothing.
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/edit_members.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "geometry/lARC.h"
#include "support/automation_member_call.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// The inserts and selections all work on layer 1, with a round D-code 10 as the current one. A
// test sends a member call and then counts elements by kind in the two tables: ELEMENT_TABLES[1]
// holds what is selected and ELEMENT_TABLES[0] the rest. Coordinates are given in inches.
class EditMembers : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        install_edit_automation_members();
        for (int l = 0; l < 4; ++l)
            reset_layer_desc(l);
        g_current_dcode_slot = define_test_dcode(10, k_shape_circle, 1000, 0);
    }
    void TearDown() override {
        clear_member_handlers();
        reset_db_services();
        DatabaseTestEnv::TearDown();
    }
    json call(const char* member, json args) {
        const json request = {{"id", 1}, {"member", member}, {"args", std::move(args)}};
        return run_member_request(request, server)["result"];
    }
    // Selecting moves an element from table 0 to table 1, so the two counts together give the
    // number on the layer.
    static ELEMENT_COUNTS counts(bool selected) {
        return layer_kind_counts(ELEMENT_TABLES[selected ? 1 : 0].layers[1], false);
    }
    CScriptServer server;
    UnitsScope units{100, k_unit_inch};
};

TEST_F(EditMembers, InsertedTraceIsFoundByItsPointsInTheirOrder) {
    call("InsertTrace", {0, 0.1, 0.2, 0.3, 0.4});
    // The sum of both tables is checked, so it does not matter whether a new trace is left
    // selected or not.
    EXPECT_EQ(counts(false).n[KIND_TRACE] + counts(true).n[KIND_TRACE], 1);
    EXPECT_EQ(call("SelectTrace", {"New", 0.3, 0.4, 0.1, 0.2}), 0) << "reversed points";
    EXPECT_EQ(counts(true).n[KIND_TRACE], 0);
    EXPECT_EQ(call("SelectTrace", {"New", 0.1, 0.2, 0.3, 0.4}), 1);
    EXPECT_EQ(counts(true).n[KIND_TRACE], 1);
    // The answer counts the traces that matched, not what is selected afterwards: removing answers
    // 1 and leaves nothing selected.
    EXPECT_EQ(call("SelectTrace", {"Remove", 0.1, 0.2, 0.3, 0.4}), 1);
    EXPECT_EQ(counts(true).n[KIND_TRACE], 0);
    EXPECT_EQ(call("SelectTrace", {"New", 5.0, 5.0, 6.0, 6.0}), 0);
    EXPECT_EQ(counts(true).n[KIND_TRACE], 0) << "nothing matched: the selection stays empty";
    // 1e30 inches is far beyond any 32-bit coordinate. The call must drop the trace, not convert
    // the number to some other place.
    call("InsertTrace", {0, 1e30, 0.0, 0.0, 0.0});
    EXPECT_EQ(counts(false).n[KIND_TRACE] + counts(true).n[KIND_TRACE], 1)
        << "an invalid point inserts nothing";
}

// Regression: SelectTrace in mode "New" added to what was selected; a new selection starts
// empty, found or not.
TEST_F(EditMembers, NewModeStartsAnEmptySelection) {
    call("InsertTrace", {0, 0.1, 0.2, 0.3, 0.4});
    call("InsertTrace", {0, 1.1, 1.2, 1.3, 1.4});
    ASSERT_EQ(call("SelectTrace", {"New", 0.1, 0.2, 0.3, 0.4}), 1);
    // "Add" keeps the first trace, which makes a selection of two. Only then can the next "New"
    // show that it drops something.
    ASSERT_EQ(call("SelectTrace", {"Add", 1.1, 1.2, 1.3, 1.4}), 1);
    EXPECT_EQ(counts(true).n[KIND_TRACE], 2);
    EXPECT_EQ(call("SelectTrace", {"New", 1.1, 1.2, 1.3, 1.4}), 1);
    EXPECT_EQ(counts(true).n[KIND_TRACE], 1) << "the other trace was deselected";
    EXPECT_EQ(call("SelectTrace", {"New", 5.0, 5.0, 6.0, 6.0}), 0);
    EXPECT_EQ(counts(true).total(), 0) << "nothing found: the selection is empty";
}

TEST_F(EditMembers, ArcsAndPads) {
    // Both ends are at (0.1, 0) and the centre is at (0, 0). Equal ends could also mean an arc of
    // no length, and the member must take them as the whole circle.
    call("InsertArc", {0, 0.1, 0.0, 0.1, 0.0, 0.0, 0.0});
    call("InsertThreePointArc", {0.0, 0.0, 0.1, 0.1, 0.2, 0.2});
    call("InsertPad", {0, 0.5, 0.5});
    const ELEMENT_COUNTS c = counts(false);
    // Two arc calls were made and one arc exists: the points (0, 0), (0.1, 0.1) and (0.2, 0.2) lie
    // on one line and have no common circle.
    EXPECT_EQ(c.n[KIND_ARC], 1) << "collinear points insert nothing";
    const ARC_ITEM* arc = nullptr;
    // Walks the sublayers of the layer and the regions in each, and takes the first item of the
    // arc region. The count above made sure that there is exactly one arc.
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_ARC)
                arc = static_cast<const ARC_ITEM*>(r->first_item());
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->arc.is_full_circle()) << "equal ends: a full circle";
    EXPECT_EQ(arc->arc.centre, lPOINT(0, 0));
    EXPECT_EQ(c.n[KIND_PAD], 1);
    // Moving the last point to (0.2, 0) takes it off the line, so the same call now adds a second
    // arc.
    call("InsertThreePointArc", {0.0, 0.0, 0.1, 0.1, 0.2, 0.0});
    EXPECT_EQ(counts(false).n[KIND_ARC], 1 + 1);
}

// The result is empty when no circle exists, and the direction comes back through the last
// argument. The three points are each 100 away from (100, 0), which makes that the centre.
TEST(ThreePointCentre, CentreAndDirection) {
    bool ccw = false;
    auto c = three_point_centre(lPOINT(0, 0), lPOINT(100, 100), lPOINT(200, 0), ccw);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, lPOINT(100, 0));
    EXPECT_FALSE(ccw) << "over the top from left to right runs clockwise";
    // The same points in reverse order give the same circle, run the other way.
    c = three_point_centre(lPOINT(200, 0), lPOINT(100, 100), lPOINT(0, 0), ccw);
    ASSERT_TRUE(c);
    EXPECT_TRUE(ccw);
    EXPECT_FALSE(three_point_centre(lPOINT(0, 0), lPOINT(1, 1), lPOINT(2, 2), ccw));
}

} // namespace
